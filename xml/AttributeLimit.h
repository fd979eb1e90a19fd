// A start tag with more attributes than any school document has is refused before libxml2 reads
// it: libxml2 checks every attribute of a tag against every other one, so its time grows with the
// square of their number (a root element with 100,000 attributes took most of a minute). Private
// to xml/.
#pragma once

#include "xml/XmlErrors.h"

#include <cstddef>
#include <string_view>

namespace xml {

inline constexpr std::size_t kMaxAttributes = 1000;

// Looks through the document's bytes (UTF-8, a single-byte code page, or UTF-16 with or without
// its byte-order mark) in one pass. When a start tag has more than kMaxAttributes attributes,
// keeps in `problem` where it starts and what is wrong, and returns true. Comments, CDATA
// sections, processing instructions and the document type declaration are passed over.
bool tooManyAttributes(std::string_view bytes, FirstError& problem);

}  // namespace xml
