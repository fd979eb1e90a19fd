// The disk-change counter of the test hook, on Windows.
#include "platform/FaultPoints.h"

#include "platform/windows/Interrupt.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

long long fromEnvironment(const wchar_t* name) {
    wchar_t value[32];
    const DWORD length = GetEnvironmentVariableW(name, value, 32);
    if (length == 0 || length >= 32) return 0;
    wchar_t* end = nullptr;
    const long long n = std::wcstoll(value, &end, 10);
    return end != nullptr && *end == L'\0' && n > 0 ? n : 0;
}

struct Points {
    long long killAt = fromEnvironment(L"CONVERTER_TEST_KILL_AT");
    long long termAt = fromEnvironment(L"CONVERTER_TEST_TERM_AT");
    long long failAt = fromEnvironment(L"CONVERTER_TEST_FAIL_AT");
    std::atomic<long long> changes{0};
};

Points& points() {
    static Points p;
    return p;
}

}  // namespace

// Exit code 9 stands for the SIGKILL of the POSIX side: nothing of the program runs after it.
Error faultPoint() {
    Points& p = points();
    if (p.killAt == 0 && p.termAt == 0 && p.failAt == 0) return 0;
    const long long n = ++p.changes;
    if (n == p.killAt) TerminateProcess(GetCurrentProcess(), 9);
    if (n == p.termAt) interruptAsIfClosed();
    return n == p.failAt ? ERROR_IO_DEVICE : 0;
}

}  // namespace platform
