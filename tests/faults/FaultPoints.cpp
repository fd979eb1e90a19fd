// The disk-change counter of converter-faults, on POSIX systems and on Windows.
#include "faults/FaultPoints.h"

#include "platform/System.h"

#include <cstdlib>
#ifdef _WIN32
#include "platform/windows/Interrupt.h"
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace faults {
namespace {

long long fromEnvironment(const char* name) {
    const auto value = platform::environment(name);
    if (!value) return 0;
    char* end = nullptr;
    const long long n = std::strtoll(value->c_str(), &end, 10);
    return end != nullptr && *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

FaultPoints::FaultPoints()
    : m_killAt(fromEnvironment("CONVERTER_TEST_KILL_AT")),
      m_termAt(fromEnvironment("CONVERTER_TEST_TERM_AT")),
      m_failAt(fromEnvironment("CONVERTER_TEST_FAIL_AT")) {}

platform::Error FaultPoints::beforeChange() {
    if (m_killAt == 0 && m_termAt == 0 && m_failAt == 0) return 0;
    const long long n = ++m_changes;
#ifdef _WIN32
    // Exit code 9 stands for the SIGKILL of the POSIX side: nothing of the program runs after it.
    if (n == m_killAt) TerminateProcess(GetCurrentProcess(), 9);
    if (n == m_termAt) platform::interruptAsIfClosed();
    return n == m_failAt ? ERROR_IO_DEVICE : 0;
#else
    if (n == m_killAt) {
        std::signal(SIGKILL, SIG_DFL);
        ::raise(SIGKILL);
    }
    // The handler of the interruption cleanup runs here, unless interruptions are deferred.
    if (n == m_termAt) ::raise(SIGTERM);
    return n == m_failAt ? EIO : 0;
#endif
}

}  // namespace faults
