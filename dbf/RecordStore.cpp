// Loading a table file and storing rows into it without ever leaving a broken table behind.
#include "dbf/RecordStore.h"

#include "platform/RunError.h"

#include <algorithm>
#include <limits>

namespace dbf {
namespace {

constexpr std::size_t kStoreBytes = 4 * 1024 * 1024;
constexpr std::size_t kWindowBytes = 1024 * 1024;
constexpr std::size_t kMaxHeaderBytes = 65535;

std::string howMany(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

RecordStore::RecordStore(ByteFile file) : m_file(std::move(file)) {
    m_fileEnd = m_file.size();
    // A header is at most 65,535 bytes long (its length is a 16-bit number).
    m_head = m_file.read(0, kMaxHeaderBytes);
    m_header = parseHeader(m_head, m_file.path());
    m_head.resize(static_cast<std::size_t>(m_header.headerLength));
    checkLength(m_fileEnd);
    m_stored = m_total = m_header.declaredRecords;
}

// The count of the header and the records the file holds must agree: after the counted records
// there may be the end marker and nothing else. A table cut short, or one whose count a writer
// did not get to update, would otherwise be read as far as it goes and taken for a whole one.
void RecordStore::checkLength(std::uint64_t fileSize) const {
    const auto headerLength = static_cast<std::uint64_t>(m_header.headerLength);
    const std::string file = "El archivo " + name() + " no es una tabla dBase válida: ";
    if (fileSize < headerLength)
        throw platform::RunError(file + "su cabecera ocupa " + std::to_string(headerLength) +
                       " bytes y el archivo solo tiene " + std::to_string(fileSize) + ".");
    const std::uint64_t data = fileSize - headerLength;
    const std::uint64_t countedBytes = std::uint64_t{m_header.declaredRecords} * recordLength();
    if (data >= countedBytes && data - countedBytes <= 1) return;
    const std::uint64_t whole = data / recordLength();
    const std::uint64_t rest = data % recordLength();
    std::string held = howMany(whole, "registro", "registros");
    if (rest > 1)
        held += " y un registro cortado (" + std::to_string(rest) + " de " +
                std::to_string(recordLength()) + " bytes)";
    throw platform::RunError(file + "su cabecera cuenta " +
                   howMany(m_header.declaredRecords, "registro", "registros") +
                   " y el archivo guarda " + held + ".");
}

const char* RecordStore::record(std::size_t number) const {
    if (number >= m_stored) return m_pending.data() + (number - m_stored) * recordLength();
    return storedRecord(number);
}

const char* RecordStore::storedRecord(std::size_t number) const { return m_window.record(*this, number, m_stored); }

char* RecordWindow::record(const RecordStore& store, std::size_t number, std::size_t end) {
    const std::size_t length = store.recordLength();
    if (number < m_first || number >= m_first + m_count) {
        const std::size_t count = std::min(std::max<std::size_t>(1, kWindowBytes / length), end - number);
        m_count = 0;
        if (m_bytes.size() < count * length) m_bytes.resize(count * length);
        store.readStored(number, count, m_bytes.data());
        m_first = number;
        m_count = count;
    }
    return m_bytes.data() + (number - m_first) * length;
}

void RecordWindow::release() {
    m_bytes = std::vector<char>();
    m_count = 0;
}

void RecordStore::readStored(std::size_t first, std::size_t count, char* into) const {
    if (m_file.readAt(start(first), into, count * recordLength()) != count * recordLength())
        throw platform::RunError("No se puede leer el registro " + std::to_string(first + 1) +
                       " de la tabla " + name() + ": el archivo ha cambiado mientras se usaba.");
}

void RecordStore::startWriting() {
    if (m_writing) return;
    if (m_header.productionIndex)
        throw platform::RunError("La tabla " + name() + " tiene un índice (.MDX) que este programa no "
                       "actualiza; no se puede modificar.");
    if (!m_file.writable())
        throw platform::RunError("No se puede modificar la tabla " + name() +
                       ": el archivo es de solo lectura.");
    if (!m_file.tryLock(LockKind::Exclusive))
        throw platform::RunError("La tabla " + name() + " está en uso y no se puede modificar.");
    m_writing = true;
}

void RecordStore::append(std::string_view row) {
    if (m_total == std::numeric_limits<std::uint32_t>::max() ||
        start(m_total + 1) + 1 > m_file.largestSize(kMaxTableBytes))
        throw platform::RunError("La tabla " + name() + " no admite más de " +
                       howMany(m_total, "fila", "filas") + ": con una más pasaría de 2 GiB, el "
                       "tamaño máximo de una tabla que leen los programas dBase.");
    m_pending += row;
    ++m_total;
    if (m_pending.size() >= kStoreBytes) store();
}

void RecordStore::checkRoomFor(std::uint64_t rows) const {
    const std::uint64_t total = m_total + rows;
    const std::uint64_t bytes = start(0) + total * std::uint64_t{recordLength()} + 1;  // the end marker
    if (total <= std::numeric_limits<std::uint32_t>::max() && bytes <= m_file.largestSize(kMaxTableBytes)) return;
    throw platform::RunError("La tabla " + name() + " tendría " + howMany(total, "fila", "filas") + " (" +
                             std::to_string(bytes) + " bytes): pasaría de 2 GiB, el tamaño máximo de una "
                             "tabla que leen los programas dBase.");
}

void RecordStore::replace(std::size_t number, std::string_view row) {
    char* inMemory = nullptr;
    if (number >= m_stored) {
        inMemory = m_pending.data() + (number - m_stored) * recordLength();
    } else {
        inMemory = m_window.record(*this, number, m_stored);
    }
    const std::string before(inMemory, recordLength());
    std::copy(row.begin(), row.end(), inMemory);
    if (number >= m_stored) return;
    try {
        m_file.write(start(number), row);
    } catch (const platform::RunError&) {
        // Put the old record back; when even that fails, memory takes what the file now holds.
        // The first error is the one to tell.
        std::copy(before.begin(), before.end(), inMemory);
        try {
            m_file.write(start(number), before);
        } catch (const platform::RunError&) {
            try {
                const std::string onDisk = m_file.read(start(number), recordLength());
                if (onDisk.size() == recordLength()) std::copy(onDisk.begin(), onDisk.end(), inMemory);
            } catch (const platform::RunError&) {
            }
        }
        throw;
    }
}

// The count goes from its highest byte down: a write that stops half-way leaves a count no
// smaller than before, and readers take no more records than the file holds.
void RecordStore::writeRecordCount(std::uint32_t count) {
    for (int i = 3; i >= 0; --i)
        m_file.write(4 + static_cast<std::uint64_t>(i),
                     std::string(1, static_cast<char>((count >> (8 * i)) & 0xFF)));
}

void RecordStore::store() {
    if (m_total == m_stored) return;
    const std::uint64_t dataEnd = start(m_stored);
    const std::uint64_t newEnd = start(m_total);
    try {
        m_file.write(dataEnd, m_pending);
        m_file.write(newEnd, std::string(1, kEndOfFile));
        m_file.write(1, dateBytes(today()));
        writeRecordCount(static_cast<std::uint32_t>(m_total));
        if (m_fileEnd > newEnd + 1) m_file.truncate(newEnd + 1);
    } catch (const platform::RunError&) {
        rollBack(dataEnd);
        throw;
    }
    m_stored = m_total;
    m_fileEnd = newEnd + 1;
    m_pending.clear();
    m_pending.shrink_to_fit();
    noteStoredHeader();
}

// The header in memory follows the file's, for a later roll-back.
void RecordStore::noteStoredHeader() {
    m_head.replace(1, 3, dateBytes(today()));
    for (std::size_t i = 0; i < 4; ++i) m_head[4 + i] = static_cast<char>((m_stored >> (8 * i)) & 0xFF);
}

// Back to the rows stored before: the file is cut there and gets its end marker and count
// again. Both are best effort, since readers need neither to find those rows.
void RecordStore::rollBack(std::uint64_t dataEnd) {
    try { m_file.truncate(dataEnd); } catch (const platform::RunError&) {}
    try { m_file.write(dataEnd, std::string(1, kEndOfFile)); } catch (const platform::RunError&) {}
    try { m_file.write(1, std::string_view(m_head).substr(1, 7)); } catch (const platform::RunError&) {}
    m_fileEnd = dataEnd + 1;
    m_pending.clear();
    m_total = m_stored;
}

void RecordStore::close() {
    m_file.close();
    m_pending = std::string();
    m_window.release();
}

}  // namespace dbf
