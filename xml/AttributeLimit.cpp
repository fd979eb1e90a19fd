// One character at a time through a small state machine, so that a piece may end anywhere. In a
// single-byte document the runs of bytes that cannot change the state are found at once (memchr,
// or a table inside a start tag), and lines and characters are counted once per piece, up to
// the tag the limit may have to name and on to the piece's end, instead of byte by byte.
#include "xml/AttributeLimit.h"

#include <array>
#include <cstring>

namespace xml {
namespace {

constexpr std::string_view kComment = "!--";
constexpr std::string_view kCData = "![CDATA[";

constexpr bool isSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool startsWith(std::string_view whole, std::string_view start) { return whole.substr(0, start.size()) == start; }

// What a start tag's name may hold while it is ASCII; the rest ends it, or is taken one at a time.
constexpr std::array<bool, 256> kNameBytes = [] {
    std::array<bool, 256> name{};
    for (unsigned c = 1; c < 0x80; ++c)
        name[c] = !isSpace(c) && c != '/' && c != '>' && c != '=' && c != '"' && c != '\'';
    return name;
}();

// Outside a quoted value and past its name, only these change what a start tag holds.
constexpr std::array<bool, 256> kStartTagChanges = [] {
    std::array<bool, 256> changes{};
    for (const unsigned char c : {'"', '\'', '=', '>'}) changes[c] = true;
    return changes;
}();

const unsigned char* find(const unsigned char* at, const unsigned char* end, unsigned byte) {
    const void* found = std::memchr(at, static_cast<int>(byte), static_cast<std::size_t>(end - at));
    return found == nullptr ? end : static_cast<const unsigned char*>(found);
}

}  // namespace

bool AttributeScan::feed(std::string_view bytes, FirstError& problem) {
    std::string_view rest = bytes;
    if (!m_started) {
        m_pending.append(rest);
        if (m_pending.size() < 2) return false;
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(m_pending[i]); };
        std::size_t skip = 0;
        if (at(0) == 0xFF && at(1) == 0xFE) m_width = 2, m_little = true, skip = 2;
        else if (at(0) == 0xFE && at(1) == 0xFF) m_width = 2, m_little = false, skip = 2;
        else if (at(0) == '<' && at(1) == 0) m_width = 2, m_little = true;
        else if (at(0) == 0 && at(1) == '<') m_width = 2, m_little = false;
        m_started = true;
        const std::string first = m_pending.substr(skip);
        m_pending.clear();
        return feed(first, problem);
    }
    if (m_width == 1) return feedSingleBytes(rest, problem);
    return feedDoubleBytes(rest, problem);
}

bool AttributeScan::feedDoubleBytes(std::string_view bytes, FirstError& problem) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto unitOf = [&](unsigned first, unsigned second) {
        return m_little ? first | (second << 8) : (first << 8) | second;
    };
    std::size_t i = 0;
    if (!m_pending.empty() && !bytes.empty()) {
        const unsigned unit = unitOf(static_cast<unsigned char>(m_pending[0]), byteAt(0));
        m_pending.clear();
        i = 1;
        if (takeUnit(unit, problem)) return true;
    }
    for (; i + 1 < bytes.size(); i += 2)
        if (takeUnit(unitOf(byteAt(i), byteAt(i + 1)), problem)) return true;
    if (i < bytes.size()) m_pending.assign(1, bytes[i]);
    return false;
}

bool AttributeScan::feedSingleBytes(std::string_view bytes, FirstError& problem) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    const unsigned char* counted = at;          // lines and characters are counted up to here
    const unsigned char* markup = nullptr;      // the last '<' met in text in this piece
    const auto placeMarkup = [&] {
        pass(counted, markup);
        counted = markup;
        m_tagLine = m_line;
        m_tagColumn = m_column + 1;
    };
    while (at != end) {
        at = nextChange(at, end);
        if (at == end) break;
        if (m_state == State::Text) markup = at;
        if (change(*at++)) {
            if (markup != nullptr) placeMarkup();
            report(problem);
            return true;
        }
    }
    if (markup != nullptr) placeMarkup();
    pass(counted, end);
    return false;
}

// Most of a document is text, end tags, names and values, where a byte changes nothing until the
// one that changes the state; change() takes that one. A name is gathered on the way.
const unsigned char* AttributeScan::nextChange(const unsigned char* at, const unsigned char* end) {
    switch (m_state) {
    case State::Text: return passText(at, end);
    case State::EndTag:
        while (at != end && *at != '>') ++at;
        return at;
    case State::Comment: return m_run == 0 ? find(at, end, '-') : at;
    case State::CData: return m_run == 0 ? find(at, end, ']') : at;
    case State::Instruction: return m_run == 0 ? find(at, end, '?') : at;
    case State::Declaration: return m_quote != 0 ? find(at, end, m_quote) : at;
    case State::StartTag:
        if (m_naming) {
            const auto* const start = at;
            while (at != end && kNameBytes[*at]) ++at;
            m_name.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(at - start));
        } else if (m_quote != 0) {
            return find(at, end, m_quote);
        } else {
            while (at != end && !kStartTagChanges[*at]) ++at;
        }
        return at;
    case State::Markup:
    case State::Bang:
        break;
    }
    return at;
}

