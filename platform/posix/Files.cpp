// Files, folders and locks on POSIX systems: plain descriptors, flock locks, rename and fsync.
#include "platform/DiskFaults.h"
#include "platform/System.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// File keeps its handle as std::intptr_t, the type that holds a HANDLE in the Windows build; here
// it is a descriptor, and -1 when closed.
int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

// Turns a POSIX 0 or -1 result into 0 or errno. It must be called straight after the call it
// checks, before anything else can overwrite errno.
Error errorOf(int result) { return result == 0 ? 0 : errno; }

}  // namespace

// The source is left with -1 and unlocked, so its destructor closes nothing and the flock moves
// with the descriptor.
File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)),
      m_writable(other.m_writable),
      m_locked(std::exchange(other.m_locked, false)),
      m_lock(other.m_lock),
      m_faults(other.m_faults) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // Closing first drops this object's own flock before it takes the other's descriptor. The
        // self-check keeps a self-move from closing the descriptor it would keep.
        close();
        m_handle = std::exchange(other.m_handle, -1);
        m_writable = other.m_writable;
        m_locked = std::exchange(other.m_locked, false);
        m_lock = other.m_lock;
        m_faults = other.m_faults;
    }
    return *this;
}

File::~File() { close(); }

// Tries read-write first and falls back to read-only only on a permission or read-only-medium
// error. Any other failure, such as ENOENT, is returned as it is. Sharing has no effect here, and
// opening is not counted by the fault hook, since it changes nothing.
File File::openExisting(const std::filesystem::path& path, Sharing, Error& error, DiskFaults* faults) {
    File file;
    file.m_faults = faults;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    file.m_writable = true;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        file.m_writable = false;
    }
    error = fd < 0 ? errno : 0;
    file.m_handle = fd;
    return file;
}

File File::createNew(const std::filesystem::path& path, Error& error, DiskFaults* faults) {
    File file;
    file.m_faults = faults;
    // The fault hook can fail the creation as it fails any change, and the File is then returned
    // closed.
    error = beforeChange(faults);
    if (error != 0) return file;
    // O_EXCL makes the call fail with EEXIST when the name is already taken, so an existing file
    // is never reused. 0666 is still reduced by the umask.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    file.m_handle = fd;
    file.m_writable = fd >= 0;
    // Held while it is written, so that removeIfAbandoned() leaves it alone.
    if (fd >= 0) file.tryLock(LockKind::Exclusive);
    return file;
}

bool File::isOpen() const { return m_handle >= 0; }

