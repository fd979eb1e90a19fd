// One character at a time through a small state machine, so that a piece may end anywhere; runs
// of characters that change nothing but the position are passed over in a tight loop.
#include "xml/AttributeLimit.h"

namespace xml {
namespace {

constexpr std::string_view kComment = "!--";
constexpr std::string_view kCData = "![CDATA[";

bool isSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool startsWith(std::string_view whole, std::string_view start) { return whole.substr(0, start.size()) == start; }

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
    for (const char byte : rest) {
        m_pending += byte;
        if (m_pending.size() < m_width) continue;
        const auto b0 = static_cast<unsigned char>(m_pending[0]);
        const unsigned unit = m_width == 1 ? b0
                              : m_little ? b0 | (static_cast<unsigned char>(m_pending[1]) << 8)
                                         : (b0 << 8) | static_cast<unsigned char>(m_pending[1]);
        m_pending.clear();
        if (takeUnit(unit, problem)) return true;
    }
    return false;
}

bool AttributeScan::feedSingleBytes(std::string_view bytes, FirstError& problem) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at != end) {
        // Most of a document is text, end tags and names, where a character only moves the
        // position until the one that changes the state; takeUnit() takes that one.
        if (m_state == State::Text || m_state == State::EndTag) {
            const unsigned char stop = m_state == State::Text ? '<' : '>';
            for (; at != end && *at != stop; ++at) {
                if (*at == '\n') {
                    ++m_line;
                    m_column = 0;
                } else if ((*at & 0xC0) != 0x80) {
                    ++m_column;
                }
            }
        } else if (m_state == State::StartTag && m_naming) {
            const auto* const start = at;
            while (at != end && *at < 0x80 && *at != 0 && !isSpace(*at) && *at != '/' && *at != '>' &&
                   *at != '=' && *at != '"' && *at != '\'') {
                ++m_column;
                ++at;
            }
            m_name.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(at - start));
        }
        if (at == end) break;
        if (takeUnit(*at++, problem)) return true;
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

bool AttributeScan::takeUnit(unsigned c, FirstError& problem) {
    // A UTF-8 continuation byte belongs to the character before it.
    if (m_width == 2 || (c & 0xC0) != 0x80) ++m_column;
    const bool newLine = c == '\n';
    switch (m_state) {
    case State::Text:
        if (c == '<') {
            m_state = State::Markup;
            m_tagLine = m_line;
            m_tagColumn = m_column;
        }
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
            problem.keep(m_tagLine, m_tagColumn,
                         (m_name.empty() ? std::string("un elemento") : "el elemento <" + m_name + ">") +
                             " tiene más de " + std::to_string(kMaxAttributes) +
                             " atributos, y un documento de intercambio tiene unos pocos");
            return true;
        } else if (c == '>') {
            m_state = State::Text;
        }
        break;
    }
    if (newLine) {
        ++m_line;
        m_column = 0;
    }
    return false;
}

bool tooManyAttributes(std::string_view bytes, FirstError& problem) {
    AttributeScan scan;
    return scan.feed(bytes, problem);
}

}  // namespace xml