// Text and the markup most of a document is made of, end tags and start tags of an ASCII name
// and no attributes, when the piece holds them whole: none of them leaves a state open, and such
// a tag's name is never needed, as it holds no attribute. Any other markup is left to change(),
// from its '<'.
const unsigned char* AttributeScan::passText(const unsigned char* at, const unsigned char* end) {
    for (;;) {
        while (at != end && *at != '<') ++at;
        if (at == end) return end;
        const unsigned char* tagEnd = at + 1;
        if (tagEnd != end && *tagEnd == '/') {
            while (tagEnd != end && *tagEnd != '>') ++tagEnd;
        } else {
            if (tagEnd != end && (*tagEnd == '!' || *tagEnd == '?')) return at;
            const unsigned char* const name = tagEnd;
            while (tagEnd != end && kNameBytes[*tagEnd]) ++tagEnd;
            if (tagEnd == name || (tagEnd != end && *tagEnd != '>')) return at;
        }
        if (tagEnd == end) return at;
        at = tagEnd + 1;
    }
}

// A UTF-8 continuation byte belongs to the character before it.
void AttributeScan::pass(const unsigned char* from, const unsigned char* to) {
    for (const unsigned char* newLine; (newLine = find(from, to, '\n')) != to; from = newLine + 1) {
        ++m_line;
        m_column = 0;
    }
    for (; from != to; ++from) m_column += (*from & 0xC0) != 0x80;
}

bool AttributeScan::takeUnit(unsigned c, FirstError& problem) {
    ++m_column;
    if (m_state == State::Text && c == '<') {
        m_tagLine = m_line;
        m_tagColumn = m_column;
    }
    if (change(c)) {
        report(problem);
        return true;
    }
    if (c == '\n') {
        ++m_line;
        m_column = 0;
    }
    return false;
}

void AttributeScan::enterDeclaration() {
    m_state = State::Declaration;
    m_quote = 0;
    m_depth = 0;
    for (const char c : m_bang) {
        if (c == '[') ++m_depth;
        if (c == '"' || c == '\'') m_quote = m_quote == 0 ? static_cast<unsigned char>(c) : 0;
    }
}

bool AttributeScan::change(unsigned c) {
    switch (m_state) {
    case State::Text:
        if (c == '<') m_state = State::Markup;
        break;
    case State::Markup:
        if (c == '!') {
            m_state = State::Bang;
            m_bang = "!";
        } else if (c == '?') {
            m_state = State::Instruction;
            m_run = 0;
        } else if (c == '/') {
            m_state = State::EndTag;
        } else {
            m_state = State::StartTag;
            m_attributes = 0;
            m_quote = 0;
            m_naming = true;
            m_name.clear();
            if (c < 0x80 && c != 0) m_name += static_cast<char>(c);
            else m_naming = false, m_name.clear();
        }
        break;
    case State::Bang:
        m_bang += c < 0x80 ? static_cast<char>(c) : '\x7F';
        if (m_bang == kComment) {
            m_state = State::Comment;
            m_run = 0;
        } else if (m_bang == kCData) {
            m_state = State::CData;
            m_run = 0;
        } else if (!startsWith(kComment, m_bang) && !startsWith(kCData, m_bang)) {
            enterDeclaration();
            if (c == '>' && m_depth <= 0 && m_quote == 0) m_state = State::Text;
        }
        break;
    case State::Comment:
        if (c == '>' && m_run >= 2) m_state = State::Text;
        m_run = c == '-' ? m_run + 1 : 0;
        break;
    case State::CData:
        if (c == '>' && m_run >= 2) m_state = State::Text;
        m_run = c == ']' ? m_run + 1 : 0;
        break;
    case State::Instruction:
        if (c == '>' && m_run == 1) m_state = State::Text;
        m_run = c == '?' ? 1 : 0;
        break;
    case State::Declaration:
        if (m_quote != 0) {
            if (c == m_quote) m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '[') {
            ++m_depth;
        } else if (c == ']') {
            --m_depth;
        } else if (c == '>' && m_depth <= 0) {
            m_state = State::Text;
        }
        break;
    case State::EndTag:
        if (c == '>') m_state = State::Text;
        break;
    case State::StartTag:
        if (m_naming) {
            if (isSpace(c) || c == '/' || c == '>') m_naming = false;
            else if (c < 0x80 && c != 0) m_name += static_cast<char>(c);
            else m_naming = false, m_name.clear();
        }
        if (m_quote != 0) {
            if (c == m_quote) m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '=' && ++m_attributes > kMaxAttributes) {
            return true;
        } else if (c == '>') {
            m_state = State::Text;
        }
        break;
    }
    return false;
}

void AttributeScan::report(FirstError& problem) const {
    problem.keep(m_tagLine, m_tagColumn,
                 (m_name.empty() ? std::string("un elemento") : "el elemento <" + m_name + ">") + " tiene más de " +
                     std::to_string(kMaxAttributes) + " atributos, y un documento de intercambio tiene unos pocos");
}

bool tooManyAttributes(std::string_view bytes, FirstError& problem) {
    AttributeScan scan;
    return scan.feed(bytes, problem);
}

}  // namespace xml
