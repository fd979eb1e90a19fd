// Everything the exchange folder's transaction does to files, and nothing else: the run lock,
// listing, the hidden folder of a new set, the journal, the renames and removals, and holding the
// files about to be replaced. The programs use the disk (diskFolderFiles); the transaction's tests
// hand in a disk in memory that fails, or ends the run, where they say.
#pragma once

#include "platform/System.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

class FolderFiles {
public:
    enum class Kind { None, File, Folder, Other };
    struct Entry {
        std::string name;  // as on disk (UTF-8 on Windows; the bytes on POSIX)
        Kind kind = Kind::None;
    };
    // A file kept from every other opener until this goes.
    class Hold {
    public:
        virtual ~Hold() = default;
    };

    virtual ~FolderFiles() = default;

    // The run lock on `lockFile`, held until releaseLock() or the end of this object (or of the
    // process). Busy when another run holds it; Failed, with `error`, when it cannot be made.
    virtual platform::FolderLock::Result takeLock(const std::filesystem::path& lockFile, platform::Error& error) = 0;
    virtual bool holdsLock() const = 0;
    virtual void releaseLock() = 0;

    // The entries of a folder, in no particular order; `problem` says why it could not be read
    // ("permiso denegado"), and stays empty when it could.
    virtual std::vector<Entry> list(const std::filesystem::path& folder, std::string& problem) const = 0;
    // What is at `path`; a symbolic link is Other unless `followLink`, which tells what it points to.
    virtual Kind kindOf(const std::filesystem::path& path, bool followLink = false) const = 0;

    // A new folder, hidden from the user where the system has such a mark. False when the name
    // is taken (`problem` then stays empty) or, with `problem` saying why, when it cannot be made.
    virtual bool makeHiddenFolder(const std::filesystem::path& folder, std::string& problem) = 0;
    // An empty folder goes; nothing is reported.
    virtual void removeFolder(const std::filesystem::path& folder) = 0;

    virtual platform::Error rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual platform::Error remove(const std::filesystem::path& file) = 0;
    // A new file with these bytes, on disk when this returns.
    virtual platform::Error writeNew(const std::filesystem::path& file, const std::string& bytes) = 0;
    // A small file's bytes; nothing when it cannot be read whole.
    virtual std::optional<std::string> read(const std::filesystem::path& file) const = 0;
    // The bytes of a file written earlier are on disk when this returns; throws platform::RunError
    // naming the file.
    virtual void flush(const std::filesystem::path& file) = 0;
    // The renames and removals in a folder survive a power cut.
    virtual platform::Error syncFolder(const std::filesystem::path& folder) = 0;

    // Removes a temporary file whose writer died; false while its writer lives, or when it could
    // not be removed.
    virtual bool removeIfAbandoned(const std::filesystem::path& file) = 0;
    // Keeps an existing file from every other opener while it is replaced; nothing when someone
    // else has it open or locked.
    virtual std::unique_ptr<Hold> hold(const std::filesystem::path& file) = 0;
};

// The disk, through the system seam; every change goes past `faults` when there are any.
std::unique_ptr<FolderFiles> diskFolderFiles(platform::DiskFaults* faults = nullptr);

}  // namespace exchange
