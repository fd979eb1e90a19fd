// The hidden folder of an export, the journal of its moves, and their undoing.
#include "exchange/StagedTables.h"

#include "dbf/ByteFile.h"
#include "exchange/TablePlaces.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/TemporaryNames.h"

#include <algorithm>
#include <atomic>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// Staging folders are named with this prefix, then the process id, '-' and a counter;
// isStagingName recognises exactly that shape.
constexpr std::string_view kStagingPrefix = ".~dzd-exportando-";
// The journal name starts with '~' and aside files start with '.', so commit never mistakes either
// for a new table.
constexpr std::string_view kJournal = "~diario";
constexpr std::string_view kJournalHeading = "dzd-diario 1";
constexpr std::string_view kNothingChanged = " No se ha modificado ninguna tabla.";

// One name of the exchange folder as the series of renames changes it.
struct Move {
    std::string name;               // the file's name in the exchange folder ("ASIGNOMT.DBF")
    bool hasNew = false;            // a new file of the hidden folder takes that name
    std::vector<std::string> olds;  // the files, under any letter case, that it replaces
};

// Each replaced file waits in the staging folder as .old-<move>-<old>, so the first old file of
// move 2 is ".old-2-0". The indexes follow the journal's order, which lets undo find every file
// from the journal alone.
fs::path asidePath(const fs::path& staging, std::size_t move, std::size_t old) {
    return staging / (".old-" + std::to_string(move) + "-" + std::to_string(old));
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Empty parts are kept: "a\n" splits into "a" and "", which is how parseJournal sees that the text
// ends with a newline.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto end = line.find(separator, start);
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The journal is a heading line, then one line per move such as "1\tASIGNOMT.DBF\tasignomt.dbf",
// with every line ending in a newline.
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
std::optional<std::vector<Move>> parseJournal(const std::string& text) {
    const auto lines = split(text, '\n');
    // The last part must be empty, so a journal cut short in the middle of a line is refused.
    if (lines.size() < 2 || lines.front() != kJournalHeading || !lines.back().empty())
        return std::nullopt;
    std::vector<Move> moves;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto parts = split(lines[i], '\t');
        if (parts.size() < 2 || (parts[0] != "0" && parts[0] != "1") || parts[1].empty())
            return std::nullopt;
        Move move{parts[1], parts[0] == "1", {parts.begin() + 2, parts.end()}};
        // Every field, the flag included, must be a non-empty name without '/' that is not '.' or
        // '..', because undo joins these names to folder paths.
        for (const auto& part : parts)
            if (part.empty() || part.find('/') != std::string::npos || part == "." || part == "..")
                return std::nullopt;
        moves.push_back(std::move(move));
    }
    return moves;
}

// A file of more than 1 MiB is treated as unreadable.
std::optional<std::string> readSmallFile(const fs::path& path) {
    platform::Error error = 0;
    platform::File file = platform::File::openExisting(path, platform::Sharing::Everyone, error);
    std::uint64_t size = 0;
    if (error != 0 || file.size(size) != 0 || size > (1u << 20)) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    if (file.read(0, text.data(), text.size(), done) != 0 || done != text.size()) return std::nullopt;
    return text;
}

platform::RunError failure(const std::string& what, const fs::path& path, const std::string& reason) {
    return platform::RunError(what + platform::pathText(path) + ": " + reason + "." + std::string(kNothingChanged));
}

platform::RunError failure(const std::string& what, const fs::path& path, platform::Error error) {
    return failure(what, path, platform::errorText(error));
}

// The journal is written under a temporary name, synced, renamed over the journal and the folder
// synced, so a reader finds either the whole new journal or the previous state.
void writeJournal(const fs::path& staging, const std::vector<Move>& moves) {
    const fs::path temporary = staging / platform::temporaryName();
    const std::string text = journalText(moves);
    platform::Error error = 0;
    platform::File file = platform::File::createNew(temporary, error);
    if (error == 0) error = file.write(0, text.data(), text.size());
    if (error == 0) error = file.sync();
    file.close();
    if (error == 0) error = platform::renameReplacing(temporary, staging / kJournal);
    if (error == 0) error = platform::syncFolder(staging);
    if (error != 0) {
        (void)platform::removeFile(temporary);
        throw failure("No se pueden colocar las tablas nuevas: no se puede escribir ", staging, error);
    }
}

