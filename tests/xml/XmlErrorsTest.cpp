// libxml2's errors as the user reads them: a Spanish phrase with the line and column.
#include "xml/ElementStream.h"
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using testsupport::ScratchFolder;
using xmltest::errorOf;

// Each case gives the content, the expected "(línea, columna)" and the Spanish phrase, and every
// reader in xmltest::readers() must report the same message.
TEST(XmlDocument, AMalformedDocumentIsReportedWithItsLineAndColumn) {
    struct Case { const char* name; std::string content; std::string where; std::string phrase; };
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
        {"xml version 2.0", "<?xml version=\"2.0\"?>\n<a/>", "(línea 1, columna 20)",
         "la versión de XML 2.0 no está admitida; debe ser 1.0"},
        {"double hyphen in a comment", "<a>\n<!-- uno -- dos -->\n</a>", "(línea 2, columna 10)",
         "un comentario contiene dos guiones seguidos (--), que no se admiten dentro de un comentario"},
        {"name too long", "<a>\n<" + std::string(50001, 'n') + "/>\n</a>", "(línea 2, columna 2)",
         "un nombre es demasiado largo"},
        {"standalone neither yes nor no", "<?xml version=\"1.0\" standalone=\"quizá\"?><a/>",
         "(línea 1, columna 33)", "el valor de standalone en la declaración XML debe ser 'yes' o 'no'"},
        {"missing equals sign", "<a seq \"1\"/>", "(línea 1, columna 8)",
         "el atributo seq no tiene valor"},
        {"hexadecimal reference that is no number", "<a>&#xZZ;</a>", "(línea 1, columna 7)",
         "una referencia de carácter hexadecimal (&#x...;) no es válida"},
        {"CDATA end in text", "<a>x ]]> y</a>", "(línea 1, columna 6)", "aparece ']]>' fuera de una sección CDATA"},
        {"too many attributes", "<?xml version=\"1.0\"?>\n<SERVICIO" + [] {
             // This builds attributes a0 through a1000, which is 1001 attributes and one past the
             // limit of 1000.
             std::string attributes;
             for (int i = 0; i <= 1000; ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
             return attributes;
         }() + "/>", "(línea 2, columna 1)",
         "el elemento <SERVICIO> tiene más de 1000 atributos, y un documento de intercambio tiene unos pocos"},
    };
    ScratchFolder dir;
    // Every case is written under the same file name, and the path in the message is taken from
    // the file that was written.
    for (const auto& c : cases) {
        const auto file = dir.write("bad.xml", c.content);
        for (const auto& reader : xmltest::readers()) {
            // The trace names the case and the reader, so a failure shows which pair broke.
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            // The whole message is the path, then the location in parentheses, then the phrase.
            EXPECT_EQ(errorOf([&] { reader.read(file); }),
                      "El archivo XML " + file.string() + " no es válido " + c.where + ": " + c.phrase);
        }
    }
}

}  // namespace

