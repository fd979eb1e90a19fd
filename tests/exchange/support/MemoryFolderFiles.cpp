/*
 * Keeps the exchange folder's files in memory on a MemoryDisk shared by the runs of one test, so
 * tests can fill it beforehand and inspect it afterwards. Every change (writeNew, rename, remove,
 * makeHiddenFolder, removeFolder) first passes through change(), which counts it and, following
 * Faults, fails it with no space or throws RunDied. Reads (list, kindOf, read) are never counted.
 * The run lock is a flag on the shared disk, so two instances on one disk exclude each other, and
 * both the destructor and a death release it.
 */
#include "exchange/support/MemoryFolderFiles.h"

#include "platform/FileNames.h"

namespace exchangetest {
namespace {

namespace fs = std::filesystem;

constexpr platform::Error kNotFound = 2;  // ENOENT, and ERROR_FILE_NOT_FOUND on Windows

// Carries nothing; getting one only tells the caller that no other program has the file open.
class NoHold : public exchange::FolderFiles::Hold {};

}  // namespace

std::map<std::string, std::string> MemoryDisk::imageOf(const fs::path& folder) const {
    std::map<std::string, std::string> image;
    // Only direct children are shown. Folders are filled in after files, so a folder whose name
    // matches a file's replaces it as "(carpeta)".
    for (const auto& [path, bytes] : files)
        if (path.parent_path() == folder) image[platform::fileNameOf(path)] = bytes;
    for (const auto& path : folders)
        if (path.parent_path() == folder) image[platform::fileNameOf(path)] = "(carpeta)";
    return image;
}

MemoryFolderFiles::MemoryFolderFiles(std::shared_ptr<MemoryDisk> disk, Faults faults)
    : m_disk(std::move(disk)), m_faults(faults) {}

// Frees the shared lock when a run object goes away without releasing it, as the end of a process
// would.
MemoryFolderFiles::~MemoryFolderFiles() { releaseLock(); }

// Once dead, the counter stops and every change fails with no space. The counter rises before the
// checks, so the first change is 1 and dieAt 0 or failAt 0 never matches. With failAt 3, changes 3
// fails; with failAfter also set, changes 3, 4 and every later one fail.
platform::Error MemoryFolderFiles::change() {
    if (m_dead) return platform::noSpaceError();
    ++m_changes;
    if (m_changes == m_faults.dieAt) {
        m_dead = true;
        releaseLock();
        throw RunDied();
    }
    const bool failing = m_faults.failAt != 0 &&
                         (m_changes == m_faults.failAt || (m_faults.failAfter && m_changes > m_faults.failAt));
    return failing ? platform::noSpaceError() : 0;
}

platform::FolderLock::Result MemoryFolderFiles::takeLock(const fs::path&, platform::Error& error) {
    error = 0;
    // Also Busy when this same instance already holds the lock, because only the shared flag is
    // looked at.
    if (m_disk->locked) return platform::FolderLock::Result::Busy;
    m_disk->locked = m_holdsLock = true;
    return platform::FolderLock::Result::Taken;
}

void MemoryFolderFiles::releaseLock() {
    // Only the holder clears the disk flag, so a run that never took the lock cannot free another
    // run's lock.
    if (m_holdsLock) m_disk->locked = false;
    m_holdsLock = false;
}

std::vector<exchange::FolderFiles::Entry> MemoryFolderFiles::list(const fs::path& folder, std::string& problem) const {
    problem.clear();
    std::vector<Entry> entries;
    for (const auto& [path, bytes] : m_disk->files)
        if (path.parent_path() == folder) entries.push_back({platform::fileNameOf(path), Kind::File});
    for (const auto& path : m_disk->folders)
        if (path.parent_path() == folder) entries.push_back({platform::fileNameOf(path), Kind::Folder});
    return entries;
}

// The followLink flag is ignored, because the memory disk has no links.
exchange::FolderFiles::Kind MemoryFolderFiles::kindOf(const fs::path& path, bool) const {
    if (m_disk->files.contains(path)) return Kind::File;
    return m_disk->folders.contains(path) ? Kind::Folder : Kind::None;
}

bool MemoryFolderFiles::makeHiddenFolder(const fs::path& folder, std::string& problem) {
    problem.clear();
    // An existing path returns false with an empty problem and counts no change.
    if (kindOf(folder, false) != Kind::None) return false;
    if (const platform::Error error = change()) {
        problem = platform::errorText(error);
        return false;
    }
    m_disk->folders.insert(folder);
    return true;
}

void MemoryFolderFiles::removeFolder(const fs::path& folder) {
    std::string problem;
    // The emptiness check comes before change(), so a non-empty folder is left alone without
    // counting a change. A failing change also leaves the folder silently in place.
    if (!list(folder, problem).empty() || change() != 0) return;
    m_disk->folders.erase(folder);
}

platform::Error MemoryFolderFiles::rename(const fs::path& from, const fs::path& to) {
    // The change is counted even when the source turns out to be missing.
    if (const platform::Error error = change()) return error;
    const auto found = m_disk->files.find(from);
    if (found == m_disk->files.end()) return kNotFound;
    // The bytes are moved out before erase, because erase invalidates the iterator. Any existing
    // file at the target is overwritten.
    std::string bytes = std::move(found->second);
    m_disk->files.erase(found);
    m_disk->files[to] = std::move(bytes);
    return 0;
}

platform::Error MemoryFolderFiles::remove(const fs::path& file) {
    if (const platform::Error error = change()) return error;
    return m_disk->files.erase(file) == 1 ? 0 : kNotFound;
}

platform::Error MemoryFolderFiles::writeNew(const fs::path& file, const std::string& bytes) {
    if (const platform::Error error = change()) return error;
    m_disk->files[file] = bytes;
    return 0;
}

std::optional<std::string> MemoryFolderFiles::read(const fs::path& file) const {
    const auto found = m_disk->files.find(file);
    if (found == m_disk->files.end()) return std::nullopt;
    return found->second;
}

bool MemoryFolderFiles::removeIfAbandoned(const fs::path& file) {
    // A temporary that the test marked as still being written is never removed and counts no
    // change.
    if (m_disk->liveTemporaries.contains(file)) return false;
    return remove(file) == 0;
}

std::unique_ptr<exchange::FolderFiles::Hold> MemoryFolderFiles::hold(const fs::path& file) {
    if (m_disk->heldByOthers.contains(file)) return nullptr;
    return std::make_unique<NoHold>();
}

}  // namespace exchangetest
