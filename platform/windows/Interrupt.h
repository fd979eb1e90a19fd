// What a test program's fault points (tests/faults/) need of the interruption cleanup on Windows.
#pragma once

namespace platform {

// What the console's close event does, on this thread: the registered paths go and the process
// ends at once, or, inside a section that defers interruptions, when the section ends.
void interruptAsIfClosed();

}  // namespace platform
