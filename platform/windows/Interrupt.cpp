// Cleanup on interruption for Windows: a console control handler, which Windows runs on a thread
// of its own, removes the registered files and folders and ends the process. Files this process
// still has open go when its handles close, that is, as it ends.
#include "platform/windows/Interrupt.h"

#include "platform/CleanupSlots.h"
#include "platform/System.h"
#include "platform/windows/HeldFiles.h"

#include <windows.h>

#include <atomic>
#include <cwchar>

namespace platform {
namespace {

constexpr UINT kInterruptedExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT, as Windows itself ends it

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

void removeEntryNow(const wchar_t* path, bool folder) {
    if (folder) removeFolderNow(path);
    else removeNow(path);
}

[[noreturn]] void cleanUpAndDie() {
    cleanup::drain(removeEntryNow);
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

CleanupOnInterrupt::CleanupOnInterrupt(const std::filesystem::path& path, bool folder)
    : m_slot(cleanup::take(path, folder)) {}

CleanupOnInterrupt::~CleanupOnInterrupt() { cleanup::release(m_slot); }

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

}  // namespace platform
