// The characters libxml2's save writes as references, in element text and in attribute values,
// and the tables that give each cp1252 byte its escaped UTF-8 once.
#include "xml/Escaping.h"

#include "text/Cp1252.h"
#include "xml/Cp1252Encoding.h"

namespace xml {
namespace {

void escapeTextCharacter(std::string& out, char c) {
    switch (c) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '\r': out += "&#13;"; break;
    default: out += c;
    }
}

// An attribute's value escapes what text does, and the blanks that would change and its quote.
void escapeAttributeCharacter(std::string& out, char c) {
    switch (c) {
    case '\n': out += "&#10;"; break;
    case '\t': out += "&#9;"; break;
    case '"': out += "&quot;"; break;
    default: escapeTextCharacter(out, c);
    }
}

template <typename Escape>
EscapeTable escapeTable(Escape escape) {
    EscapeTable table{};
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        std::string out;
        if (b >= 0x80) {
            if (text::isDefinedInCp1252(c)) text::appendUtf8FromCp1252(out, std::string_view(&c, 1));
            else out += '?';
        } else if (isUnwritableControl(c)) {
            out += '?';
        } else {
            escape(out, c);
        }
        out.copy(table[b].bytes, sizeof table[b].bytes);
        table[b].size = static_cast<std::uint8_t>(out.size());
    }
    return table;
}

}  // namespace

void appendEscapedAttribute(std::string& out, std::string_view utf8) {
    for (const char c : toXmlTextFromUtf8(utf8)) escapeAttributeCharacter(out, c);
}

const EscapeTable& textBytes() {
    static const EscapeTable table = escapeTable(escapeTextCharacter);
    return table;
}

const EscapeTable& attributeBytes() {
    static const EscapeTable table = escapeTable(escapeAttributeCharacter);
    return table;
}

}  // namespace xml
