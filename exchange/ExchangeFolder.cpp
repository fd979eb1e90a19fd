// Taking the exchange folder for a run (the lock, the cleanup after dead runs, one listing) and
// an export's new set of tables: its hidden folder, the journal of its moves, their undoing.
#include "exchange/ExchangeFolder.h"

#include "exchange/HistoryStore.h"
#include "exchange/TableCatalogue.h"
#include "exchange/TableHistory.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/TemporaryNames.h"
#include "text/LetterCase.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace exchange {
namespace {

namespace fs = std::filesystem;
using Kind = FolderFiles::Kind;

constexpr std::string_view kStagingPrefix = ".~dzd-exportando-";
constexpr std::string_view kJournal = "~diario";
constexpr std::string_view kJournalHeading = "dzd-diario 1";

std::string problemOfKind(const fs::path& dir, Kind kind) {
    if (kind == Kind::None)
        return "No existe la carpeta de intercambio " + platform::pathText(dir) + ". Créela o indique otra";
    if (kind != Kind::Folder)
        return "La carpeta de intercambio " + platform::pathText(dir) +
               " no es una carpeta: es un archivo. Indique la carpeta donde Horavia lee y escribe "
               "sus tablas";
    return {};
}

// What a run may look for or clean up: dBase tables and index files, and the program's own
// hidden files. Whatever else a folder holds (it may be thousands of files) is passed over.
bool ofInterest(std::string_view name) {
    if (!name.empty() && name.front() == '.') return true;
    if (name.size() < 4) return false;
    const std::string extension = text::LowerAscii(name.substr(name.size() - 4));
    return extension == ".dbf" || extension == ".mdx";
}

// Exactly the name newSetFolder() gives: ".~dzd-exportando-<process>-<n>".
bool isStagingName(std::string_view name) {
    return name.size() > kStagingPrefix.size() && name.substr(0, kStagingPrefix.size()) == kStagingPrefix &&
           platform::isProcessAndCounter(name.substr(kStagingPrefix.size()));
}

// The temporary files earlier versions wrote each table under: ".ASIGNOMT.DBF.<process>-<n>.tmp".
bool isEarlierTableTemporary(std::string_view name) {
    for (const auto table : exchangeTablesInCreationOrder())
        for (const char* extension : {".DBF", ".MDX"})
            if (platform::isEarlierTemporaryName(name, std::string(table) + extension)) return true;
    return false;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto end = line.find(separator, start);
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

platform::RunError failure(const std::string& what, const fs::path& path, const std::string& reason) {
    return platform::RunError(what + platform::pathText(path) + ": " + reason + "." + std::string(kNoTableChanged));
}

platform::RunError failure(const std::string& what, const fs::path& path, platform::Error error) {
    return failure(what, path, platform::errorText(error));
}

}  // namespace

std::string exchangeFolderProblem(const fs::path& dir) {
    std::error_code error;
    const auto status = fs::status(dir, error);
    if (!fs::exists(status)) return problemOfKind(dir, Kind::None);
    if (!fs::is_directory(status)) return problemOfKind(dir, Kind::File);
    return {};
}

// One name of the exchange folder as the series of renames changes it.
struct ExchangeFolder::Move {
    std::string name;               // the file's name in the exchange folder ("ASIGNOMT.DBF")
    bool hasNew = false;            // a new file of the hidden folder takes that name
    std::vector<std::string> olds;  // the files, under any letter case, that it replaces
};

namespace {

fs::path asidePath(const fs::path& staging, std::size_t move, std::size_t old) {
    return staging / (".old-" + std::to_string(move) + "-" + std::to_string(old));
}

template <typename Move>
std::string journalText(const std::vector<Move>& moves) {
    std::string text = std::string(kJournalHeading) + "\n";
    for (const auto& move : moves) {
        text += move.hasNew ? "1" : "0";
        text += "\t" + move.name;
        for (const auto& old : move.olds) text += "\t" + old;
        text += "\n";
    }
    return text;
}

// Nothing when the text is not a whole journal.
template <typename Move>
std::optional<std::vector<Move>> parseJournal(const std::string& text) {
    const auto lines = split(text, '\n');
    if (lines.size() < 2 || lines.front() != kJournalHeading || !lines.back().empty())
        return std::nullopt;
    std::vector<Move> moves;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto parts = split(lines[i], '\t');
        if (parts.size() < 2 || (parts[0] != "0" && parts[0] != "1") || parts[1].empty())
            return std::nullopt;
        Move move{parts[1], parts[0] == "1", {parts.begin() + 2, parts.end()}};
        for (const auto& part : parts)
            if (part.empty() || part.find('/') != std::string::npos || part == "." || part == "..")
                return std::nullopt;
        moves.push_back(std::move(move));
    }
    return moves;
}

}  // namespace