// Every move done so far is taken back, the last first. Each step looks at what is on disk, so
// taking back twice (a run that dies while it undoes) gives the same folder.
void undo(const fs::path& dir, const fs::path& staging, const std::vector<Move>& moves) {
    // Moves are taken back in the reverse of the order commit made them.
    for (std::size_t i = moves.size(); i-- > 0;) {
        const Move& move = moves[i];
        // A new table is moved back only when it has left the staging folder and something of its
        // name is in the exchange folder.
        if (move.hasNew && !present(staging / move.name) && present(dir / move.name))
            (void)platform::renameReplacing(dir / move.name, staging / move.name);
        // Each old file that is still aside goes back under its own name.
        for (std::size_t k = 0; k < move.olds.size(); ++k)
            if (present(asidePath(staging, i, k)))
                (void)platform::renameReplacing(asidePath(staging, i, k), dir / move.olds[k]);
    }
    (void)platform::syncFolder(dir);
}

// Only files are removed; fs::remove then fails quietly if anything else is left, and that error
// is ignored.
void removeFolderAndFiles(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        (void)platform::removeFile(it->path());
    fs::remove(folder, error);
}

}  // namespace

bool StagedTables::isStagingName(std::string_view name) {
    return name.size() > kStagingPrefix.size() && name.substr(0, kStagingPrefix.size()) == kStagingPrefix &&
           platform::isProcessAndCounter(name.substr(kStagingPrefix.size()));
}

// The counter is shared by every instance in the process. A name that already exists moves on to
// the next number, and after 101 tries, or on any real error, the constructor throws.
StagedTables::StagedTables(ExchangeFolder& folder) : m_folder(folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        m_dir = folder.path() / (std::string(kStagingPrefix) + std::to_string(platform::processId()) +
                                 "-" + std::to_string(counter++));
        std::error_code error;
        if (fs::create_directory(m_dir, error)) break;
        if (error || attempt == 100)
            throw platform::RunError("No se pueden escribir tablas en la carpeta de intercambio " +
                           platform::pathText(folder.path()) + ": " +
                           (error ? platform::errorText(error) : std::string("ya existe")) +
                           "." + std::string(kNothingChanged));
    }
    m_cleanup.emplace(m_dir, true);
    platform::markHidden(m_dir);
}

StagedTables::~StagedTables() {
    // An export that never committed removes its staging folder and all the new tables in it.
    if (!m_committed) removeFolderAndFiles(m_dir);
}

