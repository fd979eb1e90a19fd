// The fault points of converter-faults, read from its environment once, at start:
// - CONVERTER_TEST_KILL_AT=N: the process kills itself just before its Nth change to the disk,
//   as a power cut or "kill -9" would end it (on Windows it ends with exit code 9);
// - CONVERTER_TEST_TERM_AT=N: the process asks itself to terminate just before its Nth change,
//   as Ctrl-C or a logout would (SIGTERM; on Windows the console's close event);
// - CONVERTER_TEST_FAIL_AT=N: the Nth change fails with an input/output error.
// Without them it changes nothing. Only this test program has them; the programs users install
// are built without this file.
#pragma once

#include "platform/DiskFaults.h"

#include <atomic>

namespace faults {

class FaultPoints : public platform::DiskFaults {
public:
    FaultPoints();
    platform::Error beforeChange() override;

private:
    long long m_killAt = 0;
    long long m_termAt = 0;
    long long m_failAt = 0;
    std::atomic<long long> m_changes{0};
};

}  // namespace faults
