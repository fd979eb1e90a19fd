// The windows-1252 handler built on a 256-entry table, and cp1252 text in and out of libxml2.
#include "xml/Cp1252Encoding.h"

#include "platform/RunError.h"
#include "text/Cp1252.h"
#include "xml/LibXml.h"

#include <libxml/encoding.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace xml {
namespace {

// Two lookups built from the same conversion: `utf8` turns any byte into its UTF-8, and `bytes`
// turns a code point back into a byte only for the 0x80..0x9F range, because there cp1252 and
// Unicode differ.
struct Cp1252Table {
    std::array<std::string, 256> utf8;         // byte -> UTF-8
    std::unordered_map<std::uint32_t, unsigned char> bytes;  // code point of 0x80..0x9F -> byte
};

const Cp1252Table& cp1252Table() {
    // A function-local static, so the table is built once, on the first call, and shared by both
    // converters.
    static const Cp1252Table table = [] {
        Cp1252Table t;
        for (int b = 0; b < 256; ++b) {
            t.utf8[b] = text::utf8FromCp1252(std::string(1, static_cast<char>(b)));
            if (b >= 0x80 && b < 0xA0) {
                const auto& u = t.utf8[b];
                // Rebuilds the code point from the 2- or 3-byte UTF-8, e.g. E2 82 AC gives (0x2 <<
                // 12) | (0x02 << 6) | 0x2C = 0x20AC.
                const std::uint32_t cp = u.size() == 2
                    ? ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu)
                    : ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
                t.bytes[cp] = static_cast<unsigned char>(b);
            }
        }
        return t;
    }();
    return table;
}

// Converts as much as fits; every byte has a character, so this never fails.
int decodeCp1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    // A null input asks for nothing, so both lengths come back zero.
    if (in == nullptr) { *outlen = 0; *inlen = 0; return 0; }
    const auto& table = cp1252Table().utf8;
    int i = 0, o = 0;
    for (; i < *inlen; ++i) {
        const std::string& u = table[in[i]];
        // Stops before a character whose UTF-8 would pass `outlen`; `*inlen` then counts only the
        // bytes taken, so libxml2 can call again with the rest.
        if (o + static_cast<int>(u.size()) > *outlen) break;
        std::memcpy(out + o, u.data(), u.size());
        o += static_cast<int>(u.size());
    }
    *inlen = i;
    *outlen = o;
    return o;
}

// Stops with -2 at a character cp1252 lacks; libxml2 then writes it as a character reference.
int encodeCp1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    if (in == nullptr) { *outlen = 0; *inlen = 0; return 0; }
    const auto& high = cp1252Table().bytes;
    int i = 0, o = 0;
    while (i < *inlen && o < *outlen) {
        const unsigned char lead = in[i];
        // The sequence length comes from the lead byte. For C3 A9, length 2 gives 0xC3 & 0x1F =
        // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut at the end of the input is left untaken for the next call.
        if (i + length > *inlen) break;
        std::uint32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (in[i + k] & 0x3Fu);
        int byte = -1;
        // Below 0x80 and from 0xA0 to 0xFF, a cp1252 byte equals its code point.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) byte = static_cast<int>(cp);
        else if (const auto it = high.find(cp); it != high.end()) byte = it->second;
        // The lengths stop at the failing character, so libxml2 knows exactly where conversion
        // halted.
        if (byte < 0) { *inlen = i; *outlen = o; return -2; }
        out[o++] = static_cast<unsigned char>(byte);
        i += length;
    }
    *inlen = i;
    *outlen = o;
    return o;
}

}  // namespace

bool isUnwritableControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Tab, LF and CR are the only characters below 0x20 that XML 1.0 allows.
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

void registerCp1252Encoding() {
    static const bool registered = [] {
        // Builds the table at registration rather than during the first conversion.
        cp1252Table();
        // Registers itself; registering it a second time would corrupt libxml2's table.
        xmlNewCharEncodingHandler("windows-1252", decodeCp1252, encodeCp1252);
        xmlAddEncodingAlias("windows-1252", "CP1252");
        return true;
    }();
    (void)registered;
}

std::string toCp1252(const xmlChar* s) { return s ? text::cp1252FromUtf8(chars(s)) : std::string(); }

std::string toXmlText(std::string_view cp1252) {
    std::string safe(cp1252);
    for (char& c : safe)
        if (isUnwritableControl(c) || !text::isDefinedInCp1252(c)) c = '?';
    return text::utf8FromCp1252(safe);
}

std::string toXmlTextFromUtf8(std::string_view utf8) {
    // Through cp1252, bytes that are not UTF-8 become '?'.
    std::string safe(utf8);
    // Valid UTF-8 is kept byte for byte; only invalid input takes the trip through cp1252.
    if (xmlCheckUTF8(xml(safe)) == 0) safe = toXmlText(text::cp1252FromUtf8(utf8));
    // Checking byte by byte cannot split a character, since UTF-8 continuation and lead bytes are
    // all 0x80 or above.
    for (char& c : safe)
        if (isUnwritableControl(c)) c = '?';
    return safe;
}

std::string checkedName(std::string_view name) {
    std::string utf8 = text::utf8FromCp1252(name);
    // The NUL test is separate because xmlValidateName reads a C string and would check only the
    // part before the NUL.
    if (name.find('\0') != std::string_view::npos || xmlValidateName(xml(utf8), 0) != 0)
        throw platform::RunError("Error interno: \"" + utf8 + "\" no es un nombre XML válido");
    return utf8;
}

}  // namespace xml
