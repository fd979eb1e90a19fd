// Kept copies in numbered folders: writing one whole or not at all, listing, trimming.
#include "exchange/HistoryStore.h"

#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// Pending entries are folders named with this prefix; recoverInterrupted() finds them by it, and
// entryNumbers() never counts them.
constexpr std::string_view kPendingPrefix = ".~dzd-guardando-";
constexpr std::string_view kRecord = "registro.ini";
constexpr std::string_view kText = "cambios.txt";
constexpr std::string_view kFiles = "archivos";
constexpr std::size_t kChunk = 1u << 20;
// Entry folders are named with exactly eight digits, entry 1 as "00000001".
constexpr int kNumberDigits = 8;

bool isEntryName(const std::string& name) {
    return name.size() == kNumberDigits && name.find_first_not_of("0123456789") == std::string::npos;
}

std::string entryName(unsigned long number) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lu", number);
    return text;
}

// Reads the whole file into memory with no size limit; a short read counts as a failure.
std::optional<std::string> readWhole(const fs::path& file) {
    platform::Error error = 0;
    platform::File in = platform::File::openExisting(file, platform::Sharing::Everyone, error);
    std::uint64_t size = 0;
    if (error != 0 || in.size(size) != 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    if (in.read(0, bytes.data(), bytes.size(), done) != 0 || done != bytes.size()) return std::nullopt;
    return bytes;
}

// The bytes are synced to disk before this returns; each step runs only while the previous one
// succeeded.
platform::Error writeNew(const fs::path& file, const std::string& bytes) {
    platform::Error error = 0;
    platform::File out = platform::File::createNew(file, error);
    if (error == 0) error = out.write(0, bytes.data(), bytes.size());
    if (error == 0) error = out.sync();
    return error;
}

platform::RunError notKept(const fs::path& file, const std::string& reason) {
    return platform::RunError("No se puede guardar una copia de " + platform::pathText(file) +
                              " en el historial: " + reason + ". No se ha sustituido nada.");
}

// The map yields its keys in sorted order, so the record's lines are sorted by key; line breaks in
// a value become spaces so that each fact stays on one line, while keys are written unchanged.
std::string recordText(const std::map<std::string, std::string>& facts) {
    std::string text;
    for (const auto& [key, value] : facts) {
        std::string line = value;
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        text += key + "=" + line + "\n";
    }
    return text;
}

// Only regular files are named; their sizes are added to the caller's `bytes`, a size that cannot
// be read adds nothing, and a missing folder gives an empty list.
std::vector<std::string> filesIn(const fs::path& folder, std::uint64_t& bytes) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError)) continue;
        names.push_back(platform::fileNameOf(it->path()));
        const auto size = it->file_size(sizeError);
        if (!sizeError) bytes += size;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Only eight-digit folders holding registro.ini count, so a pending or partial entry never does;
// the numbers are sorted highest first, and front() is the newest entry.
std::vector<unsigned long> entryNumbers(const fs::path& folder) {
    std::vector<unsigned long> numbers;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = platform::fileNameOf(it->path());
        std::error_code kindError;
        if (isEntryName(name) && it->is_directory(kindError) && fs::exists(it->path() / kRecord, kindError))
            numbers.push_back(std::stoul(name));
    }
    std::sort(numbers.rbegin(), numbers.rend());
    return numbers;
}

// Both name lists are sorted, so equal lists mean the same set of names; each pair of files is
// then compared whole, and any file that cannot be read makes them differ.
bool sameFiles(const fs::path& a, const std::vector<std::string>& namesA, const KeptEntry& b) {
    if (namesA != b.files) return false;
    for (const auto& name : namesA) {
        const auto left = readWhole(a / name);
        const auto right = readWhole(b.file(name));
        if (!left || !right || *left != *right) return false;
    }
    return true;
}

void removeTree(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
}

// Empty when localtime fails.
std::string shownTime(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    char text[32] = "";
    if (local != nullptr) std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", local);
    return text;
}

}  // namespace

fs::path KeptEntry::file(const std::string& name) const {
    return folder / kFiles / platform::pathFromUtf8(name);
}

HistoryStore::HistoryStore(fs::path folder) : m_folder(std::move(folder)) {}

