// Keeping the exchange folder's table set before it is replaced, listing the kept sets, and
// putting one back through the same all-or-nothing transaction as an export.
#include "exchange/TableHistory.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"

#include <algorithm>
#include <optional>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// The facts that a kept entry stores are keyed by these strings, and listed() reads them back by
// the same keys. Renaming one hides that value in entries already kept.
constexpr std::string_view kWrittenAt = "escritas";
constexpr std::string_view kReplacedAt = "sustituidas";
constexpr std::string_view kDocument = "documento";
// Row counts are stored one fact per table under this prefix, e.g. "filas.PROFT".
constexpr std::string_view kRowsPrefix = "filas.";

std::string dbfName(std::string_view table) { return std::string(table) + ".DBF"; }

// symlink_status does not follow links, so a link to a table counts as no file. When the status
// cannot be read, the result is false.
bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// The set's files as the folder holds them: every variant in letter case, regular files only
// (whatever else bears such a name is no table of a set).
std::vector<fs::path> setFilesIn(const ExchangeFolder& folder) {
    // Every letter-case variant of each name is taken. A folder holding both "PROFT.DBF" and
    // "proft.dbf" therefore gives two files.
    std::vector<fs::path> files;
    for (const auto& name : TableHistory::setFileNames())
        for (const auto& variant : folder.variants(name))
            if (isRegularFile(variant)) files.push_back(variant);
    return files;
}

// The newest date of the set's tables: when the export that wrote them finished.
std::string writtenAt(const std::vector<fs::path>& files) {
    // Files whose date cannot be read are skipped. When no date can be read, the text is empty,
    // which title() shows as an unknown date.
    std::optional<fs::file_time_type> newest;
    fs::path newestFile;
    for (const auto& file : files) {
        std::error_code error;
        const auto time = fs::last_write_time(file, error);
        if (!error && (!newest || *newest < time)) {
            newest = time;
            newestFile = file;
        }
    }
    return newest ? shownFileDate(newestFile) : std::string();
}

std::optional<std::int64_t> rowsOf(const fs::path& dir, const std::string& fileName) {
    try {
        return dbf::Table::storedRecords(dir, fileName);
    } catch (const platform::RunError&) {
        return std::nullopt;  // a damaged table is kept all the same, without its count
    }
}

// `number` is the entry's 1-based place in the listing. A missing fact reads as an empty string.
KeptTableSet listed(const KeptEntry& entry, std::size_t number) {
    KeptTableSet set;
    set.number = number;
    const auto fact = [&](std::string_view key) {
        const auto found = entry.facts.find(std::string(key));
        return found == entry.facts.end() ? std::string() : found->second;
    };
    set.writtenAt = fact(kWrittenAt);
    set.replacedAt = fact(kReplacedAt);
    set.document = fact(kDocument);
    for (const auto table : exchangeTablesInCreationOrder()) {
        const std::string rows = fact(std::string(kRowsPrefix) + std::string(table));
        // Only plain digit strings shorter than 12 characters are counted, so std::stoll can
        // neither throw nor overflow. "40" gives 40, while "", "-3" or "4x" leave that table out
        // of rows.
        if (!rows.empty() && rows.find_first_not_of("0123456789") == std::string::npos && rows.size() < 12)
            set.rows.emplace_back(std::string(table), std::stoll(rows));
    }
    set.changes = entry.text;
    set.bytes = entry.bytes;
    return set;
}

// Membership is tested ignoring letter case, so a kept "proft.dbf" counts as naming "PROFT.DBF".
bool named(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return platform::equalIgnoringCase(n, name); });
}

// The wording depends on how many sets are kept: 0 means none saved yet, 1 gives "solo está el 1",
// and 5 gives "del 1 … al 5".
platform::RunError noSuchSet(const fs::path& exchangeDir, std::size_t number, std::size_t count) {
    return platform::RunError(
        "No hay ningún conjunto de tablas " + std::to_string(number) + " en el historial de la carpeta de "
        "intercambio " + platform::pathText(exchangeDir) + ": " +
        (count == 0 ? std::string("no se ha guardado ninguno todavía (se guardan al exportar)")
                    : count == 1 ? std::string("solo está el 1")
                                 : "están del 1 (el más reciente) al " + std::to_string(count)) +
        ". No se ha modificado ninguna tabla.");
}

}  // namespace

std::string KeptTableSet::title() const {
    std::string text = "tablas del " + (writtenAt.empty() ? std::string("(fecha desconocida)") : writtenAt);
    if (!document.empty()) text += ", de " + document;
    return text;
}

std::string KeptTableSet::rowsText() const {
    std::string text;
    // Items are joined with ", " and no separator comes before the first, e.g. "ASIGNOMT 40, PROFT
    // 14".
    for (const auto& [table, count] : rows) text += (text.empty() ? "" : ", ") + table + " " + std::to_string(count);
    return text;
}

TableHistory::TableHistory(const fs::path& exchangeDir)
    : m_store(exchangeDir / platform::pathFromUtf8(kTableHistoryFolder)) {}