namespace {

// This builds a SERVICIO start tag with count single-quoted attributes a0 through a(count-1), each
// value itself holding an '=', then a BLOQUE_DATOS child. For example, count 2 gives "<SERVICIO
// a0='v=0' a1='v=1'><BLOQUE_DATOS/></SERVICIO>", which has four '=' but only two attributes.
std::string withAttributes(int count, const std::string& before = "") {
    std::string tag = before + "<SERVICIO";
    for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "='v=" + std::to_string(i) + "'";
    return tag + "><BLOQUE_DATOS/></SERVICIO>";
}

// libxml2 compares each attribute of a tag with every other one; 100,000 of them took most of a
// minute. They are refused at once, and every '=' that is no attribute's is left out of the count.
TEST(XmlDocument, AStartTagWithThousandsOfAttributesIsRefusedAtOnce) {
    ScratchFolder dir;
    // 100,000 attributes, far past the limit, to show that the refusal comes before the slow
    // comparison.
    const auto huge = dir.write("huge.xml", withAttributes(100000));
    // 2000 '=' in a comment and 2000 in a processing instruction, none of which belong to any
    // attribute.
    const std::string quoted = "<!-- " + std::string(2000, '=') + " -->\n<?pi " + std::string(2000, '=') + "?>\n";
    struct Case { const char* name; std::string content; };
    // Every case here must load. Counting each '=' would refuse them: the first has exactly 1000
    // attributes but 2000 '=', and the others hold thousands of '=' in comments, CDATA, processing
    // instructions or text.
    const Case loaded[] = {
        {"exactly the limit, each value holding an '='", withAttributes(1000)},
        {"'=' in a comment and a processing instruction before it", "<?xml version='1.0'?>\n" + quoted + withAttributes(10)},
        {"'=' in CDATA and in a processing instruction inside",
         "<a><![CDATA[" + std::string(3000, '=') + "]]><?pi " + std::string(3000, '=') + "?></a>"},
        {"'=' in text written as UTF-16", ""},
    };
    std::string utf16 = "\xFE\xFF";  // UTF-16BE: the limit holds there too
    // Each byte of the 1001-attribute tag is preceded by a zero byte, so the attributes never
    // appear as plain single-byte text.
    for (const char ch : withAttributes(1001)) utf16 += std::string{'\0', ch};
    const auto utf16File = dir.write("utf16.xml", utf16);
    for (const auto& reader : xmltest::readers()) {
        SCOPED_TRACE(reader.name);
        // The timer holds the refusal under 5 seconds.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(errorOf([&] { reader.read(huge); }),
                  "El archivo XML " + huge.string() + " no es válido (línea 1, columna 1): el elemento <SERVICIO> "
                  "tiene más de 1000 atributos, y un documento de intercambio tiene unos pocos");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

        for (const auto& c : loaded) {
            SCOPED_TRACE(c.name);
            std::string content = c.content;
            if (content.empty()) {  // UTF-16LE with its byte-order mark: "<a>" + 2000 '=' + "</a>"
                const std::string ascii = "<a b='1'>" + std::string(2000, '=') + "</a>";
                content = "\xFF\xFE";
                // Little-endian order: each character comes before its zero byte, after the FF FE
                // mark.
                for (const char ch : ascii) content += std::string{ch, '\0'};
            }
            const auto file = dir.write("ok.xml", content);
            EXPECT_NO_THROW(reader.read(file));
        }
        // The big-endian file with 1001 attributes must be refused with the same message and
        // location as the single-byte one.
        EXPECT_EQ(errorOf([&] { reader.read(utf16File); }),
                  "El archivo XML " + utf16File.string() + " no es válido (línea 1, columna 1): el elemento <SERVICIO> "
                  "tiene más de 1000 atributos, y un documento de intercambio tiene unos pocos");
    }
}

// The scan reads a document in pieces of 64 KiB: a tag whose name crosses from one piece to the
// next, after lines of text with accents, comments and CDATA holding '<' and '=', is placed and
// named as in a document of one piece.
TEST(XmlDocument, TheAttributeLimitPlacesATagAcrossPiecesByLineAndCharacter) {
    // Each line holds '<' and '=' in an attribute, a comment and CDATA, plus two-byte characters,
    // so byte offsets and character columns differ. lines counts the newlines written so far.
    std::string content = "<SERVICIO>\n";
    int lines = 1;
    const std::string line = "<dato a=\"x\">Pe\xC3\xB1" "a ma\xC3\xB1" "ana</dato><!-- a=b <c> --><![CDATA[<x=y>]]>\n";
    while (content.size() < 60000) {
        content += line;
        ++lines;
    }
    // The tag's '<' lands at byte 65,526, so the first 64 KiB piece ends after '<' and nine
    // characters of the name.
    const std::size_t tagAt = 65536 - 10;  // the name's first characters in the first piece
    const std::string padStart = "<!--", padEnd = "-->\n";
    // The comment is filled with x's so that the two spaces before the tag begin exactly at tagAt
    // - 2; the 4 and 4 are the lengths of the comment's opening and closing.
    content += padStart + std::string(tagAt - 2 - content.size() - padStart.size() - padEnd.size(), 'x') + padEnd;
    ++lines;
    const std::string name = "grupo_datos_con_un_nombre_largo";
    std::string attributes;
    for (int i = 0; i <= 1000; ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
    // The tag line starts with two spaces, so its column is 3, and it is line lines + 1 because
    // lines counts the newlines before it.
    content += "  <" + name + attributes + "/>\n</SERVICIO>\n";
    // If the filler arithmetic were off, the name would not cross the boundary, so the test stops
    // here.
    ASSERT_EQ(content.find("  <" + name), tagAt - 2);

    ScratchFolder dir;
    const auto file = dir.write("long.xml", content);
    const std::string expected = "El archivo XML " + file.string() + " no es válido (línea " + std::to_string(lines + 1) +
                                 ", columna 3): el elemento <" + name +
                                 "> tiene más de 1000 atributos, y un documento de intercambio tiene unos pocos";
    for (const auto& reader : xmltest::readers()) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(errorOf([&] { reader.read(file); }), expected);
    }
    // This handler ignores every event, so streamElements reaches the tag and must fail with the
    // very message the readers give.
    struct Nothing : xml::ElementHandler {
        void opened(std::string_view, const std::vector<xml::StreamedAttribute>&) override {}
        void closed(std::string_view, const std::string&) override {}
    } nothing;
    EXPECT_EQ(errorOf([&] { xml::streamElements(file, nothing); }), expected);
}

