// The Windows private-profile write on a byte buffer, and a file write that never leaves the
// file half-written.
#include "app/model/ProfileWriter.h"

#include "platform/ReplacingFile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace app {
namespace {

// The code unit of the string type: char for 8-bit content, char16_t for UTF-16. Every helper
// below takes either kind, so one edit routine serves both encodings.
template <class S>
using Unit = typename S::value_type;

// Each byte of `ascii` becomes one unit of S, with no decoding.
template <class S>
S widen(std::string_view ascii) {
    return S(ascii.begin(), ascii.end());
}

// Only space and tab count as blanks. Any other character, such as a form feed, stays part of a
// name or value.
template <class S>
bool isBlank(Unit<S> c) {
    return c == Unit<S>(' ') || c == Unit<S>('\t');
}

// Trims blanks from both ends, so " \tKey \t" gives "Key". A string of blanks alone gives an empty
// string.
template <class S>
S trimmed(const S& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && isBlank<S>(s[begin])) ++begin;
    while (end > begin && isBlank<S>(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Only 'a' to 'z' are folded, by subtracting 32, so "horavia" matches "HORAVIA", but any other
// unit must match exactly. Names of different lengths never match.
template <class S>
bool sameName(const S& a, const S& b) {
    if (a.size() != b.size()) return false;
    auto upper = [](Unit<S> c) { return c >= Unit<S>('a') && c <= Unit<S>('z') ? Unit<S>(c - 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// One line of the file: its text and its own terminator (CRLF, LF or none at the end).
template <class S>
struct Line {
    S body;
    // The terminator is empty only on a last line that has none, so body plus end, line after
    // line, rebuilds the content byte for byte.
    S end;
};

// Splits at each LF. For example, "a\r\nb\nc" gives ("a","\r\n"), ("b","\n"), ("c",""). Empty
// content gives no lines at all. A CR that is not directly before an LF stays in the body.
template <class S>
std::vector<Line<S>> splitLines(const S& content) {
    std::vector<Line<S>> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t lf = content.find(Unit<S>('\n'), start);
        if (lf == S::npos) {
            lines.push_back({content.substr(start), S()});
            break;
        }
        // The CR counts as part of the terminator only when it sits right before the LF. The test
        // lf > start keeps an empty "\n" line from looking back into the line before it.
        std::size_t bodyEnd = lf > start && content[lf - 1] == Unit<S>('\r') ? lf - 1 : lf;
        lines.push_back({content.substr(start, bodyEnd - start), content.substr(bodyEnd, lf + 1 - bodyEnd)});
        start = lf + 1;
    }
    return lines;
}

// The section name of a header line ("[ name ]"), or nothing when the line is no header.
template <class S>
std::optional<S> headerName(const S& body) {
    // Blanks are trimmed first, so an indented "[name]" is still a header. The name ends at the
    // last ']': "[a]b] x" gives "a]b", and "[abc" with no ']' gives "abc". Text after the last ']'
    // is ignored.
    S text = trimmed(body);
    if (text.empty() || text[0] != Unit<S>('[')) return std::nullopt;
    std::size_t close = text.rfind(Unit<S>(']'));
    std::size_t nameEnd = close == S::npos || close == 0 ? text.size() : close;
    return trimmed(text.substr(1, nameEnd - 1));
}

template <class S>
S newlineOf(const S& content) {
    // New lines get CRLF unless the content has an LF but no CRLF at all. A file that mixes both,
    // or an empty file, therefore gets CRLF.
    bool anyLf = content.find(Unit<S>('\n')) != S::npos;
    bool anyCrLf = content.find(widen<S>("\r\n")) != S::npos;
    return anyLf && !anyCrLf ? widen<S>("\n") : widen<S>("\r\n");
}

template <class S>
S joined(const std::vector<Line<S>>& lines) {
    S out;
    for (const auto& line : lines) out += line.body + line.end;
    return out;
}

// `skip` is how many units at the start of the first line are not text: 3 for a UTF-8 mark, 0
// otherwise. Those units stay in lines[0] and reach the output unchanged.
template <class S>
S edited(const S& content, const S& section, const S& key, const S& value, std::size_t skip) {
    const S newline = newlineOf(content);
    auto lines = splitLines(content);
    // Bytes that mark the encoding (a UTF-8 byte-order mark) stay but are no part of the header.
    auto bodyOf = [&](std::size_t i) { return i == 0 ? lines[0].body.substr(std::min(skip, lines[0].body.size())) : lines[i].body; };

    // The first header whose name matches, ignoring case, is the section. A later section with the
    // same name is never touched.
    std::size_t header = 0;
    while (header < lines.size() && !(headerName(bodyOf(header)) && sameName(*headerName(bodyOf(header)), section)))
        ++header;
    // When no section matches, one is appended, after a newline if the content does not already
    // end in LF. For example, "a=1" with section S, key K and value V gives
    // "a=1\r\n[S]\r\nK=V\r\n".
    if (header == lines.size()) {
        S out = content;
        if (!out.empty() && out.back() != Unit<S>('\n')) out += newline;
        return out + Unit<S>('[') + section + Unit<S>(']') + newline + key + Unit<S>('=') + value + newline;
    }

    // `last` starts at the header, so in a section with no non-blank lines the key goes directly
    // under the header. Blank lines at the end of the section stay after the new key.
    std::size_t last = header;
    for (std::size_t i = header + 1; i < lines.size() && !headerName(bodyOf(i)); ++i) {
        const S& body = lines[i].body;
        std::size_t eq = body.find(Unit<S>('='));
        // The key is compared without the blanks around it. Only the text after "=" is replaced,
        // so "Resultado = 5" set to 7 becomes "Resultado =7", and the line keeps its own
        // terminator.
        if (eq != S::npos && sameName(trimmed(body.substr(0, eq)), key)) {
            lines[i].body = body.substr(0, eq + 1) + value;
            return joined(lines);
        }
        if (!trimmed(body).empty()) last = i;
    }
    // The line the key follows may be the file's last line, with no terminator. It gets one so
    // that the new key starts on a line of its own.
    if (lines[last].end.empty()) lines[last].end = newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, Line<S>{key + Unit<S>('=') + value, newline});
    return joined(lines);
}

// Each pair of bytes becomes one unit, low byte first unless `bigEndian` is set. An odd last byte
// is left out here, and the caller puts it back.
std::u16string unitsOf(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return units;
}

// The inverse of unitsOf for the same byte order.
std::string bytesOf(const std::u16string& units, bool bigEndian) {
    std::string bytes;
    for (char16_t u : units) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

// The file itself when `file` is a symbolic link (an installation may link Horavia's own ini
// file beside the program): the link stays and the file it names gets the new content. Nothing
// when the links go round in a circle.
std::optional<std::filesystem::path> linkTarget(std::filesystem::path file) {
    // At most 40 links are followed, which stops a circle. A relative link is resolved against the
    // folder that holds the link itself.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        // A path that is not a link, including one that does not exist yet, is returned as it is,
        // so a missing ini file can still be created.
        if (!std::filesystem::is_symlink(file, error)) return file;
        const auto next = std::filesystem::read_symlink(file, error);
        if (error) return std::nullopt;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return std::nullopt;
}

}  // namespace

std::string withProfileString(std::string_view content, std::string_view section,
                              std::string_view key, std::string_view value) {
    // The two UTF-16 byte-order marks select the byte order. The mark is cut off before the units
    // are built, so `edited` gets skip 0, and the mark is put back in front.
    const bool utf16le = content.substr(0, 2) == "\xFF\xFE";
    const bool utf16be = content.substr(0, 2) == "\xFE\xFF";
    if (utf16le || utf16be) {
        std::string_view body = content.substr(2);
        std::u16string units = unitsOf(body, utf16be);
        using U = std::u16string;
        U result = edited(units, widen<U>(section), widen<U>(key), widen<U>(value), 0);
        // The odd trailing byte that unitsOf left out is appended again, so no byte of the file is
        // lost.
        std::string odd = body.size() % 2 ? std::string(1, body.back()) : std::string();
        return std::string(content.substr(0, 2)) + bytesOf(result, utf16be) + odd;
    }
    const std::size_t bom = content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    using S = std::string;
    return edited(S(content), S(section), S(key), S(value), bom);
}

std::optional<std::string> profileString(std::string_view content, std::string_view section,
                                         std::string_view key) {
    using S = std::string;
    // Unlike `edited`, this removes a UTF-8 mark before splitting and does not recognise UTF-16
    // content.
    const auto lines = splitLines(S(content.substr(content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0)));
    bool inSection = false;
    for (const auto& line : lines) {
        // A header before the matching section only sets inSection to false. Lines before any
        // header are never in a section.
        if (const auto name = headerName(line.body)) {
            if (inSection) return std::nullopt;  // the first matching section is the one
            inSection = sameName(*name, S(section));
            continue;
        }
        const auto eq = line.body.find('=');
        // The value is trimmed of blanks, so "K =  v " gives "v". Lines without "=" are skipped.
        if (inSection && eq != S::npos && sameName(trimmed(line.body.substr(0, eq)), S(key)))
            return trimmed(line.body.substr(eq + 1));
    }
    return std::nullopt;
}

std::optional<std::string> readProfileString(const std::filesystem::path& file, std::string_view section,
                                             std::string_view key) {
    // Read in binary mode, so CRLF terminators reach profileString unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only bad() signals a read error. Reaching the end of the file is normal.
    if (in.bad()) return std::nullopt;
    return profileString(content, section, key);
}

bool writeProfileString(const std::filesystem::path& link, std::string_view section,
                        std::string_view key, std::string_view value) {
    // A circle of links, or a link that cannot be read, fails before anything is read.
    const auto target = linkTarget(link);
    if (!target) return false;
    const std::filesystem::path& file = *target;
    std::string old;
    std::error_code error;
    // When status does not report the file as existing, `old` stays empty and withProfileString
    // builds the content from a new section.
    const auto status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status)) {
        // A folder or any other non-regular file at that path is refused rather than replaced.
        if (!std::filesystem::is_regular_file(status)) return false;
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
    }
    const std::string content = withProfileString(old, section, key, value);

    try {
        // The new content takes the file's place only at commit(). Returning after a failed write
        // leaves the old file in place.
        platform::ReplacingFile out(file);
        if (!out.write(content.data(), content.size())) return false;
        out.commit();
        return true;
    } catch (const platform::RunError&) {
        return false;
    }
}

}  // namespace app
