// Conversion between UTF-8 (the XML library's text, the terminal's and the window's) and the
// 8-bit Windows code page 1252 in which the exchange tables and every conversion step work.
#pragma once

#include <string>
#include <string_view>

namespace text {

// ASCII and U+00A0..U+00FF keep their code; the 27 cp1252 characters of 0x80..0x9F map to
// their bytes. Every other character (U+0081, U+008D, U+008F, U+0090 and U+009D included, which
// stand for bytes that cp1252 leaves undefined), and every byte that is not valid UTF-8,
// becomes '?', as in the Windows conversion.
std::string cp1252FromUtf8(std::string_view utf8);
// The same, appended to `out`.
void appendCp1252FromUtf8(std::string& out, std::string_view utf8);

// Every one of the 256 bytes has a character, so this never fails: the five bytes that cp1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the code point of the same value.
std::string utf8FromCp1252(std::string_view cp1252);
// The same, appended to `out`.
void appendUtf8FromCp1252(std::string& out, std::string_view cp1252);

// False for the five bytes that cp1252 leaves undefined.
bool isDefinedInCp1252(char byte);

// Code pages that dBase tables of other programs may declare through their language driver.
enum class CodePage { Cp1252, Cp437, Cp850 };

// Re-encodes 8-bit text of another code page as cp1252 ('?' where cp1252 has no such character).
std::string cp1252FromCodePage(std::string_view bytes, CodePage from);

}  // namespace text
