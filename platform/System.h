// What the converter needs from the operating system, in one place: files and their locks,
// folders, the run lock of the exchange folder, the process, the user's locale, and the cleanup
// when the program is interrupted. One implementation for POSIX systems (system/Posix*.cpp) and
// one for Windows (system/Windows*.cpp); nothing else in the core includes a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

class DiskFaults;  // platform/DiskFaults.h: what a test makes the disk do

// A system error as the platform numbers it (errno, or GetLastError() on Windows); 0 is none.
using Error = int;

// The Spanish words for an error, to follow a file name in a message: "no existe", "permiso
// denegado", "está en uso por otro programa", "no queda espacio en el disco" ...
std::string errorText(Error error);
// The same for an error the standard library's file functions report.
std::string errorText(const std::error_code& error);

// The error a full disk gives, for the tests' failing writes.
Error noSpaceError();
bool isNotFound(Error error);
bool isAlreadyThere(Error error);
// Permission denied, or a disk or folder that takes no changes.
bool isAccessDenied(Error error);
// Another program has the file open in a way that keeps us out (Windows share modes).
bool isInUse(Error error);

// ---- Paths

// A path as UTF-8 text for messages. On POSIX the bytes of a name are shown as they are when
// they are UTF-8, and every byte that is not as \xNN, so a message is always valid UTF-8.
std::string pathText(const std::filesystem::path& path);

// The path named by UTF-8 text (command-line words, settings, environment values as this layer
// gives them). On POSIX the bytes are the name.
std::filesystem::path pathFromUtf8(std::string_view text);

// The last component of a path as UTF-8 (POSIX: its bytes), for comparing names.
std::string fileNameOf(const std::filesystem::path& path);

// ---- Files

enum class LockKind { Shared, Exclusive };

bool removeIfAbandoned(const std::filesystem::path& path, DiskFaults* faults = nullptr);  // see below

// Who else may have the file open while we do. Windows enforces it against every program
// (Horavia included); POSIX has no such thing, and only the advisory locks below count there.
enum class Sharing {
    Everyone,  // others may read and write it too
    Nobody,    // others may not open it at all (our own rename or removal of it still works)
};

class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // An existing file, for reading and writing when its permissions allow it, else for
    // reading only. Nothing is thrown: `error` tells why it could not be opened. Its writes and
    // cuts go past `faults` when there are any.
    static File openExisting(const std::filesystem::path& path, Sharing sharing, Error& error,
                             DiskFaults* faults = nullptr);
    // A new file that must not exist yet, for reading and writing. While it stays open here,
    // removeIfAbandoned() leaves it alone, and renameReplacing() and removeFile() of it work.
    static File createNew(const std::filesystem::path& path, Error& error, DiskFaults* faults = nullptr);

    bool isOpen() const;
    bool writable() const { return m_writable; }
    DiskFaults* faults() const { return m_faults; }

    // Up to `size` bytes from `offset` into `data`; `done` is how many (fewer at the end).
    Error read(std::uint64_t offset, char* data, std::size_t size, std::size_t& done) const;
    // All `size` bytes at `offset`, or an error (some of them may have been written).
    Error write(std::uint64_t offset, const char* data, std::size_t size);
    Error truncate(std::uint64_t size);
    Error size(std::uint64_t& size) const;
    // Until this returns, written bytes may still be lost by a power cut.
    Error sync();
    // Asks the system to start putting these written bytes on the disk now, without waiting, so
    // that a later sync() has less left to wait for. Only a hint: nothing is reported, and where
    // the system has no such request it does nothing.
    void startWriteBack(std::uint64_t offset, std::uint64_t size);

    // An advisory lock among the openers of this program, in this and other processes, taken
    // without waiting; released when the file is closed or the process ends, however it ends.
    // False when another opener holds a lock that conflicts. A file system without locks counts
    // as success. Turning a shared lock into an exclusive one keeps the shared one when it fails.
    bool tryLock(LockKind kind);

    void close();

private:
    friend void copyPermissions(const std::filesystem::path& model, File& file);
    friend bool removeIfAbandoned(const std::filesystem::path& path, DiskFaults* faults);
    std::intptr_t m_handle = -1;
    bool m_writable = false;
    bool m_locked = false;
    LockKind m_lock = LockKind::Shared;
    DiskFaults* m_faults = nullptr;
};

// ---- Folders

