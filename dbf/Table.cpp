// The open table: opening and closing, the cursor over the live rows of the file image, the
// filter and the search. Fields of the current row are read and written in TableFields.cpp.
#include "dbf/Table.h"

#include "dbf/ByteFile.h"
#include "dbf/FieldValue.h"
#include "dbf/FilterText.h"
#include "dbf/Header.h"
#include "dbf/RecordStore.h"
#include "dbf/TableImpl.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <algorithm>
#include <optional>

namespace dbf {

Table::Impl::Impl(ByteFile file) : store(std::move(file)) {
    const Header& header = store.header();
    storage = {header.binary, header.codePage};
    for (const auto& f : header.fields) infos.push_back({f.name, f.type, f.width, f.decimals});
}

void Table::Impl::noSuchField(int index) const {
    throw platform::RunError("La tabla " + name() + " no tiene el campo número " + std::to_string(index) + ".");
}

std::size_t Table::Impl::currentRecordNumber() const {
    if (state == State::Append) return store.records() + 1;
    if (state == State::Edit) return rowRecord + 1;
    return hasRow(cursor) ? visitedSoFar()[cursor] + 1 : 0;
}

bool Table::Impl::passesFilter(std::uint32_t record) const {
    if (!filter) return true;
    const Field& field = fieldAt(indexOf(filter->field));
    return textEquals(field, storage, raw(store.record(record), field), filter->value);
}

// After a failed store the rows that did not reach the file are gone from memory too.
void Table::Impl::forgetUnstored() {
    // After a failed store records() is back to the stored count. With 100 rows stored and 30
    // pending, the live and filtered lists lose every number from 100 on, classified is held to
    // 100, and a cursor beyond the remaining rows is put at their end.
    const auto stored = static_cast<std::uint32_t>(store.records());
    live.dropFrom(stored);
    classified = std::min<std::size_t>(classified, stored);
    if (filtered) filtered->dropFrom(stored);
    cursor = std::min(cursor, rows().size());
}

void Table::Impl::postAppend() {
    // liveRows() is brought up to date before the append, so the new record's number is pushed
    // after every older one and classified can then count it too.
    liveRows();
    // The new row's number is the count before it: the tenth row of a table of nine is record 9.
    const auto record = static_cast<std::uint32_t>(store.records());
    try {
        store.append(row);
    } catch (const platform::RunError&) {
        forgetUnstored();
        throw;
    }
    live.push_back(record);
    classified = store.records();
    // Without a filter the new row becomes current. With one it becomes current only when it
    // passes; otherwise the cursor stays where it was.
    if (!filtered) {
        cursor = live.size() - 1;
    } else if (passesFilter(record)) {
        filtered->push_back(record);
        cursor = filtered->size() - 1;
    }
}

void Table::Impl::post() {
    if (state == State::Browse) return;
    const State was = state;
    // The state goes back to Browse before the row is written, so a write that throws does not
    // leave the table appending or editing. byText is cleared because the new or changed row can
    // move records between any field's groups.
    state = State::Browse;
    byText.clear();
    if (was == State::Append) postAppend();
    else store.replace(rowRecord, row);
}

void Table::Impl::storeAppended() {
    try {
        store.store();
    } catch (const platform::RunError&) {
        forgetUnstored();
        throw;
    }
}

// For each field index the groups are built once and reused until post() clears byText. They map
// each text read from the field to the live records holding it, in stored order, and cover every
// live row whether or not a filter is on. A value no record holds gets the shared empty list.
const std::vector<std::uint32_t>& Table::Impl::recordsWithText(int index, const std::string& value) {
    auto& groups = byText[index];
    if (groups.empty()) {
        const Field& field = fieldAt(index);
        const RowNumbers& all = liveRows();
        for (std::size_t i = 0; i < all.size(); ++i)
            groups[readText(field, storage, raw(store.record(all[i]), field))].push_back(all[i]);
    }
    static const std::vector<std::uint32_t> none;
    const auto found = groups.find(value);
    return found == groups.end() ? none : found->second;
}

void Table::Impl::positionOn(std::size_t record) {
    cursor = rows().positionOf(record);
}

Table::Table(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Table::Table(Table&&) noexcept = default;

// Like the destructor, the table given up is closed (its pending rows stored) first.
Table& Table::operator=(Table&& other) noexcept {
    // A self-move is left alone, since closing this table first would close the one being kept.
    if (this != &other) {
        closeQuietly();
        m_impl = std::move(other.m_impl);
    }
    return *this;
}

Table::~Table() { closeQuietly(); }

void Table::closeQuietly() noexcept {
    try {
        close();
    } catch (const platform::RunError&) {
        // Callers that care about the rows close() themselves; here nothing can report.
    }
}

namespace {

// The file of dir/tableName, opened and locked as `mode` asks.
ByteFile openTableFile(const std::filesystem::path& dir, std::string_view tableName, OpenMode mode,
                       platform::DiskFaults* faults) {
    std::string fileName(tableName);
    // The extension is added only when the name has no dot at all: "CLIENTES" becomes
    // "CLIENTES.DBF", and "CLIENTES.TMP" stays as it is.
    if (fileName.find('.') == std::string::npos) fileName += ".DBF";
    std::error_code error;
    // The error_code forms make a file system failure count as a missing folder or file rather
    // than throw.
    if (!std::filesystem::is_directory(dir, error))
        throw platform::RunError("No existe la carpeta " + platform::pathText(dir) + ".");
    // The name as given is taken at once; only a name in another letter case needs a listing.
    std::optional<std::filesystem::path> found = dir / platform::pathFromUtf8(fileName);
    if (!std::filesystem::is_regular_file(*found, error)) found = platform::findFileIgnoringCase(dir, fileName);
    if (!found)
        throw platform::RunError("No existe la tabla " + fileName + " en la carpeta " + platform::pathText(dir) + ".");
    // Exclusive mode shares the file with nobody and takes an exclusive lock; shared mode shares
    // it with everyone and takes a shared lock. Failing either is reported as a table in use.
    const bool exclusive = mode == OpenMode::Exclusive;
    auto file = ByteFile::openUnlessInUse(*found, exclusive ? platform::Sharing::Nobody : platform::Sharing::Everyone,
                                          faults);
    if (!file || !file->tryLock(exclusive ? LockKind::Exclusive : LockKind::Shared))
        throw platform::RunError("La tabla " + platform::pathText(*found) + " está en uso y no se puede abrir" +
                       (exclusive ? " en exclusiva." : "."));
    return std::move(*file);
}

}  // namespace

Table Table::open(const std::filesystem::path& dir, std::string_view tableName, OpenMode mode,
                  platform::DiskFaults* faults) {
    return Table(std::make_unique<Impl>(openTableFile(dir, tableName, mode, faults)));
}

std::int64_t Table::storedRecords(const std::filesystem::path& dir, std::string_view tableName) {
    // Building the store checks the header's count against the file's length. With nothing
    // appended, records() is the stored count.
    RecordStore store(openTableFile(dir, tableName, OpenMode::Shared, nullptr));
    const auto records = static_cast<std::int64_t>(store.records());
    store.close();
    return records;
}

void Table::close() {
    // A moved-from or already closed table returns at once, which is what makes a second close()
    // do nothing.
    if (!m_impl || !m_impl->open) return;
    try {
        m_impl->post();
        m_impl->storeAppended();
    } catch (const platform::RunError&) {
        // Even when posting or storing fails, the table is marked closed and its file released
        // before the error goes on, so the destructor does not try again.
        m_impl->open = false;
        m_impl->store.close();
        throw;
    }
    m_impl->open = false;
    m_impl->store.close();
}

bool Table::isOpen() const { return m_impl && m_impl->open; }

const std::filesystem::path& Table::path() const {
    static const std::filesystem::path none;
    return m_impl ? m_impl->store.path() : none;
}

const std::vector<FieldInfo>& Table::fields() const {
    static const std::vector<FieldInfo> none;
    return m_impl ? m_impl->infos : none;
}

int Table::fieldIndex(std::string_view name) const { return impl().indexOf(name); }

Table::Impl& Table::impl() const {
    // A moved-from table and a closed one get different messages; only the second names the file.
    if (!m_impl) throw platform::RunError("La tabla no está abierta.");
    if (!m_impl->open) throw platform::RunError("La tabla " + m_impl->name() + " no está abierta.");
    return *m_impl;
}

void Table::first() {
    Impl& t = impl();
    // Each move posts first, so a row being appended or edited is stored before the cursor
    // changes. On an empty row list cursor 0 is already the end.
    t.post();
    t.cursor = 0;
}

void Table::next() {
    Impl& t = impl();
    t.post();
    if (t.hasRow(t.cursor)) ++t.cursor;
}

bool Table::atEnd() const {
    const Impl& t = impl();
    // A row being appended is never at the end, even on an empty table.
    return t.state != Impl::State::Append && !t.hasRow(t.cursor);
}

std::int64_t Table::rowCount() const { return static_cast<std::int64_t>(impl().liveRows().size()); }
std::int64_t Table::recordCount() const { return static_cast<std::int64_t>(impl().store.records()); }

void Table::checkRoomFor(std::uint64_t rows) const { impl().store.checkRoomFor(rows); }


bool Table::locate(std::string_view fieldList, const std::vector<std::string>& values) {
    Impl& t = impl();
    t.post();
    std::vector<int> indexes;
    for (std::size_t start = 0;;) {
        // The list is split at each ';', so "CODIGO;NOMBRE" gives two indexes. The last piece runs
        // to the end because substr with npos takes the rest.
        const auto end = fieldList.find(';', start);
        indexes.push_back(t.indexOf(fieldList.substr(start, end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (indexes.size() != values.size())
        throw platform::RunError("La búsqueda en la tabla " + t.name() + " nombra " +
                       std::to_string(indexes.size()) + " campos (" +
                       text::utf8FromCp1252(fieldList) + ") y da " +
                       std::to_string(values.size()) + " valores.");
    const auto& rows = t.rows();
    // rows() is the filtered list when a filter is on. The first position where every field
    // matches becomes current, and the cursor is untouched when none does.
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const char* record = t.store.record(rows[position]);
        bool all = true;
        for (std::size_t i = 0; i < indexes.size() && all; ++i) {
            const Field& field = t.fieldAt(indexes[i]);
            all = textEquals(field, t.storage, t.raw(record, field), values[i]);
        }
        if (all) {
            t.cursor = position;
            return true;
        }
    }
    return false;
}

bool Table::locate(std::string_view fieldName, std::int32_t value) {
    Impl& t = impl();
    t.post();
    const Field& field = t.fieldAt(t.indexOf(fieldName));
    const std::string asText = std::to_string(value);
    const auto& rows = t.rows();
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const auto raw = t.raw(t.store.record(rows[position]), field);
        // A character field compares the value's decimal text, so 42 matches only the text "42".
        // Other fields compare their numeric value with the number.
        const bool match = field.type == 'C'
                               ? textEquals(field, t.storage, raw, asText)
                               : numericValue(field, t.storage, raw) == static_cast<double>(value);
        if (match) {
            t.cursor = position;
            return true;
        }
    }
    return false;
}

void Table::setFilter(std::string_view filterText) {
    Impl& t = impl();
    t.post();
    if (filterText.empty()) {
        // Switching the filter off keeps the same record current. Its number is taken while the
        // filter still applies, then looked up among the unfiltered rows; 0 means there was none,
        // so the cursor goes past the end.
        const std::size_t current = t.currentRecordNumber();
        t.filter.reset();
        t.filtered.reset();
        if (current == 0) t.cursor = t.rows().size();
        else t.positionOn(current - 1);
        return;
    }
    auto parsed = parseFilterText(filterText);
    if (!parsed)
        throw platform::RunError("El filtro " + inQuotes(filterText) + " de la tabla " + t.name() +
                       " no tiene la forma CAMPO= 'valor'.");
    const int index = t.indexOf(parsed->field);
    // The filtered rows are copied from the group of records whose field text equals the value, in
    // stored order, and the first of them becomes current.
    t.filtered = RowNumbers(t.recordsWithText(index, parsed->value));
    t.filter = std::move(parsed);
    t.cursor = 0;
}

}  // namespace dbf
