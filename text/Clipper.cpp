// Only ' ' is a blank here: tabs and no-break spaces inside names must survive, because the
// codes built from names are compared byte for byte.
#include "text/Clipper.h"

namespace text {
namespace {
constexpr char kBlank = ' ';
}

// Only trailing ' ' bytes go; a tab or no-break space ends the loop, so "a \t " becomes "a \t" and
// "a\t" stays whole.
std::string RTrim(std::string_view s) {
    while (!s.empty() && s.back() == kBlank) s.remove_suffix(1);
    return std::string(s);
}

std::string LTrim(std::string_view s) {
    while (!s.empty() && s.front() == kBlank) s.remove_prefix(1);
    return std::string(s);
}

// The result points into the caller's buffer, so the text behind `s` must outlive it; AllTrim
// copies it when an owned string is needed.
std::string_view AllTrimView(std::string_view s) {
    while (!s.empty() && s.back() == kBlank) s.remove_suffix(1);
    while (!s.empty() && s.front() == kBlank) s.remove_prefix(1);
    return s;
}

std::string AllTrim(std::string_view s) { return std::string(AllTrimView(s)); }

// A count of zero or less gives "", and one at or past the length gives the whole text, so
// Left("ABC", 5) is "ABC".
std::string Left(std::string_view s, std::int32_t count) {
    if (count <= 0) return {};
    if (static_cast<std::size_t>(count) >= s.size()) return std::string(s);
    return std::string(s.substr(0, static_cast<std::size_t>(count)));
}

std::string Right(std::string_view s, std::int32_t count) {
    if (count <= 0) return {};
    if (static_cast<std::size_t>(count) >= s.size()) return std::string(s);
    // Takes the last `count` bytes: Right("ABCDE", 2) is "DE".
    return std::string(s.substr(s.size() - static_cast<std::size_t>(count)));
}

// Only ASCII 'A'..'Z' are kept, so accented capitals drop out: "Ángel Pérez" gives "P".
std::string SoloMayusculas(std::string_view s) {
    std::string capitals;
    for (const char c : s)
        if (c >= 'A' && c <= 'Z') capitals += c;
    return capitals;
}

// Takes the byte after each blank, so the first word gives nothing unless the text opens with a
// blank: "Ana Luz Mar" gives "LM", and two blanks in a row give a blank, so "a  b" gives " b".
std::string Iniciales(std::string_view s) {
    std::string initials;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == kBlank) initials += s[i + 1];
    return initials;
}

}  // namespace text
