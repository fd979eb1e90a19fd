// The result document, written as a stream around the teacher groups: the input document's
// prolog (declaration, comments, processing instructions), then SERVICIO with BLOQUE_DATOS, the
// school-year group and the HORARIOS_REGULARES group that holds one group per teacher.
#pragma once

#include "xml/StreamWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace importrun {

struct ResultHeader {
    std::string fecha;       // UTF-8, as the user's locale writes it
    std::string schoolYear;  // cp1252, at most 4 characters
    std::int64_t teacherCount = 0;
};

// Writes SERVICIO, BLOQUE_DATOS and the school-year group, and leaves the HORARIOS_REGULARES
// group open for the teacher groups.
void startResult(xml::StreamWriter& result, const ResultHeader& header);

// Closes the HORARIOS_REGULARES group and what holds it.
void endResult(xml::StreamWriter& result);

// Opens a grupo_datos with its seq; the caller adds attributes and content, then closes it.
void startGroup(xml::StreamWriter& result, std::string_view seq);

// Writes <dato nombre_dato="name">value</dato>.
void appendValue(xml::StreamWriter& result, std::string_view name, std::string_view value);

}  // namespace importrun
