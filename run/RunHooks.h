// What a test may hand a run to watch it or to make its disk misbehave. The programs users
// install hand none: a run without hooks uses the disk as it is and waits for nothing.
#pragma once

#include <functional>

namespace platform {
class DiskFaults;
}

namespace run {

struct RunHooks {
    // Every change the run makes to the disk goes past it (platform/DiskFaults.h).
    platform::DiskFaults* disk = nullptr;
    // Called when the run, holding the exchange folder, starts reading the school document.
    std::function<void()> readingDocument;
};

}  // namespace run
