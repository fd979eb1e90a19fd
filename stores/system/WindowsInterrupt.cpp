// Cleanup on interruption for Windows: a console control handler, which Windows runs on a thread
// of its own, removes the registered files and folders and ends the process. Files this process
// still has open go when its handles close, that is, as it ends.
#include "stores/system/WindowsInterrupt.h"

#include "stores/System.h"
#include "stores/system/WindowsHeldFiles.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>

namespace stores::sys {
namespace {

constexpr int kSlots = 64;
constexpr UINT kInterruptedExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT, as Windows itself ends it

struct Slot {
    std::atomic<wchar_t*> path{nullptr};
    std::atomic<bool> folder{false};
};

Slot g_slots[kSlots];
// Guards the count of deferring sections, so that a cleanup never starts inside one.
SRWLOCK g_lock = SRWLOCK_INIT;
int g_deferred = 0;
bool g_pending = false;

void removeNow(const wchar_t* path) {
    if (void* held = heldHandleFor(path)) {
        FILE_DISPOSITION_INFO info{TRUE};
        SetFileInformationByHandle(static_cast<HANDLE>(held), FileDispositionInfo, &info, sizeof info);
        return;
    }
    DeleteFileW(path);
}

// Every plain file in the folder goes, then the folder itself (which stays, empty, when one of
// its files is still open here; the next run removes it).
void removeFolderNow(const wchar_t* path) {
    WIN32_FIND_DATAW entry;
    const std::wstring folder(path);
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            removeNow((folder + L"\\" + entry.cFileName).c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(path);
}

[[noreturn]] void cleanUpAndDie() {
    for (bool folders : {false, true}) {
        for (auto& slot : g_slots) {
            if (slot.folder.load() != folders) continue;
            wchar_t* path = slot.path.exchange(nullptr);
            if (path == nullptr) continue;
            if (folders) removeFolderNow(path);
            else removeNow(path);
        }
    }
    TerminateProcess(GetCurrentProcess(), kInterruptedExit);
    ExitProcess(kInterruptedExit);
}

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    interruptAsIfClosed();
    Sleep(INFINITE);  // the last deferring section ends the process
    return TRUE;
}

}  // namespace

void interruptAsIfClosed() {
    AcquireSRWLockExclusive(&g_lock);
    g_pending = true;
    if (g_deferred == 0) cleanUpAndDie();  // with the lock held: no deferring section can start
    ReleaseSRWLockExclusive(&g_lock);
}

void installInterruptCleanup() { SetConsoleCtrlHandler(onControl, TRUE); }

CleanupOnInterrupt::CleanupOnInterrupt(const std::filesystem::path& path, bool folder) {
    wchar_t* copy = _wcsdup(path.c_str());
    if (copy == nullptr) return;
    for (int i = 0; i < kSlots; ++i) {
        wchar_t* expected = nullptr;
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

InterruptionsDeferred::InterruptionsDeferred() {
    AcquireSRWLockExclusive(&g_lock);
    ++g_deferred;
    ReleaseSRWLockExclusive(&g_lock);
}

InterruptionsDeferred::~InterruptionsDeferred() {
    AcquireSRWLockExclusive(&g_lock);
    if (--g_deferred == 0 && g_pending) cleanUpAndDie();
    ReleaseSRWLockExclusive(&g_lock);
}

}  // namespace stores::sys