ExchangeFolder::ExchangeFolder(fs::path dir, std::unique_ptr<FolderFiles> files)
    : m_dir(std::move(dir)), m_files(std::move(files)) {}

ExchangeFolder::ExchangeFolder(ExchangeFolder&& other) noexcept
    : m_dir(std::move(other.m_dir)),
      m_files(std::move(other.m_files)),
      m_byFoldedName(std::move(other.m_byFoldedName)),
      m_notes(std::move(other.m_notes)),
      m_staging(std::exchange(other.m_staging, {})),
      m_stagingCleanup(std::move(other.m_stagingCleanup)) {}

ExchangeFolder& ExchangeFolder::operator=(ExchangeFolder&& other) noexcept {
    if (this != &other) {
        discardNewSet();
        if (m_files) m_files->releaseLock();
        m_dir = std::move(other.m_dir);
        m_files = std::move(other.m_files);
        m_byFoldedName = std::move(other.m_byFoldedName);
        m_notes = std::move(other.m_notes);
        m_staging = std::exchange(other.m_staging, {});
        m_stagingCleanup = std::move(other.m_stagingCleanup);
    }
    return *this;
}

ExchangeFolder::~ExchangeFolder() {
    discardNewSet();
    if (m_files) m_files->releaseLock();
}

ExchangeFolder ExchangeFolder::take(const fs::path& dir, Use use, platform::DiskFaults* faults) {
    return take(dir, use, diskFolderFiles(faults));
}

ExchangeFolder ExchangeFolder::take(const fs::path& dir, Use use, std::unique_ptr<FolderFiles> files) {
    if (const Kind kind = files->kindOf(dir, true); kind != Kind::Folder)
        throw platform::RunError(problemOfKind(dir, kind) + ".");
    platform::Error lockError = 0;
    switch (files->takeLock(dir / kRunLockFile, lockError)) {
    case platform::FolderLock::Result::Busy:
        throw platform::RunError("Otra conversión está usando la carpeta de intercambio " +
                       platform::pathText(dir) + ". Espere a que termine y vuelva a intentarlo; no se "
                       "ha modificado nada.");
    case platform::FolderLock::Result::Failed:
        if (const Kind there = files->kindOf(dir / kRunLockFile); there == Kind::Folder || there == Kind::Other)
            throw platform::RunError("En la carpeta de intercambio " + platform::pathText(dir) + " hay " +
                                     std::string(there == Kind::Folder ? "una carpeta" : "un enlace") +
                                     " con el nombre del archivo de bloqueo de las conversiones, " +
                                     std::string(kRunLockFile) + ", y el programa no lo sigue ni lo toca. "
                                     "Bórrelo y vuelva a intentarlo; no se ha modificado nada.");
        // Where nobody may write, no export can run beside a reading run.
        if (use == Use::Reading && platform::isAccessDenied(lockError)) {
            ExchangeFolder folder(dir, std::move(files));
            folder.relist();
            return folder;
        }
        throw platform::RunError("No se puede escribir en la carpeta de intercambio " + platform::pathText(dir) +
                       ": " + platform::errorText(lockError) + ". No se ha modificado nada.");
    case platform::FolderLock::Result::Taken:
        break;
    }
    ExchangeFolder folder(dir, std::move(files));
    folder.relist();
    folder.cleanUpAfterDeadRuns();
    return folder;
}

