// The exchange folder as one run holds it, and its transaction: the run lock that keeps every
// other conversion out for the run's whole duration; the cleanup of what runs that died left
// behind (an interrupted put-in-place undone from its journal, temporary files removed); one
// listing of the folder's tables and of the program's own hidden files, in which the tables are
// found by name, ignoring letter case; and an export's new set of tables, written in a hidden
// folder and put in place of the old one all together, or not at all.
//
// Putting a set in place is a series of renames that a kill or a power cut may interrupt. Before
// the first of them a journal in the hidden folder lists every move; the old files are moved
// aside into the hidden folder before the new ones take their names; the journal goes once the
// last move is done. An interrupted series is undone by the next run that takes the folder, so
// the folder always ends up holding one whole set: the earlier one, or the new one once the
// journal is gone. Every file operation goes through FolderFiles.
#pragma once

#include "exchange/FolderFiles.h"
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
    // that died; then it lists the folder. Throws platform::RunError when the folder is missing
    // or is no folder, when another conversion holds it, or when the lock cannot be made. Every
    // change to the disk goes past `faults` when there are any.
    static ExchangeFolder take(const std::filesystem::path& dir, Use use = Use::Writing,
                               platform::DiskFaults* faults = nullptr);
    // The same through other files than the disk's (a test's).
    static ExchangeFolder take(const std::filesystem::path& dir, Use use, std::unique_ptr<FolderFiles> files);

    ExchangeFolder(ExchangeFolder&& other) noexcept;
    ExchangeFolder& operator=(ExchangeFolder&& other) noexcept;
    ExchangeFolder(const ExchangeFolder&) = delete;
    ExchangeFolder& operator=(const ExchangeFolder&) = delete;
    // A new set not put in place goes with everything in it; then the lock is released.
    ~ExchangeFolder();

    const std::filesystem::path& path() const { return m_dir; }

    // The table or index file (.DBF, .MDX) with this name ignoring ASCII letter case ("SOLUC.DBF"
    // finds "soluc.dbf"); nothing when there is none. Two files whose names differ only in
    // letter case are a platform::RunError naming both: which of them Horavia or Veltrana meant
    // cannot be told.
    std::optional<std::filesystem::path> find(std::string_view fileName) const;

    // Every entry whose name equals this one ignoring letter case, in byte order of their names.
    std::vector<std::filesystem::path> variants(std::string_view fileName) const;

    // What taking the folder did that the user should hear of (an interrupted export undone,
    // temporary files of dead runs removed), one sentence each.
    const std::vector<std::string>& notes() const { return m_notes; }

    // Lists the folder again, after the run changed it.
    void relist();

    // The message for the first of `fileNames` ("PROFT.DBF", in any letter case here) that is
    // here and is not a plain file (a folder, a link, a device): the user's, never moved or
    // removed. Empty when there is none. The message ends saying that no table has changed.
    std::string nonFileWhereTableGoes(const std::vector<std::string>& fileNames) const;

    // ---- An export's new set of tables

    // The hidden folder where the new tables are written, made at the first call; throws
    // platform::RunError when the exchange folder cannot take it.
    const std::filesystem::path& newSetFolder();

    // Puts every table and index file of the hidden folder, and the record of the document they
    // came from (ExportOrigin), in place under its name, replacing the files whose
    // names equal it ignoring letter case, and removes the files named in `removed` (any letter
    // case). The new files are flushed to disk first. A file to be replaced that another program
    // holds is a platform::RunError before anything changed; a failure half-way undoes what was
    // done and is a RunError. Either way the exchange folder then holds what it held before.
    void putNewSetInPlace(const std::vector<std::string>& removed);

private:
    struct Move;
    ExchangeFolder(std::filesystem::path dir, std::unique_ptr<FolderFiles> files);
    void cleanUpAfterDeadRuns();
    bool recoverAbandoned(const std::filesystem::path& staging);
    std::vector<Move> movesOfTheNewSet(const std::vector<std::string>& removed);
    void writeJournal(const std::vector<Move>& moves);
    void undo(const std::filesystem::path& staging, const std::vector<Move>& moves);
    void removeFolderAndFiles(const std::filesystem::path& folder);
    void discardNewSet() noexcept;

    std::filesystem::path m_dir;
    std::unique_ptr<FolderFiles> m_files;
    std::map<std::string, std::vector<std::string>> m_byFoldedName;  // names as on disk, sorted
    std::vector<std::string> m_notes;
    std::filesystem::path m_staging;  // the new set's hidden folder; empty until made
    std::unique_ptr<platform::CleanupOnInterrupt> m_stagingCleanup;
};

// The name of the lock file in the exchange folder.
inline constexpr std::string_view kRunLockFile = ".~dzd-en-uso.lock";

// Ends every message of a run that stopped before any table was touched.
inline constexpr std::string_view kNoTableChanged = " No se ha modificado ninguna tabla.";

// What keeps `dir` from serving as the exchange folder (missing, or not a folder) and what to do,
// without a final full stop; empty when nothing does.
std::string exchangeFolderProblem(const std::filesystem::path& dir);

}  // namespace exchange
