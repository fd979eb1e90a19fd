// Cleanup on interruption for POSIX systems: a signal handler that removes the registered files
// and folders with async-signal-safe calls only, then lets the signal end the program as usual.
#include "stores/System.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace stores::sys {
namespace {

constexpr int kSlots = 64;

struct Slot {
    std::atomic<char*> path{nullptr};
    std::atomic<bool> folder{false};
};

Slot g_slots[kSlots];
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

void cleanUpAndDie(int signalNumber) {
    if (g_dying.exchange(true)) return;
    for (bool folders : {false, true}) {
        for (auto& slot : g_slots) {
            if (slot.folder.load() != folders) continue;
            char* path = slot.path.exchange(nullptr);
            if (path == nullptr) continue;
            if (folders) removeFolderNow(path);
            else ::unlink(path);
        }
    }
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

CleanupOnInterrupt::CleanupOnInterrupt(const std::filesystem::path& path, bool folder) {
    char* copy = ::strdup(path.c_str());
    if (copy == nullptr) return;
    for (int i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        if (g_slots[i].path.compare_exchange_strong(expected, copy)) {
            g_slots[i].folder.store(folder);
            m_slot = i;
            return;
        }
    }
    std::free(copy);  // every slot taken: this path is left to the next run's cleanup
}

CleanupOnInterrupt::~CleanupOnInterrupt() {
    if (m_slot < 0) return;
    std::free(g_slots[m_slot].path.exchange(nullptr));
}

InterruptionsDeferred::InterruptionsDeferred() { ++g_deferred; }

InterruptionsDeferred::~InterruptionsDeferred() {
    if (--g_deferred == 0) {
        if (const int pending = g_pending.load()) cleanUpAndDie(pending);
    }
}

}  // namespace stores::sys
