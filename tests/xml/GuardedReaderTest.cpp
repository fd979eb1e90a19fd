// The guarded load, by the tree and by the stream: blank text dropped, unreadable files named,
// hostile documents refused.
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using xml::XmlDocument;
using xml::XmlNode;
using testsupport::ScratchFolder;
using xmltest::errorOf;
using xmltest::texts;
using xmltest::readers;

// The tree load and the streamed read must drop text made only of blanks between elements, yet
// keep blanks inside values.
TEST(XmlDocument, BlankTextBetweenElementsGoesAndValuesKeepTheirBlanks) {
    ScratchFolder dir;
    // CRLF and tabs appear between elements; the dato values test blank-only text, surrounding
    // blanks, a blank CDATA section, a CRLF inside a value and mixed content.
    const auto file = dir.write("blank.xml",
                                "<SERVICIO>\r\n  <BLOQUE_DATOS>\n\t<grupo_datos seq=\"A\">\n"
                                "    <dato>   </dato>\n"
                                "    <dato>  a  </dato>\n"
                                "    <dato>\tx</dato>\n"
                                "    <dato><![CDATA[   ]]></dato>\n"
                                "    <dato>l1\r\n  l2</dato>\n"
                                "    <dato>a <b>b</b> <i>c</i></dato>\n"
                                "  </grupo_datos>\n  </BLOQUE_DATOS>\n</SERVICIO>\n");
    auto doc = XmlDocument::load(file);
    const XmlNode section = doc.selectSingle("/SERVICIO/BLOQUE_DATOS");
    // This stops the test if the section is missing, before firstChild() is called on it.
    ASSERT_TRUE(section);
    // The first child is the element, not the blank text that came before it.
    EXPECT_EQ(section.firstChild().name(), "grupo_datos");
    const auto fields = section.firstChild().children("dato");
    // Blank-only text becomes "", while a CDATA section of blanks keeps "   ". The CRLF reads back
    // as LF. For mixed content, "a " plus "b" plus "c" gives "a bc", because the blank between
    // </b> and <i> is dropped as blank text between elements.
    const std::vector<std::string> expected = {"", "  a  ", "\tx", "   ", "l1\n  l2", "a bc"};
    EXPECT_EQ(texts(fields), expected);
    // The blank-only dato has no text node at all, not just an empty one.
    EXPECT_FALSE(fields[0].firstChild());
    // The streamed read must give the same values in the same order.
    xmltest::ElementTexts streamed("dato");
    xml::readStream(file, streamed);
    EXPECT_EQ(streamed.values, expected);
}

TEST(XmlDocument, AMissingOrUnreadableFileIsNamed) {
    ScratchFolder dir;
    const auto missing = dir.path() / "none.xml";
    const auto huge = dir.write("huge.xml", "<a>");
    // 1 << 31 is 2147483648 bytes.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 31);  // sparse: takes no disk space
    // Every reader from readers(), tree and stream alike, must refuse with the same wording.
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(errorOf([&] { reader.read(missing); }),
                  "No se puede leer el archivo XML " + missing.string() + ": no existe");
        EXPECT_EQ(errorOf([&] { reader.read(dir.path()); }),
                  "No se puede leer el archivo XML " + dir.path().string() + ": es una carpeta");
        EXPECT_EQ(errorOf([&] { reader.read(huge); }),
                  "No se puede leer el archivo XML " + huge.string() + ": es demasiado grande");
    }
}