// Where the scan's 64 KiB pieces meet inside the markup most documents are made of (end tags,
// start tags without attributes), inside a character, or just after a '<', the tag with too many
// attributes that follows is still found and placed by line and character; markup that only
// opens like such a tag ("<!--x>") hides the tag inside it.
TEST(XmlDocument, TheAttributeLimitReadsPlainMarkupAcrossPieces) {
    constexpr std::size_t kPiece = 65536;
    std::string bigTag = "<grupo_datos";
    for (int i = 0; i <= 1000; ++i) bigTag += " a" + std::to_string(i) + "='v'";
    bigTag += "/>";
    // cut is how many bytes of before lie in the first piece; for "an end tag", cut 9 leaves
    // "<dato>x</" in the first piece and puts "dato>" in the second.
    struct Case {
        const char* name;
        std::string before;  // its byte `cut` is the first of the second piece
        std::size_t cut;
        std::string after;
        bool refused;
    };
    // Some cuts: cut 2 splits "<d" from "ato>". Cut 9 on the two-byte case falls between the bytes
    // of one character. Cut 14 puts the big tag's '<', or the newline before its line, first in
    // the second piece. In the last two cases the big tag sits inside a comment, so it must load.
    const Case cases[] = {
        {"an end tag", "<dato>x</dato>", 9, "<dato>Pe\xC3\xB1" "a</dato>" + bigTag, true},
        {"a start tag's name", "<dato>x</dato>", 2, "<dato>" + bigTag + "</dato>", true},
        {"a start tag's '>'", "<grupo_datos>", 12, bigTag + "</grupo_datos>", true},
        {"a two-byte character", "<dato>Pe\xC3\xB1" "a</dato>", 9, bigTag, true},
        {"a three-byte character before the tag", "<dato>\xE2\x82\xAC</dato>", 7, bigTag, true},
        {"the tag's '<'", "<dato>x</dato>" + bigTag, 14, "", true},
        {"the line before the tag", "<dato>x</dato>\n", 14, "<dato>y</dato>" + bigTag, true},
        {"a comment opened like a tag", "<!--x> " + bigTag + " -->", 3, "<dato>x</dato>", false},
        {"a comment after text", "x<!--y> " + bigTag + " -->", 20, "", false},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A line of text long enough to reach from one piece into the next, then the case.
        const std::string head = "<SERVICIO>\n<dato>a\xC3\xB1o</dato>\n";
        // The x filler extends the same line as the head's last newline, so its length makes
        // before start at byte kPiece - cut, and the x's count toward the tag's column.
        std::string content =
            head + std::string(kPiece - head.size() - c.cut, 'x') + c.before + c.after + "\n</SERVICIO>\n";
        ASSERT_EQ(content.substr(kPiece - c.cut, c.before.size()), c.before);
        const auto file = dir.write("pieces.xml", content);
        const std::size_t tagAt = content.find("<grupo_datos ");
        // This is the text of the tag's line before its '<', from just after the previous newline.
        const std::string line = content.substr(0, tagAt).substr(content.rfind('\n', tagAt) + 1);
        int characters = 1;  // the '<' itself
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so "Pe\xC3\xB1a" counts as 4
        // characters, not 5 bytes.
        for (const char byte : line) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        // The line number is one more than the count of newlines before the tag.
        const long lineNumber = 1 + std::count(content.begin(), content.begin() + static_cast<long>(tagAt), '\n');
        for (const auto& reader : xmltest::readers()) {
            SCOPED_TRACE(reader.name);
            if (!c.refused) {
                EXPECT_NO_THROW(reader.read(file));
                continue;
            }
            EXPECT_EQ(errorOf([&] { reader.read(file); }),
                      "El archivo XML " + file.string() + " no es válido (línea " + std::to_string(lineNumber) +
                          ", columna " + std::to_string(characters) +
                          "): el elemento <grupo_datos> tiene más de 1000 atributos, y un documento de intercambio "
                          "tiene unos pocos");
        }
    }
}

}  // namespace
