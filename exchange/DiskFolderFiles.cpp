// The exchange folder's transaction on the disk: the system seam's files, locks and renames.
#include "exchange/FolderFiles.h"

#include "dbf/ByteFile.h"
#include "platform/DiskFaults.h"
#include "platform/FileNames.h"

#include <system_error>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// Keeps the ByteFile opened and locked by hold() for as long as the Hold object lives.
class HeldFile : public FolderFiles::Hold {
public:
    explicit HeldFile(dbf::ByteFile file) : m_file(std::move(file)) {}

private:
    dbf::ByteFile m_file;
};

// Implements FolderFiles on the real file system. Renames, removals and new files go through
// m_faults, which may be null.
class DiskFolderFiles : public FolderFiles {
public:
    explicit DiskFolderFiles(platform::DiskFaults* faults) : m_faults(faults) {}

    platform::FolderLock::Result takeLock(const fs::path& lockFile, platform::Error& error) override {
        const auto result = platform::FolderLock::tryTake(lockFile, m_lock, error);
        // An interrupted run takes its lock file with it, like its other temporary files.
        if (result == platform::FolderLock::Result::Taken) m_lockCleanup.emplace(lockFile);
        return result;
    }
    bool holdsLock() const override { return m_lock.held(); }
    void releaseLock() override {
        m_lock.release();
        // The cleanup registration is dropped only after the lock has been released.
        m_lockCleanup.reset();
    }

    std::vector<Entry> list(const fs::path& folder, std::string& problem) const override {
        std::vector<Entry> entries;
        std::error_code error;
        // Iteration stops at the first error. The entries gathered so far are returned, and
        // `problem` holds the error text, or is empty on success. Kinds come from the link itself,
        // so a symlink is listed as Other.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.push_back({platform::fileNameOf(it->path()), kindOf(it->path(), false)});
        problem = error ? platform::errorText(error) : std::string();
        return entries;
    }

    Kind kindOf(const fs::path& path, bool followLink) const override {
        std::error_code error;
        const auto status = followLink ? fs::status(path, error) : fs::symlink_status(path, error);
        // A status that could not be read has no known type, and fs::exists then treats it as
        // absent, so that case gives None.
        if (!fs::exists(status)) return Kind::None;
        if (fs::is_regular_file(status)) return Kind::File;
        return fs::is_directory(status) ? Kind::Folder : Kind::Other;
    }

    bool makeHiddenFolder(const fs::path& folder, std::string& problem) override {
        std::error_code error;
        // An existing folder is not an error for create_directory: it returns false with no error,
        // so `problem` stays empty and the folder is not marked hidden.
        const bool made = fs::create_directory(folder, error);
        problem = error ? platform::errorText(error) : std::string();
        if (made) platform::markHidden(folder);
        return made;
    }
    void removeFolder(const fs::path& folder) override {
        std::error_code ignored;
        // fs::remove deletes only an empty folder, and any error is dropped.
        fs::remove(folder, ignored);
    }

    platform::Error rename(const fs::path& from, const fs::path& to) override {
        return platform::renameReplacing(from, to, m_faults);
    }
    platform::Error remove(const fs::path& file) override { return platform::removeFile(file, m_faults); }

    platform::Error writeNew(const fs::path& file, const std::string& bytes) override {
        platform::Error error = 0;
        platform::File created = platform::File::createNew(file, error, m_faults);
        // Each step runs only while the previous ones have succeeded, and the first error code is
        // the one returned. The sync makes the bytes reach the disk before success is reported.
        if (error == 0) error = created.write(0, bytes.data(), bytes.size());
        if (error == 0) error = created.sync();
        return error;
    }

    std::optional<std::string> read(const fs::path& file) const override {
        platform::Error error = 0;
        platform::File opened = platform::File::openExisting(file, platform::Sharing::Everyone, error);
        std::uint64_t size = 0;
        // Any open or size error, or a file larger than 1 MiB (1u << 20 = 1048576 bytes), gives
        // nothing.
        if (error != 0 || opened.size(size) != 0 || size > (1u << 20)) return std::nullopt;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::size_t done = 0;
        // A short read is treated the same as a failed one.
        if (opened.read(0, bytes.data(), bytes.size(), done) != 0 || done != bytes.size()) return std::nullopt;
        return bytes;
    }

    void flush(const fs::path& file) override { dbf::ByteFile::openExisting(file).sync(); }

    platform::Error syncFolder(const fs::path& folder) override { return platform::syncFolder(folder); }

    bool removeIfAbandoned(const fs::path& file) override { return platform::removeIfAbandoned(file, m_faults); }

    std::unique_ptr<Hold> hold(const fs::path& file) override {
        auto opened = dbf::ByteFile::openUnlessInUse(file, platform::Sharing::Nobody);
        // Null when the file is in use, cannot be opened without sharing, or refuses the exclusive
        // lock.
        if (!opened || !opened->tryLock(dbf::LockKind::Exclusive)) return nullptr;
        return std::make_unique<HeldFile>(std::move(*opened));
    }

private:
    platform::DiskFaults* m_faults;
    platform::FolderLock m_lock;
    std::optional<platform::CleanupOnInterrupt> m_lockCleanup;
};

}  // namespace

std::unique_ptr<FolderFiles> diskFolderFiles(platform::DiskFaults* faults) {
    return std::make_unique<DiskFolderFiles>(faults);
}

}  // namespace exchange