// Every call reads the entries afresh from disk; an entry whose record or text cannot be read gets
// empty facts or an empty text instead of being left out.
std::vector<KeptEntry> HistoryStore::entries() const {
    std::vector<KeptEntry> entries;
    for (const unsigned long number : entryNumbers(m_folder)) {
        KeptEntry entry;
        entry.folder = m_folder / entryName(number);
        entry.facts = readFacts(entry.folder / kRecord).value_or(std::map<std::string, std::string>());
        entry.text = readWhole(entry.folder / kText).value_or("");
        entry.files = filesIn(entry.folder / kFiles, entry.bytes);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::uint64_t HistoryStore::bytes() const {
    std::uint64_t total = 0;
    for (const auto& entry : entries()) total += entry.bytes;
    return total;
}

// A name already taken makes create_directory return false with no error, and the next counter
// value is tried, up to 100 times; both folders are registered for removal on interruption until
// seal() clears them.
HistoryStore::Pending HistoryStore::begin() {
    std::error_code error;
    const bool made = fs::create_directories(m_folder, error);
    if (error) throw notKept(m_folder, platform::errorText(error));
    if (made) platform::markHidden(m_folder);
    // Static, so every store in the process draws from one counter, and with the process id in the
    // name two runs never pick the same folder.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = m_folder / (std::string(kPendingPrefix) + std::to_string(platform::processId()) +
                                         "-" + std::to_string(counter++));
        if (fs::create_directory(dir, error) && fs::create_directory(dir / kFiles, error)) {
            Pending pending(m_folder, dir);
            pending.m_cleanup.push_back(std::make_unique<platform::CleanupOnInterrupt>(dir, true));
            pending.m_cleanup.push_back(std::make_unique<platform::CleanupOnInterrupt>(dir / kFiles, true));
            return pending;
        }
        if (error) throw notKept(dir, platform::errorText(error));
    }
    throw notKept(m_folder, "no se puede crear una carpeta nueva");
}

// A pending folder with registro.ini was sealed and is renamed to the next free number, worked out
// again for each folder so that two of them get different numbers; one without it is removed. A
// failed rename leaves the folder for the next call.
void HistoryStore::recoverInterrupted() {
    std::vector<fs::path> pending;
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error))
        if (platform::fileNameOf(it->path()).rfind(kPendingPrefix, 0) == 0) pending.push_back(it->path());
    for (const auto& dir : pending) {
        if (!fs::exists(dir / kRecord, error)) {
            removeTree(dir);
            continue;
        }
        const auto numbers = entryNumbers(m_folder);
        fs::rename(dir, m_folder / entryName(numbers.empty() ? 1 : numbers.front() + 1), error);
    }
}

HistoryStore::Pending::Pending(fs::path storeFolder, fs::path dir)
    : m_storeFolder(std::move(storeFolder)), m_dir(std::move(dir)) {}

// The moved-from entry is marked done, so its destructor leaves the folder alone.
HistoryStore::Pending::Pending(Pending&& other) noexcept
    : m_storeFolder(std::move(other.m_storeFolder)), m_dir(std::move(other.m_dir)), m_facts(std::move(other.m_facts)),
      m_text(std::move(other.m_text)), m_files(std::move(other.m_files)), m_cleanup(std::move(other.m_cleanup)),
      m_sealed(other.m_sealed),
      m_done(other.m_done) {
    other.m_done = true;
}

// Runs only when keep() was never called, and removes the folder with whatever was copied into it.
HistoryStore::Pending::~Pending() {
    if (!m_done) removeTree(m_dir);
}

// The target is registered for removal on interruption before the copy starts, so an interrupted
// copy leaves no partial file.
void HistoryStore::Pending::copy(const fs::path& file) {
    const std::string name = platform::fileNameOf(file);
    const fs::path target = m_dir / kFiles / platform::pathFromUtf8(name);
    m_cleanup.push_back(std::make_unique<platform::CleanupOnInterrupt>(target));
    if (const platform::Error error = copyFileKeepingDate(file, target))
        throw notKept(file, platform::errorText(error));
    m_files.push_back(name);
    // Kept sorted so that sameFiles() can compare it with a KeptEntry's sorted names.
    std::sort(m_files.begin(), m_files.end());
}

void HistoryStore::Pending::setFact(const std::string& key, const std::string& value) { m_facts[key] = value; }

void HistoryStore::Pending::setText(const std::string& text) { m_text = text; }

// A second call, or one after keep(), does nothing; the text file is written only when there is
// text.
void HistoryStore::Pending::seal() {
    if (m_sealed || m_done) return;
    if (!m_text.empty()) {
        m_cleanup.push_back(std::make_unique<platform::CleanupOnInterrupt>(m_dir / kText));
        if (const platform::Error error = writeNew(m_dir / kText, m_text))
            throw notKept(m_dir / kText, platform::errorText(error));
    }
    // The record comes last, whole in one rename: a pending entry that has it is whole, and
    // from then on it outlives an interruption, so that what it keeps is never lost.
    const fs::path record = m_dir / (std::string(kRecord) + ".nuevo");
    m_cleanup.push_back(std::make_unique<platform::CleanupOnInterrupt>(record));
    platform::Error error = writeNew(record, recordText(m_facts));
    // The record is written under another name and then renamed, so registro.ini never appears
    // half-written, and its presence is what entryNumbers() and recoverInterrupted() take as
    // whole.
    if (error == 0) error = platform::renameReplacing(record, m_dir / kRecord);
    if (error != 0) throw notKept(m_dir / kRecord, platform::errorText(error));
    (void)platform::syncFolder(m_dir);
    // From here an interruption leaves the folder in place for recoverInterrupted().
    m_cleanup.clear();
    m_sealed = true;
}