// Loops over pread until `size` bytes have been read, retrying on EINTR. done is less than size
// only when end of file comes first. Example: a 10-byte file read at offset 8 for 4 bytes gets 2,
// then 0, so done=2 and the result is 0. The descriptor's own offset is never moved.
Error File::read(std::uint64_t offset, char* data, std::size_t size, std::size_t& done) const {
    done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fdOf(m_handle), data + done, size - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

Error File::write(std::uint64_t offset, const char* data, std::size_t size) {
    // The fault hook is asked once per call, before any byte is written.
    if (const Error fault = beforeChange(m_faults)) return fault;
    // Short writes are continued until all is written. After an error, the bytes already written
    // stay in the file, and the result does not say how many there were.
    while (size > 0) {
        const ssize_t done = ::pwrite(fdOf(m_handle), data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return 0;
}

Error File::truncate(std::uint64_t size) {
    if (const Error fault = beforeChange(m_faults)) return fault;
    // Works both ways: a larger size extends the file, and the new bytes read as zeros.
    return errorOf(::ftruncate(fdOf(m_handle), static_cast<off_t>(size)));
}

Error File::size(std::uint64_t& size) const {
    struct stat info {};
    if (::fstat(fdOf(m_handle), &info) != 0) return errno;
    size = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

// Flushes the file's data and metadata. It is not counted by the fault hook.
Error File::sync() { return errorOf(::fsync(fdOf(m_handle))); }

// Only a hint: it asks Linux to start writing the range without waiting, so that a later sync has
// less left to do. Its result is ignored, and where SYNC_FILE_RANGE_WRITE is not defined it does
// nothing.
void File::startWriteBack([[maybe_unused]] std::uint64_t offset, [[maybe_unused]] std::uint64_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(fdOf(m_handle), static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#endif
}

// Returns false only when another holder has a conflicting lock. Asking again for the kind already
// held makes no call. flock on the same descriptor converts between shared and exclusive.
bool File::tryLock(LockKind kind) {
    if (m_locked && m_lock == kind) return true;
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fdOf(m_handle), operation) == 0) {
        m_lock = kind;
        m_locked = true;
        return true;
    }
    if (errno != EWOULDBLOCK) return true;  // no locks on this file system: nothing to respect
    // Linux drops the old lock when converting it fails; take the shared one back.
    if (m_locked && m_lock == LockKind::Shared && ::flock(fdOf(m_handle), LOCK_SH | LOCK_NB) != 0)
        m_locked = false;
    // Reached only on EWOULDBLOCK. m_locked now says whether the earlier shared lock is still
    // held.
    return false;
}

void File::close() {
    // Calling close again is harmless, since the handle is already -1.
    if (m_handle >= 0) ::close(fdOf(m_handle));  // closing the last descriptor drops the flock
    m_handle = -1;
    m_locked = false;
}

Error renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to, DiskFaults* faults) {
    if (const Error fault = beforeChange(faults)) return fault;
    // rename replaces an existing target atomically, but it fails with EXDEV across file systems.
    // The new name reaches the disk only after syncFolder on the folder.
    return errorOf(::rename(from.c_str(), to.c_str()));
}

Error removeFile(const std::filesystem::path& path, DiskFaults* faults) {
    if (const Error fault = beforeChange(faults)) return fault;
    return errorOf(::unlink(path.c_str()));
}

// An fsync on the folder's descriptor is what makes renames and removals in it durable.
Error syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const Error error = errorOf(::fsync(fd));
    ::close(fd);
    return error == EINVAL ? 0 : error;  // some file systems cannot sync a folder
}

// POSIX has no hidden attribute to set, so nothing is done.
void markHidden(const std::filesystem::path&) {}

// Gives the replacement the model's owner, group and mode. A missing or non-regular model leaves
// the file as it is.
void copyPermissions(const std::filesystem::path& model, File& file) {
    struct stat existing {};
    if (::stat(model.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
    const int fd = fdOf(file.m_handle);
    // fchown runs only when the ids differ, and it runs before fchmod because a change of owner
    // can clear the set-user-ID and set-group-ID bits. 07777 keeps those bits and the sticky bit
    // but drops the file-type bits.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
        (void)!::fchown(fd, existing.st_uid, existing.st_gid);  // best effort
    (void)::fchmod(fd, existing.st_mode & 07777);
}

// True when no write bit is set at all, or when the effective user is refused write access with
// EACCES. A missing or non-regular path gives false, and so does a refusal with any other errno.
bool isReadOnlyFile(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// flock locks belong to the open file, so a writer's lock blocks this one even when that writer is
// in this process. Getting the lock means no writer is left. The file is removed while the lock is
// still held, and the lock drops when `file` is destroyed. The open is not counted by the fault
// hook, but the removal is.
bool removeIfAbandoned(const std::filesystem::path& path, DiskFaults* faults) {
    Error error = 0;
    File file = File::openExisting(path, Sharing::Everyone, error);
    if (error != 0) return false;
    // The writer holds an exclusive flock for as long as it lives.
    if (::flock(fdOf(file.m_handle), LOCK_EX | LOCK_NB) != 0) return false;
    return removeFile(path, faults) == 0;
}

// ---- FolderLock

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_path(std::move(other.m_path)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // Releasing the held lock also unlinks its file.
        release();
        m_handle = std::exchange(other.m_handle, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::held() const { return m_handle >= 0; }

// The file is removed while the lock is held. Whoever opened it before that and gets the lock
// after finds, by the file's identity, that it now holds a file nobody else can see, and tries
// again with the file that has the name.
FolderLock::Result FolderLock::tryTake(const std::filesystem::path& lockFile, FolderLock& lock,
                                       Error& error) {
    error = 0;
    // Each lost race, where the file was replaced between the open and the lock, uses one attempt.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_NOFOLLOW: a link planted in the lock file's place would have the file made, or
        // truncated, wherever it points.
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            return Result::Failed;
        }
        struct stat kind {};
        if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            ::close(fd);
            error = ELOOP;
            return Result::Failed;
        }
        // Unlike File::tryLock, a file system without locks makes this fail rather than count as
        // taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK) return Result::Busy;
            error = why;
            return Result::Failed;
        }
        struct stat opened {}, named {};
        // Same device and inode: the locked file is the one that still has the name, not one
        // removed by the previous holder.
        if (::fstat(fd, &opened) == 0 && ::stat(lockFile.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            // Releases any lock this object held before, unlinking its file, before it takes the
            // new one.
            lock.release();
            lock.m_handle = fd;
            lock.m_path = lockFile;
            return Result::Taken;
        }
        ::close(fd);
    }
    // After 100 lost races, someone else keeps winning, so the result is Busy.
    return Result::Busy;
}

// The file is unlinked before it is closed, so the name goes while the lock is still held. If it
// were closed first, another process could lock the same file and then lose its name to this
// unlink.
void FolderLock::release() {
    if (m_handle < 0) return;
    ::unlink(m_path.c_str());
    ::close(fdOf(m_handle));
    m_handle = -1;
}

}  // namespace platform
