// A start tag with more attributes than any school document has is refused before libxml2 reads
// it: libxml2 checks every attribute of a tag against every other one, so its time grows with the
// square of their number (a root element with 100,000 attributes took most of a minute). Private
// to xml/.
#pragma once

#include "xml/XmlErrors.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace xml {

inline constexpr std::size_t kMaxAttributes = 1000;

// Looks through a document's bytes as they come, in pieces of any size, in one pass: UTF-8, a
// single-byte code page, or UTF-16 with or without its byte-order mark. In a well-formed start
// tag every '=' outside a quoted value belongs to one attribute; comments, CDATA sections,
// processing instructions and declarations are passed over.
class AttributeScan {
public:
    // The next bytes. True, with `problem` kept (where the tag starts, what is wrong), once a
    // start tag has more than kMaxAttributes attributes.
    bool feed(std::string_view bytes, FirstError& problem);

private:
    enum class State { Text, Markup, Bang, Comment, CData, Instruction, Declaration, EndTag, StartTag };

    bool feedSingleBytes(std::string_view bytes, FirstError& problem);
    bool feedDoubleBytes(std::string_view bytes, FirstError& problem);
    const unsigned char* nextChange(const unsigned char* at, const unsigned char* end);
    static const unsigned char* passText(const unsigned char* at, const unsigned char* end);
    void pass(const unsigned char* from, const unsigned char* to);
    bool takeUnit(unsigned unit, FirstError& problem);
    // The state after one more character; true once the tag has one attribute too many.
    bool change(unsigned unit);
    void report(FirstError& problem) const;
    void enterDeclaration();

    // The encoding, told by the first two bytes.
    bool m_started = false;
    std::size_t m_width = 1;
    bool m_little = true;
    std::string m_pending;  // the first byte of a unit not complete yet (and of the document, until a second comes)

    State m_state = State::Text;
    int m_line = 1;
    int m_column = 0;  // characters on the line so far (in a single-byte document, up to the last piece's end)
    int m_tagLine = 0, m_tagColumn = 0;
    std::string m_name;       // the start tag's name, while it is ASCII
    bool m_naming = false;
    std::string m_bang;       // what follows "<" in "<!--", "<![CDATA[" or "<!DOCTYPE"
    unsigned m_quote = 0;
    int m_depth = 0;          // brackets open in a declaration
    int m_run = 0;            // '-' or ']' seen in a row, or 1 after '?'
    std::size_t m_attributes = 0;
};

// The whole document at once.
bool tooManyAttributes(std::string_view bytes, FirstError& problem);

}  // namespace xml
