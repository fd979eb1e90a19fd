// Keeping an import's earlier result before it is replaced, listing the kept ones, and putting
// one back with a replacing save.
#include "exchange/ResultHistory.h"

#include "exchange/ExchangeFolder.h"
#include "platform/FileNames.h"
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"

#include <algorithm>
#include <cstdio>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// Keys of the facts each kept entry carries; listed() reads them back, and numberFact() turns the
// two counts into numbers or -1.
constexpr std::string_view kWrittenAt = "escrito";
constexpr std::string_view kReplacedAt = "sustituido";
constexpr std::string_view kTeachers = "profesores";
constexpr std::string_view kLessons = "clases";
// This record is written once into each history folder and holds the result's path under
// kPlaceKey, so that resultsWithHistory can map a hashed folder name back to its file.
constexpr std::string_view kPlaceRecord = "resultado.ini";
constexpr std::string_view kPlaceKey = "ruta";
constexpr std::size_t kNameLength = 40;
// 512u << 20 is 536,870,912 bytes; readSmall refuses anything larger, so a larger result is
// neither counted nor restored.
constexpr std::uint64_t kLargestCounted = 512u << 20;
constexpr std::string_view kTeacherMark = "seq=\"HORARIO_REGULAR_PROFESOR_";
constexpr std::string_view kLessonMark = "seq=\"ACTIVIDAD_";

