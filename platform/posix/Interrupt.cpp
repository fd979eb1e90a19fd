// Cleanup on interruption for POSIX systems: a signal handler that removes the registered files
// and folders with async-signal-safe calls only, then lets the signal end the program as usual.
#include "platform/CleanupSlots.h"
#include "platform/System.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<int> g_deferred{0};
std::atomic<int> g_pending{0};
std::atomic<bool> g_dying{false};

// Every plain file in the folder goes, then the folder itself; nothing below it is visited.
void removeFolderNow(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                ::unlinkat(fd, name, 0);
            }
        }
        ::close(fd);
    }
    ::rmdir(path);
}

void removeNow(const char* path, bool folder) {
    if (folder) removeFolderNow(path);
    else ::unlink(path);
}

void cleanUpAndDie(int signalNumber) {
    if (g_dying.exchange(true)) return;
    cleanup::drain(removeNow);
    std::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void onSignal(int signalNumber) {
    const int saved = errno;
    g_pending.store(signalNumber);
    if (g_deferred.load() == 0) cleanUpAndDie(signalNumber);
    errno = saved;
}

}  // namespace

void installInterruptCleanup() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal the program was started to ignore (nohup) stays ignored.
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

CleanupOnInterrupt::CleanupOnInterrupt(const std::filesystem::path& path, bool folder)
    : m_slot(cleanup::take(path, folder)) {}

CleanupOnInterrupt::~CleanupOnInterrupt() { cleanup::release(m_slot); }

InterruptionsDeferred::InterruptionsDeferred() { ++g_deferred; }

InterruptionsDeferred::~InterruptionsDeferred() {
    if (--g_deferred == 0) {
        if (const int pending = g_pending.load()) cleanUpAndDie(pending);
    }
}

}  // namespace platform
