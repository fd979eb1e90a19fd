// How the streamed save escapes what it writes, as libxml2's save does: an attribute's value given
// in UTF-8, and cp1252 values byte by byte through a table of what each byte becomes. Private to
// xml/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xml {

// UTF-8 that XML can carry (toXmlTextFromUtf8), escaped as an attribute's value, at the end of
// `out`.
void appendEscapedAttribute(std::string& out, std::string_view utf8);

// What toXmlText makes of one cp1252 byte, escaped: a cp1252 text is written byte by byte, each
// byte through its entry, copied whole (eight bytes, the entry's size counted) without a branch.
struct EscapedByte {
    char bytes[8];
    std::uint8_t size;
};
using EscapeTable = std::array<EscapedByte, 256>;

const EscapeTable& textBytes();       // an element's text
const EscapeTable& attributeBytes();  // an attribute's value

// The most bytes a cp1252 text of `size` bytes takes once escaped ("&quot;"), with room for the
// last entry's copy of eight bytes.
constexpr std::size_t mostEscaped(std::size_t size) { return 6 * size + 8; }

// Puts `cp1252` escaped through `table` at `out`, which has room for mostEscaped() bytes; gives
// where the escaped text ends.
inline char* putEscaped(char* out, std::string_view cp1252, const EscapeTable& table) {
    for (const char c : cp1252) {
        const EscapedByte& escaped = table[static_cast<unsigned char>(c)];
        std::memcpy(out, escaped.bytes, sizeof escaped.bytes);
        out += escaped.size;
    }
    return out;
}

}  // namespace xml