// The path as UTF-8 text that pathFromUtf8 turns back into it (on POSIX: its bytes).
std::string pathBytes(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// When the path cannot be made absolute, the path as given is used; normalising in either case
// means "a/./b.xml" and "a/b.xml" reach the same history folder.
fs::path absoluteOf(const fs::path& file) {
    std::error_code error;
    const auto absolute = fs::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

// One folder per result file: its name readable, then a hash of its whole path, so that two
// documents of the same name in different folders keep apart. Windows ignores letter case in
// paths, and so does the hash there.
std::string folderNameFor(const fs::path& resultFile) {
    std::string text = pathBytes(resultFile);
#ifdef _WIN32
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    // The hash covers every byte of the full path, XOR and then multiply, in 64 bits, so paths
    // that differ in any byte almost always get different folders.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    std::string name;
    // The readable part keeps only ASCII letters, digits, '-', '_' and '.', and turns any other
    // byte, each byte of a multibyte letter included, into '_'. It stops at kNameLength
    // characters, so "horario final.xml" becomes "horario_final.xml".
    for (const char c : platform::fileNameOf(resultFile)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (name.size() < kNameLength) name += plain ? c : '_';
    }
    char hex[24];
    // A dash and 16 hex digits are 17 characters, which fit in hex with the terminator, so a whole
    // folder name is at most 57 characters.
    std::snprintf(hex, sizeof hex, "-%016llx", static_cast<unsigned long long>(hash));
    return name + hex;
}

// Our own results name each teacher group and each lesson by a fixed seq prefix; counting them
// in the bytes tells a result apart without parsing it.
std::int64_t occurrences(const std::string& bytes, std::string_view what) {
    std::int64_t count = 0;
    // Each search starts just after the previous match, so overlapping matches count once.
    for (auto at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + what.size())) ++count;
    return count;
}

// Reads the whole file only when it is at most kLargestCounted bytes; any failure to open, size or
// fully read it gives nothing rather than an error.
std::optional<std::string> readSmall(const fs::path& file) {
    platform::Error error = 0;
    platform::File in = platform::File::openExisting(file, platform::Sharing::Everyone, error);
    std::uint64_t size = 0;
    if (error != 0 || in.size(size) != 0 || size > kLargestCounted) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    if (in.read(0, bytes.data(), bytes.size(), done) != 0 || done != bytes.size()) return std::nullopt;
    return bytes;
}

std::int64_t numberFact(const KeptEntry& entry, std::string_view key) {
    const auto found = entry.facts.find(std::string(key));
    // Only 1 to 12 decimal digits are accepted, so stoll cannot overflow or throw here. A missing,
    // empty, signed or otherwise odd value gives -1, which title() leaves out.
    if (found == entry.facts.end() || found->second.empty() || found->second.size() > 12 ||
        found->second.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(found->second);
}

// Builds a listing row from a stored entry; `number` is its 1-based position, counted as results()
// and restore() count it.
KeptResult listed(const KeptEntry& entry, std::size_t number) {
    KeptResult result;
    result.number = number;
    const auto text = [&](std::string_view key) {
        const auto found = entry.facts.find(std::string(key));
        return found == entry.facts.end() ? std::string() : found->second;
    };
    result.writtenAt = text(kWrittenAt);
    result.replacedAt = text(kReplacedAt);
    result.teachers = numberFact(entry, kTeachers);
    result.lessons = numberFact(entry, kLessons);
    result.changes = entry.text;
    result.bytes = entry.bytes;
    return result;
}

// symlink_status does not follow links, so a dangling link counts as present; a status error reads
// as absent.
bool present(const fs::path& file) {
    std::error_code error;
    return fs::exists(fs::symlink_status(file, error));
}

platform::Error writePlaceRecord(const fs::path& folder, const fs::path& resultFile) {
    const fs::path record = folder / kPlaceRecord;
    // Only the first run writes the record; a later run finds it and leaves it as it is.
    if (present(record)) return 0;
    // The record is one line: "ruta=" followed by the path's bytes and a newline.
    const std::string text = std::string(kPlaceKey) + "=" + pathBytes(resultFile) + "\n";
    platform::Error error = 0;
    platform::File out = platform::File::createNew(record, error);
    if (error == 0) error = out.write(0, text.data(), text.size());
    return error;
}

}  // namespace

// With lessons 1 and teachers 40 this appends ", con 1 clase de 40 profesores". A count of -1
// drops its part, and an unknown date is shown as "(fecha desconocida)".
std::string KeptResult::title() const {
    std::string text = "resultado del " + (writtenAt.empty() ? std::string("(fecha desconocida)") : writtenAt);
    if (lessons >= 0)
        text += ", con " + std::to_string(lessons) + (lessons == 1 ? " clase" : " clases");
    if (teachers >= 0)
        text += " de " + std::to_string(teachers) + (teachers == 1 ? " profesor" : " profesores");
    return text;
}

fs::path ResultHistory::defaultFolder() {
    return platform::userDataFolder() / "DuzezErozaraDiruzidu" / "resultados";
}

// m_resultFile is declared before m_store, so it is already absolute and normalised when the
// store's folder name is hashed from it.
ResultHistory::ResultHistory(const fs::path& resultFile, const fs::path& keptResults)
    : m_resultFile(absoluteOf(resultFile)), m_store(keptResults / platform::pathFromUtf8(folderNameFor(m_resultFile))) {}

std::vector<KeptResult> ResultHistory::results() const {
    std::vector<KeptResult> results;
    const auto entries = m_store.entries();
    // Numbers run from 1 in the store's order, which the header calls newest first.
    for (std::size_t i = 0; i < entries.size(); ++i) results.push_back(listed(entries[i], i + 1));
    return results;
}

// Creates the history folder, takes its run lock and makes sure the place record exists, in that
// order. Each failure throws a message saying that the result was not replaced. The returned lock
// is the one a Keeping then holds.
std::unique_ptr<platform::FolderLock> ResultHistory::lock() {
    std::error_code error;
    fs::create_directories(m_store.folder(), error);
    if (error)
        throw platform::RunError("No se puede crear la carpeta del historial de resultados " +
                                 platform::pathText(m_store.folder()) + ": " + platform::errorText(error) +
                                 ". No se ha sustituido el resultado " + platform::pathText(m_resultFile) + ".");
    auto held = std::make_unique<platform::FolderLock>();
    platform::Error lockError = 0;
    // A lock that is already held gives Busy, which is reported as another import or restore at
    // work.
    switch (platform::FolderLock::tryTake(m_store.folder() / platform::pathFromUtf8(kRunLockFile), *held, lockError)) {
    case platform::FolderLock::Result::Taken:
        break;
    case platform::FolderLock::Result::Busy:
        throw platform::RunError("Otra importación o restauración está sustituyendo ahora el resultado " +
                                 platform::pathText(m_resultFile) +
                                 ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.");
    case platform::FolderLock::Result::Failed:
        throw platform::RunError("No se puede usar la carpeta del historial de resultados " +
                                 platform::pathText(m_store.folder()) + ": " + platform::errorText(lockError) +
                                 ". No se ha sustituido el resultado " + platform::pathText(m_resultFile) + ".");
    }
    // The record is written under the lock, so two runs never create it at once.
    if (const platform::Error recordError = writePlaceRecord(m_store.folder(), m_resultFile))
        throw platform::RunError("No se puede escribir en la carpeta del historial de resultados " +
                                 platform::pathText(m_store.folder()) + ": " + platform::errorText(recordError) +
                                 ". No se ha sustituido el resultado " + platform::pathText(m_resultFile) + ".");
    return held;
}

ResultHistory::Keeping ResultHistory::prepare(const std::string& changes) {
    // With no result file there is nothing to copy, so no lock is taken, and keep() on the empty
    // Keeping returns false.
    if (!present(m_resultFile)) return Keeping();
    return prepareLocked(lock(), changes);
}

ResultHistory::Keeping ResultHistory::prepareLocked(std::unique_ptr<platform::FolderLock> held,
                                                    const std::string& changes) {
    // Whatever an interrupted run left in the store is dealt with before a new entry begins, under
    // the lock the caller passed in.
    m_store.recoverInterrupted();
    auto pending = m_store.begin();
    std::error_code error;
    // Only a regular file is copied. A folder or link at the result path leaves the pending entry
    // empty, and that entry is returned unsealed while the lock is still held.
    if (fs::is_regular_file(fs::symlink_status(m_resultFile, error))) pending.copy(m_resultFile);
    if (pending.empty()) return Keeping(std::move(held), std::move(pending));
    pending.setFact(std::string(kWrittenAt), shownFileDate(m_resultFile));
    pending.setFact(std::string(kReplacedAt), shownNow());
    // When the file is larger than kLargestCounted or cannot be read, the counts are not stored,
    // and the listing then shows -1 for them.
    if (const auto bytes = readSmall(m_resultFile)) {
        pending.setFact(std::string(kTeachers), std::to_string(occurrences(*bytes, kTeacherMark)));
        pending.setFact(std::string(kLessons), std::to_string(occurrences(*bytes, kLessonMark)));
    }
    pending.setText(changes);
    // The entry is sealed only after its facts and text are set; keep() then adds it to the
    // history.
    pending.seal();
    return Keeping(std::move(held), std::move(pending));
}

RestoredResult ResultHistory::restore(std::size_t number) {
    // The lock is taken first, then recovery and listing run, so the numbers the user chose from
    // cannot shift under another run.
    auto held = lock();
    m_store.recoverInterrupted();
    const auto entries = m_store.entries();
    // Number 0, a number past the end, or an entry with no files is refused. With 3 entries the
    // message names the range "del 1 (el más reciente) al 3".
    if (number == 0 || number > entries.size() || entries[number - 1].files.empty())
        throw platform::RunError(
            "No hay ningún resultado " + std::to_string(number) + " en el historial de " +
            platform::pathText(m_resultFile) + ": " +
            (entries.empty() ? std::string("no se ha guardado ninguno todavía (se guardan al importar)")
                             : entries.size() == 1 ? std::string("solo está el 1")
                                                   : "están del 1 (el más reciente) al " + std::to_string(entries.size())) +
            ". No se ha modificado nada.");
    const KeptEntry& entry = entries[number - 1];
    RestoredResult restored{listed(entry, number), false};
    const fs::path kept = entry.file(entry.files.front());
    // The kept bytes are read before anything is touched, so an unreadable or oversized copy
    // throws while the result file is still intact.
    const auto bytes = readSmall(kept);
    if (!bytes)
        throw platform::RunError("No se puede leer " + platform::pathText(kept) +
                                 " del historial de resultados. No se ha modificado nada.");
    // The current result is copied and sealed before the write, with a changes text naming the
    // restored entry, so the restore can itself be undone from the history.
    auto keeping = prepareLocked(std::move(held), "Sustituido al restaurar el resultado " + std::to_string(number) +
                                                      " (" + restored.restored.title() + ") el " + shownNow() + ".");
    {
        // Only commit() puts the new content in place. A failed write throws, and the never-kept
        // Keeping is then dropped together with the lock.
        platform::ReplacingFile out(m_resultFile);
        if (!out.write(bytes->data(), bytes->size())) throw out.failure();
        out.commit();
    }
    std::error_code ignored;
    // The restored file takes the kept copy's modification time, so shownFileDate, and through it
    // currentTitle and the next kept entry, show when that result was first written. Failures here
    // are ignored.
    const auto date = fs::last_write_time(kept, ignored);
    if (!ignored) fs::last_write_time(m_resultFile, date, ignored);
    // keep() stores the replaced result as the newest entry and releases the lock; its answer is
    // reported as replacedKept.
    restored.replacedKept = keeping.keep();
    return restored;
}

std::string ResultHistory::currentTitle() const {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(m_resultFile, error))) return {};
    KeptResult now;
    now.writtenAt = shownFileDate(m_resultFile);
    if (const auto bytes = readSmall(m_resultFile)) {
        now.teachers = occurrences(*bytes, kTeacherMark);
        now.lessons = occurrences(*bytes, kLessonMark);
    }
    return now.title();
}