TEST(XmlDocument, HostileDocumentsAreRefusedWithoutReadingAnythingElse) {
    ScratchFolder dir;
    // Its content must never appear in a message.
    const auto secret = dir.write("secret.txt", "SECRETO");
    // file:///C:/... on Windows, file:///tmp/... here: a URL that names the file on either.
    const std::string secretUrl = "file://" + std::string(secret.generic_string().front() == '/' ? "" : "/") +
                                  secret.generic_string();
    // lol0 is "lol", and each lolN holds 10 references to lol(N-1), so lol9 would expand to 10^9
    // copies; the refusal names lol0, the first entity declared.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><l>&lol9;</l>";
    std::string deep;
    // 100000 nested elements, far past the 256 levels allowed.
    for (int i = 0; i < 100000; ++i) deep += "<e>";
    for (int i = 0; i < 100000; ++i) deep += "</e>";
    // 10000001 bytes, one byte over the limit.
    const std::string longText(10'000'001, 'x');
    std::string longPieces = "<a>";  // in many pieces, as references split it
    // 10000 pieces of 1000 'y' each, plus one '&' from each reference: 10010000 bytes in total,
    // though no single piece comes near the limit.
    for (int i = 0; i < 10'000; ++i) longPieces += std::string(1000, 'y') + "&amp;";
    longPieces += "</a>";
    std::string longSections = "<a>";
    // 10001 sections of 1000 bytes make 10001000 bytes; each section is small, so the refusal is
    // the one for text, not for CDATA.
    for (int i = 0; i < 10'001; ++i) longSections += "<![CDATA[" + std::string(1000, 'z') + "]]>";
    longSections += "</a>";

    struct Case { const char* name; std::string content; const char* phrase; };
    const Case cases[] = {
        {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + secretUrl + "\">]><a>&x;</a>",
         "declara la entidad x, y no se admiten entidades"},
        {"external parameter entity", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + secretUrl + "\"> %p;]><a/>",
         "declara la entidad p, y no se admiten entidades"},
        {"unparsed entity", "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"" + secretUrl +
         "\" NDATA n>]><a/>", "declara la entidad u, y no se admiten entidades"},
        {"internal entity", "<!DOCTYPE a [<!ENTITY e \"texto\">]><a>&e;</a>",
         "declara la entidad e, y no se admiten entidades"},
        {"billion laughs", laughs, "declara la entidad lol0, y no se admiten entidades"},
        {"deep nesting", deep, "los elementos se anidan en más de 256 niveles"},
        {"long text", "<a>" + longText + "</a>", "un texto pasa de 10000000 bytes"},
        {"long text in pieces", longPieces, "un texto pasa de 10000000 bytes"},
        {"long CDATA", "<a><![CDATA[" + longText + "]]></a>", "una sección CDATA pasa de 10000000 bytes"},
        {"long CDATA in sections", longSections, "un texto pasa de 10000000 bytes"},
        {"long attribute", "<a v=\"" + longText + "\"/>", "un valor de atributo pasa de 10000000 bytes"},
    };
    for (const auto& c : cases) {
        const auto file = dir.write("hostile.xml", c.content);
        std::string treeMessage;
        for (const auto& reader : readers()) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            const std::string message = errorOf([&] { reader.read(file); });
            // rfind at position 0 returns 0 only when the message starts with this prefix.
            EXPECT_EQ(message.rfind("El archivo XML " + file.string() + " no es válido (línea ", 0), 0u) << message;
            EXPECT_NE(message.find(std::string("): ") + c.phrase), std::string::npos) << message;
            EXPECT_EQ(message.find("SECRETO"), std::string::npos);
            // The same place too.
            if (treeMessage.empty()) treeMessage = message;
            EXPECT_EQ(message, treeMessage);
        }
    }
}

TEST(XmlDocument, AnExternalDtdIsNeitherLoadedNorAnObstacle) {
    ScratchFolder dir;
    dir.write("school.dtd", "<!ENTITY nombre \"SECRETO\">");
    // The external DTD is not read, yet the document loads and its text is there.
    auto doc = XmlDocument::load(dir.write("d.xml", "<!DOCTYPE a SYSTEM \"school.dtd\"><a>x</a>"));
    EXPECT_EQ(doc.documentElement().text(), "x");
    const auto withEntity = dir.write("e.xml", "<!DOCTYPE a SYSTEM \"school.dtd\"><a>&nombre;</a>");
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.name);
        // The entity declared only in the unread DTD counts as undefined for each reader.
        EXPECT_NE(errorOf([&] { reader.read(withEntity); }).find("la entidad &nombre; no está definida"), std::string::npos);
    }
}

}  // namespace
