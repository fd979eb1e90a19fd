// cp1252 at the libxml2 boundary: the windows-1252 encoding handler that libxml2 lacks where
// there is no iconv, and the conversion of the adapter's cp1252 text to and from libxml2's UTF-8.
// Private to xml/.
#pragma once

#include <libxml/xmlstring.h>

#include <string>
#include <string_view>

namespace xml {

// Makes "windows-1252" (alias "CP1252") known to libxml2 for reading and saving. Only the first
// call registers it.
void registerCp1252Encoding();

// UTF-8 from libxml2 as cp1252; what cp1252 lacks becomes '?'. Null reads as the empty text.
std::string toCp1252(const xmlChar* s);

// XML 1.0 has no way to write these control characters, not even as references.
bool isUnwritableControl(char c);

// cp1252 text as UTF-8 that XML can carry: undefined bytes and the control characters XML 1.0
// cannot write become '?'.
std::string toXmlText(std::string_view cp1252);

// Text that is UTF-8 already, with the same safety: bytes that are not UTF-8 and control
// characters become '?'.
std::string toXmlTextFromUtf8(std::string_view utf8);

// A cp1252 element or attribute name as UTF-8; a platform::RunError when XML does not allow it.
std::string checkedName(std::string_view name);

}  // namespace xml