std::vector<fs::path> ResultHistory::resultsWithHistory(const fs::path& keptResults) {
    std::vector<fs::path> results;
    std::error_code error;
    // Iteration stops quietly at the first error and returns what was found up to then.
    for (fs::directory_iterator it(keptResults, error), end; !error && it != end; it.increment(error)) {
        const auto facts = readFacts(it->path() / kPlaceRecord);
        if (!facts || !facts->count(std::string(kPlaceKey))) continue;
        const fs::path result = platform::pathFromUtf8(facts->at(std::string(kPlaceKey)));
        // A full history is built for each folder, and the folder is listed only if it still has
        // at least one entry.
        if (!ResultHistory(result, keptResults).results().empty()) results.push_back(result);
    }
    std::sort(results.begin(), results.end());
    return results;
}

ResultHistory::Keeping::Keeping(std::unique_ptr<platform::FolderLock> lock, HistoryStore::Pending pending)
    : m_lock(std::move(lock)), m_pending(std::move(pending)) {}

ResultHistory::Keeping::Keeping(Keeping&& other) noexcept
    : m_lock(std::move(other.m_lock)), m_pending(std::move(other.m_pending)) {}

ResultHistory::Keeping::~Keeping() = default;

bool ResultHistory::Keeping::keep() {
    // A Keeping made without a pending copy returns false; the lock is released whether or not
    // keeping succeeded.
    const bool kept = m_pending && m_pending->keep(kKeptResults);
    if (m_lock) m_lock->release();
    return kept;
}

}  // namespace exchange