// m_done is set first, so the destructor removes nothing on any path out of this method.
bool HistoryStore::Pending::keep(std::size_t limit) {
    if (m_done) return false;
    m_done = true;
    if (m_files.empty()) {
        removeTree(m_dir);
        return false;
    }
    if (!m_sealed) {
        try {
            seal();
        } catch (const platform::RunError&) {
            removeTree(m_dir);
            return false;
        }
    }
    const auto kept = HistoryStore(m_storeFolder).entries();
    // Only the newest entry is compared; when it already holds these exact files this copy is
    // dropped and the result is still true.
    if (!kept.empty() && sameFiles(m_dir / kFiles, m_files, kept.front())) {
        removeTree(m_dir);
        return true;
    }
    const auto numbers = entryNumbers(m_storeFolder);
    std::error_code error;
    // The next number is the highest plus one, or 1 when there are none: with entries 3 and 7 it
    // becomes 00000008.
    fs::rename(m_dir, m_storeFolder / entryName(numbers.empty() ? 1 : numbers.front() + 1), error);
    if (error) return true;  // whole, it joins the others when the folder is next taken
    (void)platform::syncFolder(m_storeFolder);
    const auto all = entryNumbers(m_storeFolder);
    // Entries are listed newest first, so those from index `limit` on are the oldest: a limit of 5
    // with 7 entries removes the two oldest.
    for (std::size_t i = limit; i < all.size(); ++i) removeTree(m_storeFolder / entryName(all[i]));
    return true;
}

// Read and written in pieces, so that a large table costs little memory; the copy keeps the
// original's date, which tells the user which set or result it was.
platform::Error copyFileKeepingDate(const fs::path& from, const fs::path& to) {
    // Copies in 1 MiB pieces at explicit offsets until a read returns no bytes; on any failure the
    // partial target is removed and the error returned, while a date that cannot be copied is
    // ignored and still gives 0.
    platform::Error error = 0;
    platform::File in = platform::File::openExisting(from, platform::Sharing::Everyone, error);
    if (error != 0) return error;
    platform::File out = platform::File::createNew(to, error);
    if (error != 0) return error;
    std::string buffer(kChunk, '\0');
    for (std::uint64_t offset = 0;;) {
        std::size_t done = 0;
        if ((error = in.read(offset, buffer.data(), buffer.size(), done)) != 0) break;
        if (done == 0 || (error = out.write(offset, buffer.data(), done)) != 0) break;
        offset += done;
    }
    if (error == 0) error = out.sync();
    out.close();
    in.close();
    if (error != 0) {
        (void)platform::removeFile(to);
        return error;
    }
    std::error_code ignored;
    const auto date = fs::last_write_time(from, ignored);
    if (!ignored) fs::last_write_time(to, date, ignored);
    return 0;
}

std::optional<std::map<std::string, std::string>> readFacts(const fs::path& file) {
    const auto text = readWhole(file);
    // A file over 1 MiB gives nothing, like one that cannot be read.
    if (!text || text->size() > (1u << 20)) return std::nullopt;
    std::map<std::string, std::string> facts;
    const auto trimmed = [](std::string s) {
        const auto first = s.find_first_not_of(" \t\r");
        const auto last = s.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    };
    for (std::size_t start = 0; start < text->size();) {
        auto end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string line = text->substr(start, end - start);
        start = end + 1;
        const auto equals = line.find('=');
        // An empty line has no '=', so front() is only reached on a non-empty line; section
        // headers and ';' comments are passed over, and a repeated key keeps its last value.
        if (equals == std::string::npos || line.front() == '[' || line.front() == ';') continue;
        facts[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return facts;
}

std::string shownFileDate(const fs::path& file) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return {};
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(time));
    return shownTime(std::chrono::system_clock::to_time_t(system));
}

std::string shownNow() { return shownTime(std::time(nullptr)); }

// Kilobytes round up and megabytes keep one decimal with a comma: 1023 is "1023 bytes", 1500 is "2
// KB", 3565158 is "3,4 MB".
std::string shownSize(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 1024 * 1024) return std::to_string((bytes + 1023) / 1024) + " KB";
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '.', ',');
    return shown;
}

}  // namespace exchange
