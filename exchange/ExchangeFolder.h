// The exchange folder as one run holds it: the run lock that keeps every other conversion out
// for the run's whole duration, the cleanup of what runs that died left behind, and one listing
// of the folder's tables and of the program's own hidden files, in which the tables are found by
// name, ignoring letter case.
#pragma once

#include "platform/System.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

class ExchangeFolder {
public:
    enum class Use {
        Writing,  // the run writes tables there (the export)
        Reading,  // it only reads them (the import): a folder nobody may write in needs no lock
    };

    // Takes the folder for one run. Before anything else it undoes an export that was
    // interrupted while putting its tables in place, and removes the temporary files of runs
    // that died; then it lists the folder. Throws platform::RunError when the folder is missing or is no
    // folder, when another conversion holds it, or when the lock cannot be made.
    static ExchangeFolder take(const std::filesystem::path& dir, Use use = Use::Writing);

    ExchangeFolder(ExchangeFolder&&) noexcept = default;
    ExchangeFolder& operator=(ExchangeFolder&&) noexcept = default;

    const std::filesystem::path& path() const { return m_dir; }

    // The table or index file (.DBF, .MDX) with this name ignoring ASCII letter case ("SOLUC.DBF"
    // finds "soluc.dbf"); nothing when there is none. Two files whose names differ only in letter case are a platform::RunError naming
    // both: which of them Horavia or Veltrana meant cannot be told.
    std::optional<std::filesystem::path> find(std::string_view fileName) const;

    // Every entry whose name equals this one ignoring letter case, in byte order of their names.
    std::vector<std::filesystem::path> variants(std::string_view fileName) const;

    // What taking the folder did that the user should hear of (an interrupted export undone,
    // temporary files of dead runs removed), one sentence each.
    const std::vector<std::string>& notes() const { return m_notes; }

    // Lists the folder again, after the run changed it.
    void relist();

private:
    ExchangeFolder(std::filesystem::path dir, platform::FolderLock lock);
    void cleanUpAfterDeadRuns();

    std::filesystem::path m_dir;
    platform::FolderLock m_lock;
    // An interrupted run takes its lock file with it, like its other temporary files.
    std::unique_ptr<platform::CleanupOnInterrupt> m_lockCleanup;
    std::map<std::string, std::vector<std::string>> m_byFoldedName;  // names as on disk, sorted
    std::vector<std::string> m_notes;
};

// The name of the lock file in the exchange folder.
inline constexpr std::string_view kRunLockFile = ".~dzd-en-uso.lock";

}  // namespace exchange
