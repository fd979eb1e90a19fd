// What an open table holds: the record store, the rows a walk visits, the filter and the row
// being appended or edited. Private to dbf/: Table.cpp walks, locates and filters; TableFields.cpp
// reads and writes fields and starts the rows being appended or edited.
#pragma once

#include "dbf/FieldValue.h"
#include "dbf/FilterText.h"
#include "dbf/Header.h"
#include "dbf/RecordStore.h"
#include "dbf/Table.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "text/Cp1252.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dbf {

inline std::string inQuotes(std::string_view cp1252) { return "«" + text::utf8FromCp1252(cp1252) + "»"; }

// The record numbers a walk visits, ascending. Mostly every record is live, and the list is then
// only a count, so that a table being filled takes no memory per row.
class RowNumbers {
public:
    RowNumbers() = default;
    explicit RowNumbers(std::vector<std::uint32_t> list) : m_all(false), m_list(std::move(list)) {}

    std::size_t size() const { return m_all ? m_count : m_list.size(); }
    std::uint32_t operator[](std::size_t i) const {
        return m_all ? static_cast<std::uint32_t>(i) : m_list[i];
    }
    void push_back(std::uint32_t record) {
        if (m_all && record == m_count) {
            ++m_count;
            return;
        }
        spellOut();
        m_list.push_back(record);
    }
    // Drops the numbers from `record` on.
    void dropFrom(std::uint32_t record) {
        if (m_all) m_count = std::min<std::size_t>(m_count, record);
        else m_list.erase(std::lower_bound(m_list.begin(), m_list.end(), record), m_list.end());
    }
    // The position of the first number not below `record`.
    std::size_t positionOf(std::size_t record) const {
        if (m_all) return std::min(record, m_count);
        return static_cast<std::size_t>(std::lower_bound(m_list.begin(), m_list.end(), record) -
                                        m_list.begin());
    }

private:
    void spellOut() {
        if (!m_all) return;
        m_list.resize(m_count);
        for (std::size_t i = 0; i < m_count; ++i) m_list[i] = static_cast<std::uint32_t>(i);
        m_all = false;
    }
    bool m_all = true;
    std::size_t m_count = 0;
    std::vector<std::uint32_t> m_list;
};

struct Table::Impl {
    enum class State { Browse, Append, Edit };

    RecordStore store;
    Storage storage;
    std::vector<FieldInfo> infos;
    // Which records are live is learnt as a walk reaches them, so that a table walked once from
    // its first row is read once; whatever needs every row (counting, searching, filtering,
    // writing) learns it for the whole table first, through rows() or liveRows().
    mutable RowNumbers live;             // records not marked deleted, of those classified
    mutable std::size_t classified = 0;  // records whose deletion mark has been looked at
    std::optional<RowNumbers> filtered;  // live records the filter lets through
    std::optional<FilterText> filter;
    std::unordered_map<int, std::unordered_map<std::string, std::vector<std::uint32_t>>> byText;
    std::size_t cursor = 0;  // position in the rows visited (filtered or live)
    State state = State::Browse;
    std::string row;         // the record being appended or edited
    std::uint32_t rowRecord = 0;
    bool open = true;

    explicit Impl(ByteFile file);

    std::string name() const { return store.name(); }
    const std::vector<Field>& fieldList() const { return store.header().fields; }
    void classifyThrough(std::size_t records) const {
        const std::size_t end = std::min(records, store.records());
        for (; classified < end; ++classified)
            if (!store.deleted(classified)) live.push_back(static_cast<std::uint32_t>(classified));
    }
    const RowNumbers& liveRows() const {
        classifyThrough(store.records());
        return live;
    }
    const RowNumbers& rows() const { return filtered ? *filtered : liveRows(); }
    // Whether the rows visited hold one at `position`, classifying records only as far as that
    // takes: the walk's step. The rows so far, without classifying more, are visitedSoFar().
    bool hasRow(std::size_t position) const {
        if (filtered) return position < filtered->size();
        while (live.size() <= position && classified < store.records()) classifyThrough(classified + 1);
        return position < live.size();
    }
    const RowNumbers& visitedSoFar() const { return filtered ? *filtered : live; }

    // Read for every field of every row: the error is built out of line, so that this stays small.
    const Field& fieldAt(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= fieldList().size()) noSuchField(index);
        return fieldList()[static_cast<std::size_t>(index)];
    }
    [[noreturn]] void noSuchField(int index) const;

    int indexOf(std::string_view fieldName) const {
        for (std::size_t i = 0; i < fieldList().size(); ++i)
            if (platform::equalIgnoringCase(fieldList()[i].name, fieldName)) return static_cast<int>(i);
        throw platform::RunError("La tabla " + name() + " no tiene el campo " +
                       text::utf8FromCp1252(fieldName) + ".");
    }

    static std::string_view raw(const char* record, const Field& field) {
        return {record + 1 + field.offset, static_cast<std::size_t>(field.width)};
    }

    // The walk, the filter and storing (Table.cpp).
    std::size_t currentRecordNumber() const;
    bool passesFilter(std::uint32_t record) const;
    void forgetUnstored();
    void postAppend();
    void post();
    void storeAppended();
    const std::vector<std::uint32_t>& recordsWithText(int index, const std::string& value);
    void positionOn(std::size_t record);

    const char* currentRecord() const {
        if (state != State::Browse) return row.data();
        return hasRow(cursor) ? store.record(visitedSoFar()[cursor]) : nullptr;
    }

    // Nothing when there is no current row: the field then reads blank.
    std::optional<std::string_view> currentRaw(int index) const {
        const Field& field = fieldAt(index);
        const char* record = currentRecord();
        if (record == nullptr) return std::nullopt;
        return raw(record, field);
    }

    // Errors naming the field, and the row being appended or edited (TableFields.cpp).
    std::string where(const Field& field) const { return where(field, currentRecordNumber()); }
    std::string where(const Field& field, std::size_t recordNumber) const;
    template <typename T>
    T checked(int index, Read<T> read, const char* asWhat) const {
        if (read.problem == Problem::None) return read.value;
        return checkedAt(index, read, asWhat, currentRecordNumber(), *currentRaw(index));
    }
    // The same for the record numbered `recordNumber` (from 1), whose field holds `raw`.
    template <typename T>
    T checkedAt(int index, Read<T> read, const char* asWhat, std::size_t recordNumber, std::string_view raw) const;
    void checkWrite(int index, Problem problem, const std::string& shownUtf8, const char* what);
    char* slotFor(int index);
    void blankRow();
};

}  // namespace dbf
