// libxml2's errors as the user reads them: a Spanish phrase with the line and column.
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ScratchFolder;
using xmltest::errorOf;

TEST(XmlDocument, AMalformedDocumentIsReportedWithItsLineAndColumn) {
    struct Case { const char* name; std::string content; const char* where; const char* phrase; };
    const Case cases[] = {
        {"tag mismatch", "<a>\n <b>\n  <dato>x</datos>\n</b></a>", "(línea 3, columna 18)",
         "la etiqueta de cierre </datos> no corresponde a <dato> (abierta en la línea 3)"},
        {"cut short", "<a>\n <b>\n  <dato>x</dato>\n", "(línea 4, columna 1)",
         "el archivo termina sin cerrar la etiqueta <b> (abierta en la línea 2)"},
        {"bare ampersand", "<a>\n<b>x & y</b></a>", "(línea 2, columna 7)",
         "un carácter & no empieza ninguna referencia (escríbalo como &amp;)"},
        {"undefined entity", "<a>&ntilde;</a>", "(línea 1, columna 12)", "la entidad &ntilde; no está definida"},
        {"unquoted attribute", "<a b=c/>", "(línea 1, columna 6)",
         "falta la comilla al principio de un valor de atributo"},
        {"duplicate attribute", "<a seq=\"1\" seq=\"2\"/>", "(línea 1, columna 19)", "el atributo seq está repetido"},
        {"two roots", "<a/>\n<b/>", "(línea 2, columna 1)", "hay contenido después del final del elemento raíz"},
        {"empty", "", "(línea 1, columna 1)", "el documento está vacío"},
        {"text before the root", "Exportado\n<a/>", "(línea 1, columna 1)",
         "no empieza con un elemento XML (falta '<')"},
        {"utf-16 declared, utf-8 written", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
         "(línea 1, columna 38)", "el contenido no corresponde a la codificación declarada"},
        {"latin-1 without declaration", "<a>\xE1</a>", "(línea 1, columna 4)",
         "el texto no está en UTF-8; la declaración XML debe indicar su codificación"},
        {"control character", "<a>x\x01</a>", "(línea 1, columna 5)", "carácter no permitido (código 1)"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-nada\"?><a/>", "(línea 1, columna 38)",
         "la codificación x-nada no está admitida"},
        {"undeclared prefix", "<a><y:b/></a>", "(línea 1, columna 8)",
         "el prefijo de espacio de nombres y no está declarado"},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        const auto file = dir.write("bad.xml", c.content);
        for (const auto& reader : xmltest::readers()) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            EXPECT_EQ(errorOf([&] { reader.read(file); }),
                      "El archivo XML " + file.string() + " no es válido " + c.where + ": " + c.phrase);
        }
    }
}

}  // namespace