// Only what this program makes, and only now that no run of it holds the folder: the hidden
// folders of exports and the temporary files, of this version and earlier ones, each by its exact
// name (a hidden file of the user's that merely looks like one stays), and the history's copies
// that a dead run left.
void ExchangeFolder::cleanUpAfterDeadRuns() {
    bool undone = false;
    int removed = 0;
    for (const auto& [key, names] : m_byFoldedName) {
        for (const auto& name : names) {
            const fs::path path = m_dir / platform::pathFromUtf8(name);
            const Kind kind = m_files->kindOf(path);
            if (isStagingName(name) && kind == Kind::Folder) {
                undone = recoverAbandoned(path) || undone;
                ++removed;
            } else if ((platform::isTemporaryName(name) || isEarlierTableTemporary(name)) && kind == Kind::File) {
                if (m_files->removeIfAbandoned(path)) ++removed;
            }
        }
    }
    // A copy for the history that a dead run finished is kept; a part of one goes.
    HistoryStore(m_dir / platform::pathFromUtf8(kTableHistoryFolder)).recoverInterrupted();
    if (undone)
        m_notes.push_back("Una exportación anterior se interrumpió mientras colocaba sus tablas; se "
                          "ha deshecho, y la carpeta de intercambio tiene otra vez las tablas de "
                          "la exportación anterior a ella.");
    else if (removed > 0)
        m_notes.push_back("Se han borrado los archivos temporales que dejó en la carpeta de "
                          "intercambio una conversión que no terminó.");
    if (removed > 0) relist();
}

// A hidden folder that a run which died left behind goes; an interrupted series of renames is
// undone first. True when there was such a series to undo.
bool ExchangeFolder::recoverAbandoned(const fs::path& staging) {
    bool undone = false;
    if (m_files->kindOf(staging / kJournal) != Kind::None) {
        const auto text = m_files->read(staging / kJournal);
        const auto moves = text ? parseJournal<Move>(*text) : std::nullopt;
        // A journal that cannot be read leaves everything where it is: only it tells what to undo.
        if (!moves) return false;
        undo(staging, *moves);
        (void)m_files->remove(staging / kJournal);
        (void)m_files->syncFolder(staging);
        undone = true;
    }
    removeFolderAndFiles(staging);
    return undone;
}

void ExchangeFolder::relist() {
    m_byFoldedName.clear();
    std::string problem;
    for (auto& entry : m_files->list(m_dir, problem))
        if (ofInterest(entry.name)) m_byFoldedName[text::LowerAscii(entry.name)].push_back(std::move(entry.name));
    if (!problem.empty())
        throw platform::RunError("No se puede leer la carpeta de intercambio " + platform::pathText(m_dir) + ": " +
                       problem + ".");
    for (auto& [key, names] : m_byFoldedName) std::sort(names.begin(), names.end());
}

std::vector<fs::path> ExchangeFolder::variants(std::string_view fileName) const {
    std::vector<fs::path> paths;
    const auto found = m_byFoldedName.find(text::LowerAscii(fileName));
    if (found == m_byFoldedName.end()) return paths;
    for (const auto& name : found->second) paths.push_back(m_dir / platform::pathFromUtf8(name));
    return paths;
}

std::optional<fs::path> ExchangeFolder::find(std::string_view fileName) const {
    const auto paths = variants(fileName);
    if (paths.empty()) return std::nullopt;
    if (paths.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < paths.size(); ++i)
            names += (i == 0 ? "" : i + 1 == paths.size() ? " y " : ", ") +
                     platform::pathText(paths[i].filename());
        throw platform::RunError("En la carpeta de intercambio " + platform::pathText(m_dir) + " hay " +
                       std::to_string(paths.size()) + " archivos " + std::string(fileName) +
                       " que solo se distinguen por mayúsculas y minúsculas: " + names +
                       ". No se sabe cuál vale; deje solo uno.");
    }
    return paths.front();
}

