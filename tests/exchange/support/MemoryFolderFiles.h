// The exchange folder's files in memory, for the tests of its transaction: a disk that a test
// fills and inspects, shared by the runs of one test, and the files of one run on it, which fail
// or end the run at the change the test names.
#pragma once

#include "exchange/FolderFiles.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace exchangetest {

struct MemoryDisk {
    std::map<std::filesystem::path, std::string> files;  // every file with its bytes
    std::set<std::filesystem::path> folders;
    std::set<std::filesystem::path> heldByOthers;     // files another program has open
    std::set<std::filesystem::path> liveTemporaries;  // temporary files whose writer still runs
    bool locked = false;                              // a run holds the run lock

    // The files and folders of `folder` by name, folders shown as "(carpeta)".
    std::map<std::string, std::string> imageOf(const std::filesystem::path& folder) const;
};

// What one run's changes to the disk (files written, renamed, removed; folders made or removed)
// meet, counted from 1.
struct Faults {
    int failAt = 0;         // this change fails (no space on the disk)
    bool failAfter = false;  // and so does every change after it
    int dieAt = 0;          // the run dies just before this change
};

// Thrown where the run dies. From then on its files change nothing and its lock is gone, as
// when a process ends.
struct RunDied {};

class MemoryFolderFiles : public exchange::FolderFiles {
public:
    explicit MemoryFolderFiles(std::shared_ptr<MemoryDisk> disk, Faults faults = {});
    ~MemoryFolderFiles() override;

    // How many changes the run has made or tried.
    int changes() const { return m_changes; }

    platform::FolderLock::Result takeLock(const std::filesystem::path& lockFile, platform::Error& error) override;
    bool holdsLock() const override { return m_holdsLock; }
    void releaseLock() override;
    std::vector<Entry> list(const std::filesystem::path& folder, std::string& problem) const override;
    Kind kindOf(const std::filesystem::path& path, bool followLink) const override;
    bool makeHiddenFolder(const std::filesystem::path& folder, std::string& problem) override;
    void removeFolder(const std::filesystem::path& folder) override;
    platform::Error rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    platform::Error remove(const std::filesystem::path& file) override;
    platform::Error writeNew(const std::filesystem::path& file, const std::string& bytes) override;
    std::optional<std::string> read(const std::filesystem::path& file) const override;
    void flush(const std::filesystem::path&) override {}
    platform::Error syncFolder(const std::filesystem::path&) override { return 0; }
    bool removeIfAbandoned(const std::filesystem::path& file) override;
    std::unique_ptr<Hold> hold(const std::filesystem::path& file) override;

private:
    // 0 when the next change may be made; else the error it fails with. Throws RunDied where the
    // run is to die.
    platform::Error change();

    std::shared_ptr<MemoryDisk> m_disk;
    Faults m_faults;
    int m_changes = 0;
    bool m_dead = false;
    bool m_holdsLock = false;
};

}  // namespace exchangetest
