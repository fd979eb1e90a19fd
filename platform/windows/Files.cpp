// Files, folders and locks on Windows: handles opened with wide names, LockFileEx locks over the
// whole file, share modes, and renames through a handle where the file is open here.
#include "platform/DiskFaults.h"
#include "platform/System.h"
#include "platform/TemporaryNames.h"
#include "platform/windows/HeldFiles.h"

#include <windows.h>

#ifndef ERROR_DIRECTORY_NOT_SUPPORTED  // newer than MinGW's headers
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t valueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
const std::intptr_t kNoHandle = valueOf(INVALID_HANDLE_VALUE);

Error lastError() { return static_cast<Error>(GetLastError()); }

bool isFolder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

struct Identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const Identity&) const = default;
};

bool identityOf(HANDLE handle, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// Opening for the attributes alone is not subject to share modes, so this works on any file.
bool identityOf(const fs::path& path, Identity& identity) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = identityOf(handle, identity);
    CloseHandle(handle);
    return known;
}

struct Held {
    HANDLE handle;
    Identity identity;
    bool canDelete;
};

SRWLOCK g_heldLock = SRWLOCK_INIT;
std::vector<Held> g_held;

// The name a rename through a handle takes: the full path in the kernel's own form.
std::wstring kernelPath(const fs::path& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    if (full.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + full.substr(4);
    if (full.rfind(L"\\\\.\\", 0) == 0) return L"\\??\\" + full.substr(4);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

Error renameThrough(HANDLE handle, const fs::path& to, bool replace) {
    const std::wstring name = kernelPath(to);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.data(), name.size() * sizeof(wchar_t));
    if (!SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
        return lastError();
    return 0;
}

// The file goes when its last handle closes.
Error markForDeletion(HANDLE handle) {
    FILE_DISPOSITION_INFO info{TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) ? 0 : lastError();
}

// A rename refused because the target is open elsewhere says so, rather than "access denied".
Error whyNotReplaced(Error error, const fs::path& to) {
    if (error != ERROR_ACCESS_DENIED) return error;
    if (isFolder(to)) return ERROR_DIRECTORY_NOT_SUPPORTED;
    const HANDLE probe = CreateFileW(to.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return error;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
}

// Windows does not let a rename replace a file that is open. When the open file is one this
// process holds, it is renamed aside, through a handle with delete access (its own, or a new one:
// our other handles share deletion), and goes when its last holder closes it.
Error renameOverHeld(const fs::path& from, const fs::path& to) {
    HANDLE mover = heldHandleFor(to);
    const bool ownMover = mover == nullptr;
    if (ownMover) {
        mover = CreateFileW(to.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (mover == INVALID_HANDLE_VALUE) return whyNotReplaced(lastError(), to);
    }
    const fs::path aside = to.parent_path() / temporaryName();
    Error error = renameThrough(mover, aside, false);
    if (error == 0) {
        if (HANDLE source = heldHandleFor(from)) error = renameThrough(source, to, false);
        else if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) error = lastError();
        if (error != 0) (void)renameThrough(mover, to, false);
        else (void)markForDeletion(mover);
    }
    if (ownMover) CloseHandle(mover);
    return error;
}

// LockFileEx over every byte a file can have, so that Windows also keeps other programs from
// writing (and, for an exclusive lock, reading) while we hold it.
bool lockWhole(HANDLE handle, LockKind kind, Error& error) {
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &at)) return true;
    error = lastError();
    return false;
}

void unlockWhole(HANDLE handle) {
    OVERLAPPED at{};
    UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &at);
}

bool isLockConflict(Error error) { return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING; }

// Windows says "access denied" for a folder opened as a file, and "path not found" when a file
// stands where a folder of the path should be; the messages say what is really the matter.
Error refined(Error error, const fs::path& path) {
    if (error == ERROR_ACCESS_DENIED && isFolder(path)) return ERROR_DIRECTORY_NOT_SUPPORTED;
    if (error != ERROR_PATH_NOT_FOUND) return error;
    for (fs::path above = path.parent_path(); !above.empty() && above != above.parent_path();
         above = above.parent_path()) {
        const DWORD attributes = GetFileAttributesW(above.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? error : ERROR_DIRECTORY;
    }
    return error;
}

}  // namespace

void noteHeld(void* handle, bool canDelete) {
    Identity identity;
    if (!identityOf(static_cast<HANDLE>(handle), identity)) return;
    AcquireSRWLockExclusive(&g_heldLock);
    g_held.push_back({static_cast<HANDLE>(handle), identity, canDelete});
    ReleaseSRWLockExclusive(&g_heldLock);
}

void forgetHeld(void* handle) {
    AcquireSRWLockExclusive(&g_heldLock);
    std::erase_if(g_held, [&](const Held& held) { return held.handle == handle; });
    ReleaseSRWLockExclusive(&g_heldLock);
}