// ---- The new set

const fs::path& ExchangeFolder::newSetFolder() {
    if (!m_staging.empty()) return m_staging;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const fs::path staging = m_dir / (std::string(kStagingPrefix) + std::to_string(platform::processId()) +
                                          "-" + std::to_string(counter++));
        std::string problem;
        if (m_files->makeHiddenFolder(staging, problem)) {
            m_staging = staging;
            break;
        }
        if (!problem.empty() || attempt == 100)
            throw platform::RunError("No se pueden escribir tablas en la carpeta de intercambio " +
                           platform::pathText(m_dir) + ": " + (problem.empty() ? std::string("ya existe") : problem) +
                           "." + std::string(kNoTableChanged));
    }
    m_stagingCleanup = std::make_unique<platform::CleanupOnInterrupt>(m_staging, true);
    return m_staging;
}

void ExchangeFolder::discardNewSet() noexcept {
    if (m_staging.empty() || !m_files) return;
    try {
        removeFolderAndFiles(m_staging);
    } catch (...) {
        // Whatever is left is a dead run's hidden folder to the next run, which removes it.
    }
    m_staging.clear();
    m_stagingCleanup.reset();
}

// Every file of the hidden folder takes its name; every name to go that the folder has, under
// any letter case, is moved aside first.
std::vector<ExchangeFolder::Move> ExchangeFolder::movesOfTheNewSet(const std::vector<std::string>& removed) {
    std::vector<Move> moves;
    std::string problem;
    for (const auto& entry : m_files->list(m_staging, problem)) {
        // The hidden folder's own files stay; the origin record is part of the set.
        if ((entry.name.front() == '.' && entry.name != kOriginRecordFile) || entry.name.front() == '~') continue;
        moves.push_back({entry.name, true, {}});
        m_files->flush(m_staging / platform::pathFromUtf8(entry.name));
    }
    if (!problem.empty()) throw failure("No se puede leer la carpeta ", m_staging, problem);
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.name < b.name; });
    for (const auto& name : removed) {
        const bool arriving = std::any_of(moves.begin(), moves.end(),
                                          [&](const Move& m) { return platform::equalIgnoringCase(m.name, name); });
        if (!arriving) moves.push_back({name, false, {}});
    }
    for (auto& move : moves)
        for (const auto& variant : variants(move.name)) move.olds.push_back(platform::fileNameOf(variant));
    std::erase_if(moves, [](const Move& m) { return !m.hasNew && m.olds.empty(); });
    return moves;
}

void ExchangeFolder::writeJournal(const std::vector<Move>& moves) {
    const fs::path temporary = m_staging / platform::temporaryName();
    platform::Error error = m_files->writeNew(temporary, journalText(moves));
    if (error == 0) error = m_files->rename(temporary, m_staging / kJournal);
    if (error == 0) error = m_files->syncFolder(m_staging);
    if (error != 0) {
        (void)m_files->remove(temporary);
        throw failure("No se pueden colocar las tablas nuevas: no se puede escribir ", m_staging, error);
    }
}

std::string ExchangeFolder::nonFileWhereTableGoes(const std::vector<std::string>& fileNames) const {
    for (const auto& name : fileNames) {
        for (const auto& path : variants(name)) {
            const Kind kind = m_files->kindOf(path);
            if (kind == Kind::File || kind == Kind::None) continue;
            const Kind target = m_files->kindOf(path, true);
            const std::string what = kind == Kind::Folder ? "una carpeta"
                                     : target != Kind::Other ? "un enlace" : "algo que no es un archivo";
            return "En la carpeta de intercambio " + platform::pathText(m_dir) + ", " +
                   platform::pathText(path.filename()) + " es " + what + ", no una tabla, y el programa solo "
                   "sustituye tablas. Cámbiele el nombre o quítelo de la carpeta de intercambio y vuelva "
                   "a exportar." + std::string(kNoTableChanged);
        }
    }
    return {};
}

