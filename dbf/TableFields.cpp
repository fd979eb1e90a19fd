// Fields of the open table's current row: reading them with the conversions of their values and
// the errors that name table, record and field; the row being appended or edited, and writing it.
#include "dbf/Table.h"

#include "dbf/FieldValue.h"
#include "dbf/Header.h"
#include "dbf/NumberText.h"
#include "dbf/TableImpl.h"
#include "platform/RunError.h"
#include "text/Cp1252.h"

namespace dbf {

// Builds the prefix that every field error starts with, such as "Tabla X, registro 3, campo
// NOMBRE: ". Field names are stored in CP1252 and are converted so that the whole message is
// UTF-8.
std::string Table::Impl::where(const Field& field, std::size_t recordNumber) const {
    return "Tabla " + name() + ", registro " + std::to_string(recordNumber) +
           ", campo " + text::utf8FromCp1252(field.name) + ": ";
}

// Returns the value when the read found no problem and otherwise throws. `recordNumber` and `raw`
// are passed in so that a Reader, whose row is not the table's current one, can name its own
// record.
template <typename T>
T Table::Impl::checkedAt(int index, Read<T> read, const char* asWhat, std::size_t recordNumber,
                         std::string_view raw) const {
    if (read.problem == Problem::None) return read.value;
    const Field& field = fieldAt(index);
    // A wrong type is reported by the field's one-letter type letter. Any other problem quotes the
    // stored bytes instead.
    if (read.problem == Problem::WrongType)
        throw platform::RunError(where(field, recordNumber) + "un campo de tipo " + std::string(1, field.type) +
                       " no se puede leer como " + asWhat + ".");
    // The offending value is rendered as text only on this failure path, so successful reads never
    // pay for it.
    const std::string shown = readText(field, storage, raw);
    throw platform::RunError(where(field, recordNumber) + "el valor " + inQuotes(shown) + " " +
                   problemText(read.problem) + ".");
}

// Works like checkedAt, but for writes into the current row. where(field) then names the current
// record number.
void Table::Impl::checkWrite(int index, Problem problem, const std::string& shownUtf8, const char* what) {
    if (problem == Problem::None) return;
    const Field& field = fieldAt(index);
    if (problem == Problem::WrongType)
        throw platform::RunError(where(field) + "un campo de tipo " + std::string(1, field.type) +
                       " no admite " + what + ".");
    std::string detail = problemText(problem);
    // For a width problem the limit is added: in a 10-wide field, for example, the message ends
    // "(10).".
    if (problem == Problem::TooWide) detail += " (" + std::to_string(field.width) + ")";
    throw platform::RunError(where(field) + "el valor «" + shownUtf8 + "» " + detail + ".");
}

// Returns where the field's bytes start inside `row`. The +1 skips the deletion-mark byte that
// begins each record, the same offset that raw() uses. fieldAt runs first, so a bad index fails
// before the state check. Browse is refused because `row` holds a record only after append() or
// edit().
char* Table::Impl::slotFor(int index) {
    const Field& field = fieldAt(index);
    if (state == State::Browse)
        throw platform::RunError("Tabla " + name() + ", campo " + text::utf8FromCp1252(field.name) +
                       ": no se puede escribir sin añadir o modificar una fila.");
    return row.data() + 1 + field.offset;
}

void Table::Impl::blankRow() {
    // Byte 0 becomes kLiveRecord, so the new row is live. Every field is then overwritten with its
    // own blank form.
    row.assign(store.recordLength(), kLiveRecord);
    for (const auto& field : fieldList()) writeBlank(field, row.data() + 1 + field.offset);
}

void Table::append() {
    Impl& t = impl();
    // Any pending append or edit is stored before `row` is reused for the new record.
    t.post();
    t.store.startWriting();
    t.blankRow();
    t.state = Impl::State::Append;
}

void Table::edit() {
    Impl& t = impl();
    // A second edit() while editing keeps the unposted changes instead of reloading the stored
    // record.
    if (t.state == Impl::State::Edit) return;
    t.post();
    // The check runs after post() and against rows(), which classifies the whole table. A cursor
    // at or past the end means there is no current row.
    if (t.cursor >= t.rows().size())
        throw platform::RunError("No se puede modificar la tabla " + t.name() + ": no hay fila actual.");
    t.store.startWriting();
    // rowRecord remembers which record `row` is a copy of. Changes stay in this copy until post().
    t.rowRecord = t.rows()[t.cursor];
    t.row.assign(t.store.record(t.rowRecord), t.store.recordLength());
    t.state = Impl::State::Edit;
}

void Table::post() { impl().post(); }

std::string Table::text(int field) const {
    const Impl& t = impl();
    const auto raw = t.currentRaw(field);
    // With no current row the field reads as an empty string.
    return raw ? readText(t.fieldAt(field), t.storage, *raw) : std::string();
}

std::string_view Table::textView(int field, std::string& scratch) const {
    const Impl& t = impl();
    const auto raw = t.currentRaw(field);
    if (!raw) return {};
    const Field& f = t.fieldAt(field);
    // The view points into the record when the text can be used in place. Otherwise the converted
    // text goes into `scratch`, and the view lives only as long as `scratch` does.
    if (const auto inPlace = textInPlace(f, t.storage, *raw)) return *inPlace;
    scratch = readText(f, t.storage, *raw);
    return scratch;
}

std::int32_t Table::integer(int field) const {
    const Impl& t = impl();
    const auto raw = t.currentRaw(field);
    // With no current row, integer() gives 0, logical() false and number() 0. A value that fails
    // to convert throws an error naming the field and the current record.
    if (!raw) return 0;
    return t.checked(field, readInteger(t.fieldAt(field), t.storage, *raw), "número entero");
}

bool Table::logical(int field) const {
    const Impl& t = impl();
    const auto raw = t.currentRaw(field);
    if (!raw) return false;
    return t.checked(field, readLogical(t.fieldAt(field), t.storage, *raw), "valor lógico");
}

double Table::number(int field) const {
    const Impl& t = impl();
    const auto raw = t.currentRaw(field);
    if (!raw) return 0;
    return t.checked(field, readNumber(t.fieldAt(field), t.storage, *raw), "número");
}

Table::Reader Table::reader() const { return reader(0, impl().store.records()); }

// `end` is clamped to the record count. A `first` at or past the clamped end makes next() return
// false at once.
Table::Reader Table::reader(std::size_t first, std::size_t end) const {
    const Impl& t = impl();
    return Reader(t, first, std::min(end, t.store.records()));
}

Table::Reader::Reader(const Impl& table, std::size_t first, std::size_t end)
    : m_table(&table), m_next(first), m_end(end), m_window(std::make_unique<RecordWindow>()) {}
Table::Reader::Reader(Reader&&) noexcept = default;
Table::Reader& Table::Reader::operator=(Reader&&) noexcept = default;
Table::Reader::~Reader() = default;

const char* Table::Reader::rowOf(std::size_t record) {
    const RecordStore& store = m_table->store;
    // Rows appended and not yet stored are only in memory.
    if (record >= store.storedRecords()) return store.record(record);
    // Stored records are read through the window. The window is limited to min(m_end,
    // storedRecords) so that it never reaches past the reader's range or past what is stored.
    return m_window->record(store, record, std::min(m_end, store.storedRecords()));
}

bool Table::Reader::next() {
    // Deleted records are skipped. With records 0 to 2 where record 1 is deleted, for example, the
    // calls yield 0, then 2, then false. At the end m_row becomes null, and from then on every
    // field reads blank.
    while (m_next < m_end) {
        const std::size_t record = m_next++;
        const char* row = rowOf(record);
        if (row[0] != kDeletedRecord) {
            m_record = record;
            m_row = row;
            return true;
        }
    }
    m_row = nullptr;
    return false;
}

std::string_view Table::Reader::raw(int field) const {
    // fieldAt runs before the null check, so a bad index throws even after the walk has ended.
    const Field& f = m_table->fieldAt(field);
    if (m_row == nullptr) return {};
    return Impl::raw(m_row, f);
}

std::string Table::Reader::text(int field) const {
    const std::string_view bytes = raw(field);
    return m_row ? readText(m_table->fieldAt(field), m_table->storage, bytes) : std::string();
}

std::string_view Table::Reader::textView(int field, std::string& scratch) const {
    const std::string_view bytes = raw(field);
    if (!m_row) return {};
    const Field& f = m_table->fieldAt(field);
    if (const auto inPlace = textInPlace(f, m_table->storage, bytes)) return *inPlace;
    scratch = readText(f, m_table->storage, bytes);
    return scratch;
}

std::int32_t Table::Reader::integer(int field) const {
    const std::string_view bytes = raw(field);
    if (!m_row) return 0;
    return m_table->checkedAt(field, readInteger(m_table->fieldAt(field), m_table->storage, bytes), "número entero",
                              m_record + 1, bytes);
}

std::string Table::text(std::string_view field) const { return text(fieldIndex(field)); }
std::int32_t Table::integer(std::string_view field) const { return integer(fieldIndex(field)); }
bool Table::logical(std::string_view field) const { return logical(fieldIndex(field)); }
double Table::number(std::string_view field) const { return number(fieldIndex(field)); }

// The value is shown only in the message of a write that fails, so it is made only then.
void Table::setText(int field, std::string_view value) {
    Impl& t = impl();
    char* slot = t.slotFor(field);
    // The value is written straight into the row's slot. Any problem other than None makes
    // checkWrite throw.
    const Problem problem = writeText(t.fieldAt(field), t.storage, value, slot);
    if (problem != Problem::None) t.checkWrite(field, problem, text::utf8FromCp1252(value), "ese texto");
}

void Table::setInteger(int field, std::int32_t value) {
    Impl& t = impl();
    char* slot = t.slotFor(field);
    const Problem problem = writeInteger(t.fieldAt(field), t.storage, value, slot);
    if (problem != Problem::None) t.checkWrite(field, problem, std::to_string(value), "un número entero");
}

void Table::setLogical(int field, bool value) {
    Impl& t = impl();
    char* slot = t.slotFor(field);
    const Problem problem = writeLogical(t.fieldAt(field), t.storage, value, slot);
    // A logical value is shown as True or False in the message.
    if (problem != Problem::None) t.checkWrite(field, problem, value ? "True" : "False", "un valor lógico");
}

void Table::setFloat(int field, double value) {
    Impl& t = impl();
    char* slot = t.slotFor(field);
    const Problem problem = writeFloat(t.fieldAt(field), t.storage, value, slot);
    // The double is shown in the shortest text that shortestText gives for it.
    if (problem != Problem::None) t.checkWrite(field, problem, shortestText(value), "un número");
}

// indexOf matches names ignoring case and throws, naming the table, when no field matches.
void Table::setText(std::string_view field, std::string_view value) { setText(impl().indexOf(field), value); }
void Table::setInteger(std::string_view field, std::int32_t value) { setInteger(impl().indexOf(field), value); }
void Table::setLogical(std::string_view field, bool value) { setLogical(impl().indexOf(field), value); }
void Table::setFloat(std::string_view field, double value) { setFloat(impl().indexOf(field), value); }

}  // namespace dbf