// Renames `from` to `to`, replacing a file `to` in one step (the rename is atomic where the
// system can make it so). Both must be in the same folder tree on one disk.
Error renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                      DiskFaults* faults = nullptr);
// Removes a file (not a folder).
Error removeFile(const std::filesystem::path& path, DiskFaults* faults = nullptr);
// Makes the renames and removals in a folder survive a power cut (a no-op where not needed).
Error syncFolder(const std::filesystem::path& folder);
// Gives a file or folder of our own the system's mark of a hidden one where there is such a mark
// (Windows); on POSIX a leading dot in the name does that and this does nothing.
void markHidden(const std::filesystem::path& path);
// Makes the file at `file` take the permissions (and, where allowed, the owner) of `model`, so
// that a file written anew under a temporary name can replace `model` unchanged in that respect.
void copyPermissions(const std::filesystem::path& model, File& file);

// A file marked read-only, which a replacing save must leave as it is: on Windows the file's
// read-only attribute; on POSIX a file without any write permission (chmod a-w), or one this
// user may not write. False when there is no such file.
bool isReadOnlyFile(const std::filesystem::path& path);

// Removes a file that a writer of this program holds open while it works (a temporary file) if
// no live process holds it any more: its writer died. False when it is still in use or could
// not be removed.
bool removeIfAbandoned(const std::filesystem::path& path, DiskFaults* faults);

// The lock a run holds on the exchange folder for its whole duration. It is a file in that
// folder; the lock goes with the process however the process ends, so a crashed run never
// blocks the next one, and the file goes when the lock is released normally.
class FolderLock {
public:
    enum class Result { Taken, Busy, Failed };

    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Busy: another process (or another lock of this one) holds it. Failed: `error` says why
    // the lock file could not be made. A symbolic link (or any other thing that is not a plain
    // file) in the lock file's place is never followed: that fails with the error of a link.
    static Result tryTake(const std::filesystem::path& lockFile, FolderLock& lock, Error& error);
    bool held() const;
    void release();

private:
    std::intptr_t m_handle = -1;
    std::filesystem::path m_path;
};

// ---- The process and the user

std::filesystem::path programFile();        // the running executable; throws RunError
std::optional<std::string> environment(const char* name);  // UTF-8; nothing when unset or empty
std::filesystem::path homeFolder();
// Where the user's own settings of programs go: $XDG_CONFIG_HOME or ~/.config; %APPDATA%.
std::filesystem::path userSettingsFolder();
// Where programs keep the user's own data: $XDG_DATA_HOME or ~/.local/share; %LOCALAPPDATA%.
std::filesystem::path userDataFolder();
std::uint32_t processId();

// Where Horavia's exchange folder C:\KTEMP is on this system: C:\KTEMP itself on Windows; on
// POSIX the KTEMP folder of Wine's drive C: ($WINEPREFIX, else ~/.wine, through dosdevices/c:,
// found ignoring letter case). Never created.
std::filesystem::path horaviaExchangeFolder();

// The current date and time in the user's regional formats: the short date with a four-digit
// year, one blank, the long time (UTF-8). Without regional settings "dd/mm/aaaa hh:mm:ss".
std::string localDateTimeText();
// The current local date and time, broken down.
std::tm localNow();

// ---- The console

// The program's arguments after its name, as UTF-8 (on Windows from the wide command line, so
// that names with letters of any language survive).
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Writes UTF-8 text to standard output or standard error: as UTF-8 bytes when it goes to a file
// or a pipe; in a Windows console, so that it reads right there.
void printText(bool toStandardError, std::string_view text);

// ---- Interruption

// Ctrl-C, the end of the session or a request to terminate (SIGINT, SIGHUP, SIGTERM; the
// console's close and Ctrl-C events on Windows) remove the files and folders registered here
// before the program ends. Front ends call installInterruptCleanup() once, at start; the SIGXFSZ
// of a file-size limit is ignored there too, so a write past the limit fails with its error.
void installInterruptCleanup();

// A registered path, removed on interruption while the registration lives. Folders are removed
// after the files (and only when empty by then).
class CleanupOnInterrupt {
public:
    explicit CleanupOnInterrupt(const std::filesystem::path& path, bool folder = false);
    CleanupOnInterrupt(const CleanupOnInterrupt&) = delete;
    CleanupOnInterrupt& operator=(const CleanupOnInterrupt&) = delete;
    ~CleanupOnInterrupt();

private:
    int m_slot = -1;
};

// While one lives, an interruption waits: it takes effect when the last one goes (a few renames
// that must finish together).
class InterruptionsDeferred {
public:
    InterruptionsDeferred();
    InterruptionsDeferred(const InterruptionsDeferred&) = delete;
    InterruptionsDeferred& operator=(const InterruptionsDeferred&) = delete;
    ~InterruptionsDeferred();
};

}  // namespace platform