void ExchangeFolder::putNewSetInPlace(const std::vector<std::string>& removed) {
    const fs::path staging = newSetFolder();
    const std::vector<Move> moves = movesOfTheNewSet(removed);

    // Only tables go: a folder or a link that bears a table's name stays where it is.
    std::vector<std::string> replaced;
    for (const auto& move : moves) replaced.push_back(move.name);
    if (const auto problem = nonFileWhereTableGoes(replaced); !problem.empty()) throw platform::RunError(problem);
    // Every file that goes is held, so that nobody else has it open while it is replaced.
    std::vector<std::unique_ptr<FolderFiles::Hold>> held;
    for (const auto& move : moves) {
        for (const auto& old : move.olds) {
            const fs::path path = m_dir / platform::pathFromUtf8(old);
            std::unique_ptr<FolderFiles::Hold> hold;
            try {
                hold = m_files->hold(path);
            } catch (const platform::RunError& error) {
                throw platform::RunError(error.what() + std::string(".") + std::string(kNoTableChanged));
            }
            if (!hold)
                throw platform::RunError("La tabla " + platform::pathText(path) +
                               " está en uso y no se puede sustituir." + std::string(kNoTableChanged));
            held.push_back(std::move(hold));
        }
    }
    (void)m_files->syncFolder(staging);
    writeJournal(moves);
    {
        platform::InterruptionsDeferred deferred;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const Move& move = moves[i];
            platform::Error failed = 0;
            for (std::size_t k = 0; k < move.olds.size() && failed == 0; ++k)
                failed = m_files->rename(m_dir / platform::pathFromUtf8(move.olds[k]), asidePath(staging, i, k));
            if (failed == 0 && move.hasNew)
                failed = m_files->rename(staging / platform::pathFromUtf8(move.name), m_dir / platform::pathFromUtf8(move.name));
            if (failed != 0) {
                held.clear();
                undo(staging, moves);
                (void)m_files->remove(staging / kJournal);
                throw failure("No se puede colocar la tabla ", m_dir / platform::pathFromUtf8(move.name), failed);
            }
        }
        held.clear();
        (void)m_files->syncFolder(m_dir);
        // From here on the new set stands: without the journal nothing is undone.
        if (const platform::Error failed = m_files->remove(staging / kJournal)) {
            undo(staging, moves);
            throw failure("No se puede terminar de colocar las tablas en ", m_dir, failed);
        }
        (void)m_files->syncFolder(staging);
        removeFolderAndFiles(staging);
        m_staging.clear();
        m_stagingCleanup.reset();
    }
}

// Every move done so far is taken back, the last first. Each step looks at what is on disk, so
// taking back twice (a run that dies while it undoes) gives the same folder.
void ExchangeFolder::undo(const fs::path& staging, const std::vector<Move>& moves) {
    const auto present = [&](const fs::path& path) { return m_files->kindOf(path) != Kind::None; };
    for (std::size_t i = moves.size(); i-- > 0;) {
        const Move& move = moves[i];
        const fs::path name = platform::pathFromUtf8(move.name);
        if (move.hasNew && !present(staging / name) && present(m_dir / name))
            (void)m_files->rename(m_dir / name, staging / name);
        for (std::size_t k = 0; k < move.olds.size(); ++k)
            if (present(asidePath(staging, i, k)))
                (void)m_files->rename(asidePath(staging, i, k), m_dir / platform::pathFromUtf8(move.olds[k]));
    }
    (void)m_files->syncFolder(m_dir);
}

void ExchangeFolder::removeFolderAndFiles(const fs::path& folder) {
    std::string problem;
    for (const auto& entry : m_files->list(folder, problem)) (void)m_files->remove(folder / platform::pathFromUtf8(entry.name));
    m_files->removeFolder(folder);
}

}  // namespace exchange
