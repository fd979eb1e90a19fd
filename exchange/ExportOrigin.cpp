// Making, writing and reading the record of an export's school document.
#include "exchange/ExportOrigin.h"

#include "exchange/Sha256.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <vector>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// The section line that text() writes first; parse() never checks for it and takes its keys from
// any line of the text.
constexpr std::string_view kSection = "[origen]";
// read() gives up on a record file larger than this, 64 KiB, before reading any of it.
constexpr std::uint64_t kLargestRecord = 64 * 1024;

// A name with a line break in it would break the record's lines.
std::string oneLine(std::string text) {
    // Each CR or LF becomes '?', so "a\nb" is kept as "a?b" and the value stays on its own key
    // line.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = '?';
    return text;
}

// The file clock is converted to the system clock and then to time_t; when localtime fails the
// text stays empty, so the record's date is "" and described() leaves it out.
std::string localTimeText(fs::file_time_type time) {
    const std::time_t when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time)));
    char text[32] = "";
    if (const std::tm* local = std::localtime(&when)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

// Only the 64 lower-case hexadecimal digits count; an upper-case digit or any other length makes
// parse() refuse the record.
bool isDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// At most 19 digits keeps the value below 10^19, under the largest uint64, so std::stoull in
// parse() cannot overflow; an empty value, a sign or a space is refused.
bool isCount(std::string_view text) {
    if (text.empty() || text.size() > 19) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// 1234567 as "1.234.567", as Spanish writes whole numbers.
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Dots go in from the right every three digits: "1234567" becomes "1234.567" at 4, then
    // "1.234.567" at 1, and the loop stops with 1 digit left.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ".");
    return digits;
}

// "2024-09-01 10:00:00" as "01/09/2024 10:00"; any other text as it is.
std::string shownDate(const std::string& date) {
    // Checks only the separators' places; the seconds are dropped, and a date that is too short or
    // laid out otherwise is shown unchanged.
    if (date.size() < 16 || date[4] != '-' || date[7] != '-' || date[10] != ' ') return date;
    return date.substr(8, 2) + "/" + date.substr(5, 2) + "/" + date.substr(0, 4) + " " + date.substr(11, 5);
}

platform::RunError unreadable(const fs::path& document) {
    return platform::RunError("No se puede leer el documento " + platform::pathText(document) +
                              "; no se ha modificado nada.");
}

}  // namespace

// The size is the count of bytes actually hashed, not a size asked of the file system, so size and
// sha256 always describe the same bytes.
ExportOrigin ExportOrigin::of(const fs::path& document) {
    // Read only, so that a document another program holds open can still be read.
    std::ifstream in(document, std::ios::binary);
    Sha256 digest;
    std::vector<char> buffer(1 << 16);
    std::uint64_t offset = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto done = static_cast<std::size_t>(in.gcount());
        digest.add(buffer.data(), done);
        offset += done;
    }
    // The loop ends on end of file or on a failure, and only end of file means every byte was
    // read; a file that could not be opened never reaches it and throws here too.
    if (!in.eof()) throw unreadable(document);
    ExportOrigin origin;
    origin.name = oneLine(platform::fileNameOf(document));
    std::error_code failed;
    const fs::path absolute = fs::absolute(document, failed);
    // Falls back to the path as given when it cannot be made absolute.
    origin.path = oneLine(platform::pathText(failed ? document : absolute));
    origin.size = offset;
    const auto changed = fs::last_write_time(document, failed);
    // When the change time cannot be read the date stays empty and the record is still made.
    if (!failed) origin.date = localTimeText(changed);
    origin.sha256 = digest.hex();
    return origin;
}

std::string ExportOrigin::text() const {
    return std::string(kSection) + "\nnombre=" + name + "\nruta=" + path + "\ntamano=" + std::to_string(size) +
           "\nfecha=" + date + "\nsha256=" + sha256 + "\n";
}

// Lines are split on LF with a trailing CR removed; a line without '=' or with an unknown key is
// passed over, and a repeated key keeps its last value. Only nombre, a valid tamano and a digest
// are required; ruta and fecha may be missing.
std::optional<ExportOrigin> ExportOrigin::parse(std::string_view text) {
    ExportOrigin origin;
    bool named = false, sized = false;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string value(line.substr(equals + 1));
        if (key == "nombre") {
            origin.name = value;
            named = true;
        } else if (key == "ruta") {
            origin.path = value;
        } else if (key == "tamano" && isCount(value)) {
            origin.size = std::stoull(value);
            sized = true;
        } else if (key == "fecha") {
            origin.date = value;
        } else if (key == "sha256") {
            origin.sha256 = value;
        }
    }
    if (!named || !sized || !isDigest(origin.sha256)) return std::nullopt;
    return origin;
}

// Each step runs only while error is still 0, so error carries the first failure to the throw; the
// fault check comes both before creating the file and before writing it, and createNew makes the
// file only when it does not exist yet.
void ExportOrigin::writeInto(const fs::path& folder, platform::DiskFaults* faults) const {
    const fs::path file = folder / platform::pathFromUtf8(kExportOriginFile);
    const std::string content = text();
    platform::Error error = platform::beforeChange(faults);
    platform::File out;
    if (error == 0) out = platform::File::createNew(file, error);
    if (error == 0) error = platform::beforeChange(faults);
    if (error == 0) error = out.write(0, content.data(), content.size());
    out.close();
    // The file is hidden only once it has been written whole.
    if (error == 0) platform::markHidden(file);
    if (error != 0)
        throw platform::RunError("No se puede escribir " + platform::pathText(file) + ": " +
                                 platform::errorText(error) + ".");
}

std::optional<ExportOrigin> ExportOrigin::read(const fs::path& file) {
    platform::Error error = 0;
    const platform::File in = platform::File::openExisting(file, platform::Sharing::Everyone, error);
    std::uint64_t size = 0;
    // A missing, unopenable or unsized file, or one over 64 KiB, gives nothing rather than an
    // error.
    if (error != 0 || in.size(size) != 0 || size > kLargestRecord) return std::nullopt;
    std::string content(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // A short read counts as unreadable, so a half-read record is never parsed.
    if (in.read(0, content.data(), content.size(), done) != 0 || done != content.size()) return std::nullopt;
    return parse(content);
}

// With an empty path, an empty date and size 1 this gives «horario.xml» (1 byte).
std::string ExportOrigin::described() const {
    std::string text = "«" + name + "» (";
    if (!path.empty()) text += path + ", ";
    text += grouped(size) + (size == 1 ? " byte" : " bytes");
    if (!date.empty()) text += ", modificado el " + shownDate(date);
    return text + ")";
}

}  // namespace exchange
