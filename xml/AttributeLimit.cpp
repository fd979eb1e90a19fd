// Counting the attributes of each start tag without parsing: in a well-formed tag every '='
// outside a quoted value separates an attribute's name from its value.
#include "xml/AttributeLimit.h"

#include <string>

namespace xml {
namespace {

// The document's characters as code units: bytes, or 16-bit units in either byte order. Only
// the ASCII ones matter here; every other unit is passed over as it is.
class Units {
public:
    explicit Units(std::string_view bytes) : m_bytes(bytes) {
        const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
        if (at(0) == 0xFF && at(1) == 0xFE) m_width = 2, m_little = true, m_start = 2;
        else if (at(0) == 0xFE && at(1) == 0xFF) m_width = 2, m_little = false, m_start = 2;
        else if (at(0) == '<' && at(1) == 0) m_width = 2, m_little = true;
        else if (at(0) == 0 && at(1) == '<') m_width = 2, m_little = false;
        m_size = (bytes.size() - m_start) / m_width;
    }

    std::size_t size() const { return m_size; }

    unsigned operator[](std::size_t i) const {
        const std::size_t at = m_start + i * m_width;
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(m_bytes[at + k]); };
        if (m_width == 1) return byte(0);
        return m_little ? byte(0) | (byte(1) << 8) : (byte(0) << 8) | byte(1);
    }

    // Whether the units from `i` on spell `ascii`.
    bool spells(std::size_t i, std::string_view ascii) const {
        if (i + ascii.size() > m_size) return false;
        for (std::size_t k = 0; k < ascii.size(); ++k)
            if ((*this)[i + k] != static_cast<unsigned char>(ascii[k])) return false;
        return true;
    }

    // A unit that begins a character: in UTF-8, any byte but a continuation byte.
    bool beginsCharacter(std::size_t i) const { return m_width == 2 || ((*this)[i] & 0xC0) != 0x80; }

private:
    std::string_view m_bytes;
    std::size_t m_width = 1;
    bool m_little = true;
    std::size_t m_start = 0;
    std::size_t m_size = 0;
};

bool isSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The index just past `end` from `i` on, or the end of the units.
std::size_t after(const Units& units, std::size_t i, std::string_view end) {
    for (; i < units.size(); ++i)
        if (units.spells(i, end)) return i + end.size();
    return units.size();
}

// Past the '>' that closes a declaration, outside quotes and brackets.
std::size_t afterDeclaration(const Units& units, std::size_t i) {
    unsigned quote = 0;
    int depth = 0;
    for (; i < units.size(); ++i) {
        const unsigned c = units[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i + 1;
        }
    }
    return units.size();
}

// The element's name as written, when it is ASCII (it always is in a school document).
std::string nameAt(const Units& units, std::size_t i) {
    std::string name;
    for (; i < units.size() && !isSpace(units[i]) && units[i] != '/' && units[i] != '>'; ++i) {
        if (units[i] >= 0x80 || units[i] == 0) return {};
        name += static_cast<char>(units[i]);
    }
    return name;
}

}  // namespace

bool tooManyAttributes(std::string_view bytes, FirstError& problem) {
    const Units units(bytes);
    int line = 1;
    std::size_t lineStart = 0;
    const auto column = [&](std::size_t at) {
        int characters = 1;
        for (std::size_t k = lineStart; k < at; ++k) characters += units.beginsCharacter(k) ? 1 : 0;
        return characters;
    };
    for (std::size_t i = 0; i < units.size();) {
        const unsigned c = units[i];
        if (c == '\n') {
            ++line;
            lineStart = ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        if (units.spells(i, "<!--")) { i = after(units, i + 4, "-->"); continue; }
        if (units.spells(i, "<![CDATA[")) { i = after(units, i + 9, "]]>"); continue; }
        if (units.spells(i, "<?")) { i = after(units, i + 2, "?>"); continue; }
        if (units.spells(i, "<!")) { i = afterDeclaration(units, i + 2); continue; }
        // A start or end tag; only start tags have attributes.
        const std::size_t start = i;
        std::size_t attributes = 0;
        unsigned quote = 0;
        for (++i; i < units.size(); ++i) {
            const unsigned t = units[i];
            if (quote != 0) {
                if (t == quote) quote = 0;
            } else if (t == '"' || t == '\'') {
                quote = t;
            } else if (t == '=') {
                if (++attributes > kMaxAttributes) {
                    const std::string name = nameAt(units, start + 1);
                    problem.keep(line, column(start),
                                 (name.empty() ? std::string("un elemento") : "el elemento <" + name + ">") +
                                     " tiene más de " + std::to_string(kMaxAttributes) +
                                     " atributos, y un documento de intercambio tiene unos pocos");
                    return true;
                }
            } else if (t == '>') {
                ++i;
                break;
            }
        }
        // Line breaks inside the tag count for the lines after it.
        for (std::size_t k = start; k < i; ++k)
            if (units[k] == '\n') ++line, lineStart = k + 1;
    }
    return false;
}

}  // namespace xml
