// The disk-change counter of the test hook, on POSIX systems.
#include "platform/FaultPoints.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

long long fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return 0;
    char* end = nullptr;
    const long long n = std::strtoll(value, &end, 10);
    return end != nullptr && *end == '\0' && n > 0 ? n : 0;
}

struct Points {
    long long killAt = fromEnvironment("CONVERTER_TEST_KILL_AT");
    long long termAt = fromEnvironment("CONVERTER_TEST_TERM_AT");
    long long failAt = fromEnvironment("CONVERTER_TEST_FAIL_AT");
    std::atomic<long long> changes{0};
};

Points& points() {
    static Points p;
    return p;
}

}  // namespace

Error faultPoint() {
    Points& p = points();
    if (p.killAt == 0 && p.termAt == 0 && p.failAt == 0) return 0;
    const long long n = ++p.changes;
    if (n == p.killAt) {
        std::signal(SIGKILL, SIG_DFL);
        ::raise(SIGKILL);
    }
    // The handler of the interruption cleanup runs here, unless interruptions are deferred.
    if (n == p.termAt) ::raise(SIGTERM);
    return n == p.failAt ? EIO : 0;
}

}  // namespace platform
