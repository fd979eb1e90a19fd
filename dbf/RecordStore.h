// The table file as the engine holds it: its header, a window of its records read from the file
// as they are visited, and the rows appended but not yet stored. Appended rows go to the disk in
// batches and are not kept, so neither reading nor writing a table takes more memory however
// large it grows. Whatever happens, the file on disk stays a valid table: appended rows go in
// first, then the end marker, then the new record count, and a failed write cuts the file back
// to the rows stored before.
#pragma once

#include "dbf/ByteFile.h"
#include "dbf/Header.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

// What dBase readers accept: a table file may not pass 2 GiB.
inline constexpr std::uint64_t kMaxTableBytes = 0x7FFFFFFF;

class RecordStore;

// Stored records read from the file a megabyte at a time, for a walk: the store keeps one, and a
// reader of the table one of its own, so that readers may walk on several threads at once. Its
// memory serves every window: a table of millions of rows is walked without a new megabyte for
// each.
class RecordWindow {
public:
    // Stored record `number` of `store`. When the window does not hold it, the window is read
    // from it on, as far as the record `end` or a megabyte's worth. Valid until the next call.
    char* record(const RecordStore& store, std::size_t number, std::size_t end);
    void release();

private:
    std::vector<char> m_bytes;  // room for the largest window read so far
    std::size_t m_first = 0;
    std::size_t m_count = 0;    // records in the window now
};

class RecordStore {
public:
    // Reads and checks the header: one whose record count disagrees with the length of the file
    // is a platform::RunError naming the file and both counts.
    explicit RecordStore(ByteFile file);

    const Header& header() const { return m_header; }
    const std::filesystem::path& path() const { return m_file.path(); }
    std::string name() const { return platform::pathText(m_file.path()); }
    std::size_t recordLength() const { return static_cast<std::size_t>(m_header.recordLength); }

    // Every record: those of the file (deleted ones included) and those appended since. The
    // pointer lasts until the next call.
    std::size_t records() const { return m_total; }
    const char* record(std::size_t number) const;
    bool deleted(std::size_t number) const { return record(number)[0] == kDeletedRecord; }

    // The records of the file (appended ones not yet stored left out).
    std::size_t storedRecords() const { return m_stored; }
    // Reads `count` stored records from `first` into `into`, which has room for them: for a
    // reader with a window of its own. Several threads may read at once. Throws as record() does
    // when the file no longer holds them.
    void readStored(std::size_t first, std::size_t count, char* into) const;

    // Takes the exclusive lock writing needs; throws when the table cannot be written.
    void startWriting();
    // A new record at the end. When the unstored rows pass a few megabytes they are stored. A
    // row that would take the file past kMaxTableBytes is refused.
    void append(std::string_view row);
    // Throws when `rows` more records would take the file past kMaxTableBytes.
    void checkRoomFor(std::uint64_t rows) const;
    void replace(std::size_t number, std::string_view row);
    // Stores the appended rows. After a failure records() is back to the rows stored before.
    void store();
    void close();

private:
    std::uint64_t start(std::size_t number) const {
        return static_cast<std::uint64_t>(m_header.headerLength) + number * std::uint64_t{recordLength()};
    }
    void checkLength(std::uint64_t fileSize) const;
    const char* storedRecord(std::size_t number) const;
    void writeRecordCount(std::uint32_t count);
    void rollBack(std::uint64_t dataEnd);
    void noteStoredHeader();

    ByteFile m_file;
    Header m_header;
    std::string m_head;         // the header's bytes as the file now holds them
    std::string m_pending;      // appended rows not yet stored
    std::size_t m_stored = 0;   // records in the file
    std::size_t m_total = 0;    // records stored and pending
    std::uint64_t m_fileEnd = 0;
    bool m_writing = false;
    // Stored records, read from the file a window at a time.
    mutable RecordWindow m_window;
};

}  // namespace dbf
