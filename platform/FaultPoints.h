// A hook for the tests of interrupted and failing runs, checked before every change the program
// makes to the disk (a file created, written, cut, renamed or removed):
// - CONVERTER_TEST_KILL_AT=N: the process kills itself just before its Nth change, as a power
//   cut or "kill -9" would end it;
// - CONVERTER_TEST_TERM_AT=N: the process asks itself to terminate just before its Nth change,
//   as Ctrl-C or a logout would (SIGTERM; on Windows the console's close event);
// - CONVERTER_TEST_FAIL_AT=N: the Nth change fails with an input/output error.
// Without these variables it does nothing.
#pragma once

#include "platform/System.h"

namespace platform {

// 0, or the error the change must fail with. Does not return when the process is to die here.
Error faultPoint();

}  // namespace platform