// The list is built once: 9 exchange tables × (.DBF, .MDX) gives 18 names, plus JORNADAS.DBF and
// the origin record, 20 in all.
const std::vector<std::string>& TableHistory::setFileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto table : exchangeTablesInCreationOrder()) {
            all.push_back(dbfName(table));
            all.push_back(std::string(table) + ".MDX");
        }
        all.push_back(dbfName(tables::JORNADAS));
        all.push_back(std::string(kOriginRecordFile));
        return all;
    }();
    return names;
}

std::vector<KeptTableSet> TableHistory::sets() const {
    std::vector<KeptTableSet> sets;
    const auto entries = m_store.entries();
    // Numbers follow the order that entries() returns, starting at 1.
    for (std::size_t i = 0; i < entries.size(); ++i) sets.push_back(listed(entries[i], i + 1));
    return sets;
}

TableHistory::Keeping TableHistory::prepare(const ExchangeFolder& folder, const std::string& changes) {
    // An interrupted earlier keep is settled before a new one begins.
    m_store.recoverInterrupted();
    const auto files = setFilesIn(folder);
    // An empty Keeping has no pending entry, so its keep() returns false and nothing is added to
    // the history.
    if (files.empty()) return Keeping();
    auto pending = m_store.begin();
    for (const auto& file : files) pending.copy(file);
    pending.setFact(std::string(kWrittenAt), writtenAt(files));
    pending.setFact(std::string(kReplacedAt), shownNow());
    // When several letter-case variants of the origin record hold "nombre", the last one read
    // wins.
    for (const auto& origin : folder.variants(kOriginRecordFile))
        if (const auto facts = readFacts(origin); facts && facts->count("nombre"))
            pending.setFact(std::string(kDocument), facts->at("nombre"));
    for (const auto table : exchangeTablesInCreationOrder()) {
        const auto variants = folder.variants(dbfName(table));
        // Only the first variant of each .DBF is counted, and only when it is a regular file. A
        // table whose count cannot be read is still kept, just without a "filas." fact.
        if (variants.empty() || !isRegularFile(variants.front())) continue;
        if (const auto rows = rowsOf(folder.path(), platform::fileNameOf(variants.front())))
            pending.setFact(std::string(kRowsPrefix) + std::string(table), std::to_string(*rows));
    }
    pending.setText(changes);
    // The copy is sealed now but joins the history only when keep() is called after the new set is
    // in place.
    pending.seal();
    return Keeping(std::move(pending));
}

// This repeats setFilesIn through platform::filesIgnoringCase on the bare path, because no
// ExchangeFolder (and so no lock) is held here.
std::string TableHistory::currentSetTitle(const fs::path& exchangeDir) {
    KeptTableSet now;
    std::vector<fs::path> files;
    for (const auto& name : setFileNames())
        for (const auto& file : platform::filesIgnoringCase(exchangeDir, name))
            if (isRegularFile(file)) files.push_back(file);
    if (files.empty()) return {};
    now.writtenAt = writtenAt(files);
    for (const auto& origin : platform::filesIgnoringCase(exchangeDir, kOriginRecordFile))
        if (const auto facts = readFacts(origin); facts && facts->count("nombre")) now.document = facts->at("nombre");
    return now.title();
}

RestoredTableSet TableHistory::restore(ExchangeFolder& folder, std::size_t number) {
    m_store.recoverInterrupted();
    const auto entries = m_store.entries();
    // Numbers run from 1 to the entry count; 0 or a number too large throws before anything is
    // copied.
    if (number == 0 || number > entries.size()) throw noSuchSet(folder.path(), number, entries.size());
    const KeptEntry& entry = entries[number - 1];
    RestoredTableSet restored{listed(entry, number), false};

    const auto& newSet = folder.newSetFolder();
    // The kept files are copied into the folder's new-set folder first. A read failure throws
    // while the exchange folder is still untouched.
    for (const auto& name : entry.files)
        if (const platform::Error error =
                copyFileKeepingDate(entry.file(name), newSet / platform::pathFromUtf8(name)))
            throw platform::RunError("No se puede leer " + platform::pathText(entry.file(name)) +
                                     " del historial: " + platform::errorText(error) +
                                     ". No se ha modificado ninguna tabla.");
    std::vector<std::string> removed;
    // Every set file that the kept entry lacks is removed on commit. If the kept set had no
    // JORNADAS.DBF, for example, the current JORNADAS.DBF goes.
    for (const auto& name : setFileNames())
        if (!named(entry.files, name)) removed.push_back(name);

    // The current set is copied before putNewSetInPlace replaces it. keep() comes only after the
    // replacement succeeded, so a failed replacement never adds an entry for the set still in
    // place.
    auto keeping = prepare(folder, "Sustituidas al restaurar el conjunto " + std::to_string(number) + " (" +
                                       restored.restored.title() + ") el " + shownNow() + ".");
    folder.putNewSetInPlace(removed);
    restored.replacedKept = keeping.keep();
    folder.relist();
    return restored;
}

}  // namespace exchange