namespace {

// The first of this process's handles to the file at `path` that `wanted` accepts.
const Held* findHeld(const fs::path& path, bool (*wanted)(const Held&)) {
    Identity identity;
    if (!identityOf(path, identity)) return nullptr;
    const auto found = std::find_if(g_held.begin(), g_held.end(), [&](const Held& held) {
        return held.identity == identity && wanted(held);
    });
    return found == g_held.end() ? nullptr : &*found;
}

}  // namespace

bool isHeld(const fs::path& path) {
    AcquireSRWLockShared(&g_heldLock);
    const bool held = findHeld(path, [](const Held&) { return true; }) != nullptr;
    ReleaseSRWLockShared(&g_heldLock);
    return held;
}

void* heldHandleFor(const fs::path& path) {
    AcquireSRWLockShared(&g_heldLock);
    const Held* held = findHeld(path, [](const Held& h) { return h.canDelete; });
    void* handle = held != nullptr ? held->handle : nullptr;
    ReleaseSRWLockShared(&g_heldLock);
    return handle;
}

File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)),
      m_writable(other.m_writable),
      m_locked(std::exchange(other.m_locked, false)),
      m_lock(other.m_lock),
      m_faults(other.m_faults) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, kNoHandle);
        m_writable = other.m_writable;
        m_locked = std::exchange(other.m_locked, false);
        m_lock = other.m_lock;
        m_faults = other.m_faults;
    }
    return *this;
}

File::~File() { close(); }

// Shared with everyone, the file is opened without delete access: a program that opens it
// without sharing deletion (most do) may still read it beside us, and since we share deletion
// ourselves, our own renames and removals of it go by its name. Shared with nobody, only we have
// it, and our renames and removals go through this handle, which takes delete access for them.
File File::openExisting(const fs::path& path, Sharing sharing, Error& error, DiskFaults* faults) {
    File file;
    file.m_faults = faults;
    const bool everyone = sharing == Sharing::Everyone;
    const DWORD extra = everyone ? 0 : DELETE;
    const DWORD attempts[] = {GENERIC_READ | GENERIC_WRITE | extra, GENERIC_READ | GENERIC_WRITE,
                              GENERIC_READ | extra, GENERIC_READ};
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD granted = 0;
    for (const DWORD access : attempts) {
        handle = CreateFileW(path.c_str(), access, everyone ? kShareAll : 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            granted = access;
            break;
        }
        if (GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    error = handle == INVALID_HANDLE_VALUE ? refined(lastError(), path) : 0;
    if (handle == INVALID_HANDLE_VALUE) return file;
    file.m_handle = valueOf(handle);
    file.m_writable = (granted & GENERIC_WRITE) != 0;
    noteHeld(handle, (granted & DELETE) != 0);
    return file;
}

// Without delete sharing: while the writer lives nobody else can remove the file, which is how
// removeIfAbandoned() tells a live writer from a dead one.
File File::createNew(const fs::path& path, Error& error, DiskFaults* faults) {
    File file;
    file.m_faults = faults;
    error = beforeChange(faults);
    if (error != 0) return file;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? refined(lastError(), path) : 0;
    if (handle == INVALID_HANDLE_VALUE) return file;
    file.m_handle = valueOf(handle);
    file.m_writable = true;
    noteHeld(handle, true);
    file.tryLock(LockKind::Exclusive);
    return file;
}

bool File::isOpen() const { return m_handle != kNoHandle; }

Error File::read(std::uint64_t offset, char* data, std::size_t size, std::size_t& done) const {
    done = 0;
    while (done < size) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handleOf(m_handle), data + done, wanted, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return lastError();
        }
        if (got == 0) break;
        done += got;
    }
    return 0;
}

Error File::write(std::uint64_t offset, const char* data, std::size_t size) {
    if (const Error fault = beforeChange(m_faults)) return fault;
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(handleOf(m_handle), data, wanted, &done, &at)) return lastError();
        if (done == 0) return ERROR_WRITE_FAULT;
        data += done;
        size -= done;
        offset += done;
    }
    return 0;
}

Error File::truncate(std::uint64_t size) {
    if (const Error fault = beforeChange(m_faults)) return fault;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(handleOf(m_handle), FileEndOfFileInfo, &end, sizeof end) ? 0 : lastError();
}

Error File::size(std::uint64_t& size) const {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handleOf(m_handle), &length)) return lastError();
    size = static_cast<std::uint64_t>(length.QuadPart);
    return 0;
}

// A handle without write access has nothing of its own to flush.
Error File::sync() {
    if (!m_writable) return 0;
    return FlushFileBuffers(handleOf(m_handle)) ? 0 : lastError();
}

