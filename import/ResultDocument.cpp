// The frame of the result around the teacher groups, element by element in the order the result
// holds them.
#include "import/ResultDocument.h"

namespace importrun {

void startGroup(xml::StreamWriter& result, std::string_view seq) {
    result.startElement("grupo_datos");
    result.attribute("seq", seq);
}

void appendValue(xml::StreamWriter& result, std::string_view name, std::string_view value) {
    result.leafElement("dato", "nombre_dato", name, value);
}

void startResult(xml::StreamWriter& result, const ResultHeader& header) {
    result.startElement("SERVICIO");
    result.attribute("modulo", "HORARIOS");
    result.attribute("tipo", "I");
    result.attribute("autor", "HORARIOS");
    result.attributeUtf8("fecha", header.fecha);
    result.startElement("BLOQUE_DATOS");
    startGroup(result, "ANNO_ACADEMICO");
    appendValue(result, "C_ANNO", header.schoolYear);
    result.endElement();
    startGroup(result, "HORARIOS_REGULARES");
    result.attribute("registros", header.teacherCount);
}

void endResult(xml::StreamWriter& result) {
    result.endElement();  // HORARIOS_REGULARES
    result.endElement();  // BLOQUE_DATOS
    result.endElement();  // SERVICIO
}

}  // namespace importrun
