/*
 * Letter case on cp1252 text, byte by byte: ASCII-only upper, lower and comparison, and a fold
 * that also raises the accented and other letters of cp1252 so that case-independent keys compare
 * equal.
 */
#include "text/LetterCase.h"

namespace text {

std::string UpperAscii(std::string_view s) {
    std::string upper(s);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

namespace {

char lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string LowerAscii(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = lowerByte(c);
    return lower;
}

// Different lengths never match; only ASCII letters are folded, so "Ñ" and "ñ" differ here while
// FoldCase makes them equal.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerByte(a[i]) != lowerByte(b[i])) return false;
    return true;
}

namespace {

// Bytes with no cp1252 capital, such as µ (0xB5) and ß (0xDF), are returned as they are; in the
// shifted range ñ (0xF1) minus 0x20 gives Ñ (0xD1).
unsigned char foldByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    switch (c) {
    case 0x9A: return 0x8A;  // š Š
    case 0x9C: return 0x8C;  // œ Œ
    case 0x9E: return 0x8E;  // ž Ž
    case 0xFF: return 0x9F;  // ÿ Ÿ
    default: break;
    }
    // à..þ map to À..Þ, except ÷ (0xF7), which is no letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

}  // namespace

std::string FoldCase(std::string_view s) {
    std::string folded(s);
    for (char& c : folded) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace text