// Windows writes back on its own schedule; FlushFileBuffers would wait.
void File::startWriteBack(std::uint64_t, std::uint64_t) {}

// LockFileEx cannot turn one lock into another: the old one goes first and comes back when the
// new one cannot be had.
bool File::tryLock(LockKind kind) {
    if (m_locked && m_lock == kind) return true;
    const HANDLE handle = handleOf(m_handle);
    if (m_locked) unlockWhole(handle);
    Error error = 0;
    if (lockWhole(handle, kind, error)) {
        m_lock = kind;
        m_locked = true;
        return true;
    }
    if (!isLockConflict(error)) {
        m_locked = false;
        return true;  // no locks on this file system: nothing to respect
    }
    if (m_locked && !lockWhole(handle, m_lock, error)) m_locked = false;
    return false;
}

void File::close() {
    if (m_handle == kNoHandle) return;
    forgetHeld(handleOf(m_handle));
    CloseHandle(handleOf(m_handle));  // closing drops the locks
    m_handle = kNoHandle;
    m_locked = false;
}

Error renameReplacing(const fs::path& from, const fs::path& to, DiskFaults* faults) {
    if (const Error fault = beforeChange(faults)) return fault;
    Identity fromIdentity, toIdentity;
    const bool sameFile = identityOf(from, fromIdentity) && identityOf(to, toIdentity) &&
                          fromIdentity == toIdentity;  // the same file under another letter case
    if (!sameFile && isHeld(to)) return renameOverHeld(from, to);
    if (HANDLE source = heldHandleFor(from)) {
        const Error error = renameThrough(source, to, true);
        return error == 0 ? 0 : whyNotReplaced(error, to);
    }
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return whyNotReplaced(lastError(), to);
}

Error removeFile(const fs::path& path, DiskFaults* faults) {
    if (const Error fault = beforeChange(faults)) return fault;
    if (HANDLE held = heldHandleFor(path)) return markForDeletion(held);
    return DeleteFileW(path.c_str()) ? 0 : lastError();
}

// NTFS writes renames and removals through its journal: there is nothing to sync.
Error syncFolder(const fs::path&) { return 0; }

void markHidden(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

// The replacement takes the attributes of the file it replaces (its own hidden mark, set while
// it was being written, goes); its security comes from the folder, as for any new file there.
void copyPermissions(const fs::path& model, File& file) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handleOf(file.m_handle), FileBasicInfo, &basic, sizeof basic)) return;
    const DWORD existing = GetFileAttributesW(model.c_str());
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = basic.FileAttributes & ~kept;
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) == 0)
        attributes |= existing & kept;
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    SetFileInformationByHandle(handleOf(file.m_handle), FileBasicInfo, &basic, sizeof basic);
}

bool isReadOnlyFile(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A live writer opened its temporary file without delete sharing, so the removal fails for as
// long as it lives (this process's own writers included).
bool removeIfAbandoned(const fs::path& path, DiskFaults* faults) {
    if (beforeChange(faults) != 0) return false;
    return DeleteFileW(path.c_str()) != 0;
}

// ---- FolderLock

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)), m_path(std::move(other.m_path)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        m_handle = std::exchange(other.m_handle, kNoHandle);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::held() const { return m_handle != kNoHandle; }

// The lock is the file open without sharing; Windows deletes it when the handle closes, also
// when the process dies. Just then the file may be on its way out and refuse to open for a
// moment: that is waited for, briefly.
FolderLock::Result FolderLock::tryTake(const fs::path& lockFile, FolderLock& lock, Error& error) {
    error = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        // A link (a reparse point) in the lock file's place is never followed: opened as itself,
        // it is refused before anything is written through it.
        const DWORD before = GetFileAttributesW(lockFile.c_str());
        if (before != INVALID_FILE_ATTRIBUTES &&
            (before & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
            error = ERROR_CANT_RESOLVE_FILENAME;
            return Result::Failed;
        }
        const HANDLE handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                          nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE |
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        if (handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) &&
            (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
            CloseHandle(handle);
            error = ERROR_CANT_RESOLVE_FILENAME;
            return Result::Failed;
        }
        if (handle != INVALID_HANDLE_VALUE) {
            lock.release();
            lock.m_handle = valueOf(handle);
            lock.m_path = lockFile;
            return Result::Taken;
        }
        error = lastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return Result::Busy;
        const bool vanishing = error == ERROR_ACCESS_DENIED &&
                               GetFileAttributesW(lockFile.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!vanishing) return Result::Failed;
        Sleep(10);
    }
    return Result::Failed;
}

void FolderLock::release() {
    if (m_handle == kNoHandle) return;
    CloseHandle(handleOf(m_handle));
    m_handle = kNoHandle;
}

}  // namespace platform