void StagedTables::commit(const std::vector<std::string>& removed) {
    std::vector<Move> moves;
    std::error_code error;
    for (fs::directory_iterator it(m_dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = platform::fileNameOf(it->path());
        // Skips the journal and the aside names; every other file is a new table.
        if (name.front() == '.' || name.front() == '~') continue;
        moves.push_back({name, true, {}});
        // Each new table is synced before the journal is written, so its content is on disk before
        // any rename.
        dbf::ByteFile::openExisting(it->path()).sync();
    }
    if (error) throw failure("No se puede leer la carpeta ", m_dir, platform::errorText(error));
    // A removed table gets a move of its own unless a new table of the same name, ignoring case,
    // already replaces it.
    for (const auto& name : removed) {
        const bool arriving = std::any_of(moves.begin(), moves.end(),
                                          [&](const Move& m) { return platform::equalIgnoringCase(m.name, name); });
        if (!arriving) moves.push_back({name, false, {}});
    }
    for (auto& move : moves)
        for (const auto& variant : m_folder.variants(move.name))
            move.olds.push_back(platform::fileNameOf(variant));
    // A removal with nothing on disk to remove is dropped.
    std::erase_if(moves, [](const Move& m) { return !m.hasNew && m.olds.empty(); });

    // Only tables go: a folder or a link that bears a table's name stays where it is.
    std::vector<std::string> replaced;
    for (const auto& move : moves) replaced.push_back(move.name);
    if (const auto problem = nonFileWhereTableGoes(m_folder, replaced); !problem.empty())
        throw platform::RunError(problem);
    // Every file that goes is held, so that nobody else has it open while it is replaced.
    std::vector<dbf::ByteFile> held;
    // Every old file is opened unshared and locked exclusively; a file in use throws before
    // anything has been renamed.
    for (const auto& move : moves) {
        for (const auto& old : move.olds) {
            const fs::path path = m_folder.path() / old;
            std::optional<dbf::ByteFile> opened;
            try {
                opened = dbf::ByteFile::openUnlessInUse(path, platform::Sharing::Nobody);
            } catch (const platform::RunError& error) {
                throw platform::RunError(error.what() + std::string(".") + std::string(kNothingChanged));
            }
            if (opened) held.push_back(std::move(*opened));
            if (!opened || !held.back().tryLock(dbf::LockKind::Exclusive))
                throw platform::RunError("La tabla " + platform::pathText(path) +
                               " está en uso y no se puede sustituir." + std::string(kNothingChanged));
        }
    }
    (void)platform::syncFolder(m_dir);
    // The journal is on disk before the first rename, so recoverAbandoned can always undo an
    // interrupted run.
    writeJournal(m_dir, moves);
    {
        platform::InterruptionsDeferred deferred;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const Move& move = moves[i];
            platform::Error failed = 0;
            // Old files go aside first, and then the new table takes the name.
            for (std::size_t k = 0; k < move.olds.size() && failed == 0; ++k)
                failed = platform::renameReplacing(m_folder.path() / move.olds[k], asidePath(m_dir, i, k));
            if (failed == 0 && move.hasNew)
                failed = platform::renameReplacing(m_dir / move.name, m_folder.path() / move.name);
            if (failed != 0) {
                // The handles held here are closed before undo renames those files back.
                held.clear();
                undo(m_folder.path(), m_dir, moves);
                (void)platform::removeFile(m_dir / kJournal);
                throw failure("No se puede colocar la tabla ", m_folder.path() / move.name, failed);
            }
        }
        held.clear();
        (void)platform::syncFolder(m_folder.path());
        // From here on the new set stands: without the journal nothing is undone.
        if (const platform::Error failed = platform::removeFile(m_dir / kJournal)) {
            // If the journal cannot be removed, the whole set is taken back now, since a surviving
            // journal would make a later recovery undo it anyway.
            undo(m_folder.path(), m_dir, moves);
            throw failure("No se puede terminar de colocar las tablas en ", m_folder.path(), failed);
        }
        (void)platform::syncFolder(m_dir);
        // Set before the removal so that the destructor does not remove the folder again.
        m_committed = true;
        removeFolderAndFiles(m_dir);
    }
    m_cleanup.reset();
}

bool StagedTables::recoverAbandoned(const fs::path& exchangeDir, const fs::path& staging) {
    bool undone = false;
    // A journal means a run stopped between writing it and removing it, so its moves are undone.
    if (present(staging / kJournal)) {
        const auto text = readSmallFile(staging / kJournal);
        const auto moves = text ? parseJournal(*text) : std::nullopt;
        // A journal that cannot be read leaves everything where it is: only it tells what to undo.
        if (!moves) return false;
        undo(exchangeDir, staging, *moves);
        (void)platform::removeFile(staging / kJournal);
        (void)platform::syncFolder(staging);
        undone = true;
    }
    // Without a journal, either nothing was renamed yet or everything was kept, so the folder only
    // needs removing. An unreadable journal returns earlier and leaves the folder in place.
    removeFolderAndFiles(staging);
    return undone;
}

}  // namespace exchange
