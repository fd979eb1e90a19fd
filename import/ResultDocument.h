// The result document: the loaded school document emptied in place and rebuilt with Veltrana's
// groups, keeping every node outside the root (declaration, comments, processing instructions).
#pragma once

#include "exchange/ExchangeDocument.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace importrun {

struct ResultHeader {
    std::string fecha;       // UTF-8, as the user's locale writes it
    std::string schoolYear;  // cp1252, at most 4 characters
    std::int64_t teacherCount = 0;
};

// Removes the old root with every block in it, then appends SERVICIO with BLOQUE_DATOS, the
// school-year group and an empty HORARIOS_REGULARES group, which it returns.
xml::XmlNode rebuildDocument(exchange::ExchangeDocument& document, const ResultHeader& header);

// A new grupo_datos with its seq, not yet placed.
xml::XmlNode newGroup(xml::XmlDocument& document, std::string_view seq);

// Appends <dato nombre_dato="name">value</dato> to `parent`.
void appendValue(xml::XmlDocument& document, xml::XmlNode parent, std::string_view name,
                 std::string_view value);

}  // namespace importrun
