// Reading a file element by element: every element in document order with its attributes and its
// own text in cp1252, files longer than one piece, and the same refusals as a document's load.
#include "xml/ElementStream.h"

#include "platform/RunError.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::ScratchFolder;

// Writes down what it is told: "<name a=v>" when an element opens, "</name>text" when it closes.
class Recorder : public xml::ElementHandler {
public:
    // Feeds small and large XML files through xml::streamElements with handler objects that record
    // or count the calls to opened and closed. Recorder turns each opened into "<name a=v>" and
    // each closed into "</name>" followed by the element's own text, so one vector of strings
    // shows order, attributes, decoded entities and CDATA, and text in cp1252. The failure tests
    // catch platform::RunError and compare its whole message, which names the file and, for
    // malformed content, the line and column. A handler that throws stops the reading, and an
    // over-long start tag is refused before any event.
    void opened(std::string_view name, const std::vector<xml::StreamedAttribute>& attributes) override {
        std::string line = "<" + std::string(name);
        for (const auto& a : attributes) line += " " + a.name + "=" + a.value;
        events.push_back(line + ">");
    }
    // closed comes after every child has closed, so a parent's text is what lies between its
    // children.
    void closed(std::string_view name, const std::string& text) override {
        events.push_back("</" + std::string(name) + ">" + text);
    }
    std::vector<std::string> events;
};

TEST(ElementStream, ElementsInDocumentOrderWithTheirOwnTextInCp1252) {
    ScratchFolder dir;
    const auto file = dir.write("r.xml",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- nota -->\n"
                                "<SERVICIO modulo=\"HORARIOS\" tipo=\"I\">\n"
                                "  <grupo_datos seq=\"A&amp;B\"><dato nombre_dato=\"X\">  Peña &lt;1&gt; </dato>"
                                "<dato nombre_dato=\"Y\"><![CDATA[a<b]]></dato><dato/></grupo_datos>\n"
                                "</SERVICIO>\n");
    Recorder recorder;
    xml::streamElements(file, recorder);
    // The comment and the declaration produce no events, &amp; and &lt; are decoded, CDATA comes
    // through raw, and <dato/> gives an open and a close with empty text.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "<SERVICIO modulo=HORARIOS tipo=I>",
                                   "<grupo_datos seq=A&B>",
                                   "<dato nombre_dato=X>",
                                   "</dato>  Pe\xF1" "a <1> ",
                                   "<dato nombre_dato=Y>",
                                   "</dato>a<b",
                                   "<dato>",
                                   "</dato>",
                                   "</grupo_datos>",
                                   "</SERVICIO>\n  \n",  // the blanks around its child
                               }));
    // attributeValue returns the named attribute's value, or an empty string when the name is
    // absent.
    EXPECT_EQ(xml::attributeValue({{"seq", "S"}, {"registros", "3"}}, "registros"), "3");
    EXPECT_EQ(xml::attributeValue({{"seq", "S"}}, "registros"), "");
}

TEST(ElementStream, AFileOfManyPiecesComesWhole) {
    ScratchFolder dir;
    std::string content = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>";
    for (int i = 0; i < 20000; ++i) content += "<v>" + std::to_string(i) + "\xE1</v>";
    const auto file = dir.write("big.xml", content + "</r>");
    // The file is more than three times 65536 bytes, so it spans several pieces.
    ASSERT_GT(std::filesystem::file_size(file), 3u * 65536u);
    struct Counter : xml::ElementHandler {
        void opened(std::string_view, const std::vector<xml::StreamedAttribute>&) override {}
        void closed(std::string_view name, const std::string& text) override {
            // The count only advances when value i arrives right after value i-1, so 20000 shows
            // every value came whole and in order across piece boundaries.
            if (name == "v" && text == std::to_string(values) + "\xE1") ++values;
        }
        int values = 0;
    } counter;
    xml::streamElements(file, counter);
    EXPECT_EQ(counter.values, 20000);
}

TEST(ElementStream, RefusesWhatTheLoadRefusesNamingTheFileAndPlace) {
    ScratchFolder dir;
    struct Case {
        const char* what;
        std::string content;
        std::string message;  // after "El archivo XML <file> no es válido"
    };
    const Case cases[] = {
        {"unclosed", "<a>\n<b></a>", " (línea 2, columna 8): la etiqueta de cierre </a> no corresponde a <b> (abierta en la línea 2)"},
        {"entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", " (línea 1, columna 28): declara la entidad e, y no se admiten entidades"},
        {"empty", "", ": el documento está vacío"},
        {"text", "\n  resultado anterior", " (línea 2, columna 3): no empieza con un elemento XML (falta '<')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.write("bad.xml", c.content);
        Recorder recorder;
        try {
            xml::streamElements(file, recorder);
            ADD_FAILURE() << "no error";
        } catch (const platform::RunError& e) {
            EXPECT_EQ(std::string(e.what()), "El archivo XML " + file.string() + " no es válido" + c.message);
        }
    }
    try {
        Recorder recorder;
        xml::streamElements(dir.path() / "no-existe.xml", recorder);
        ADD_FAILURE() << "no error";
    } catch (const platform::RunError& e) {
        // Only the prefix is fixed, since the system's words for the failure follow it.
        EXPECT_EQ(std::string(e.what()).rfind("No se puede leer el archivo XML " + (dir.path() / "no-existe.xml").string() + ": ", 0), 0u);
    }
}

TEST(ElementStream, WhatTheHandlerThrowsStopsTheReadingAndComesOut) {
    ScratchFolder dir;
    const auto file = dir.write("r.xml", "<a><b/><c/><d/></a>");
    struct Stopper : xml::ElementHandler {
        void opened(std::string_view name, const std::vector<xml::StreamedAttribute>&) override {
            seen += std::string(name);
            if (name == "c") throw platform::RunError("basta");
        }
        void closed(std::string_view, const std::string&) override {}
        std::string seen;
    } stopper;
    // The inner catch checks the message and rethrows, so EXPECT_THROW also sees the exception's
    // type.
    EXPECT_THROW(
        try { xml::streamElements(file, stopper); } catch (const platform::RunError& e) {
            EXPECT_STREQ(e.what(), "basta");
            throw;
        },
        platform::RunError);
    // "abc" shows d was never opened once c threw.
    EXPECT_EQ(stopper.seen, "abc");
}

}  // namespace

namespace {

// A start tag whose attributes run over several pieces of the file is refused before libxml2
// compares them with each other; one at the limit, split the same way, is read.
TEST(ElementStream, AStartTagWithThousandsOfAttributesIsRefusedAcrossPieces) {
    ScratchFolder dir;
    const auto tag = [](int count) {
        std::string text = "<?xml version=\"1.0\"?>\n<!-- a=b -->\n<SERVICIO";
        for (int i = 0; i < count; ++i) text += " atributo_largo_" + std::to_string(i) + "=\"" + std::string(60, 'v') + "\"";
        return text + "><dato>x</dato></SERVICIO>\n";
    };
    // 100000 attributes of about 84 bytes each make a start tag of roughly 8 MB.
    const auto huge = dir.write("huge.xml", tag(100000));
    Recorder recorder;
    const auto started = std::chrono::steady_clock::now();
    try {
        xml::streamElements(huge, recorder);
        ADD_FAILURE() << "read";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(std::string(e.what()), "El archivo XML " + huge.string() + " no es válido (línea 3, columna 1): "
                                         "el elemento <SERVICIO> tiene más de 1000 atributos, y un documento de "
                                         "intercambio tiene unos pocos");
    }
    // Under five seconds shows the tag was refused without comparing all the attributes with each
    // other.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // No events at all, because the refusal happens at the root's start tag.
    EXPECT_TRUE(recorder.events.empty());

    const auto atLimit = dir.write("limit.xml", tag(1000));  // about 90 KB: two pieces
    Recorder read;
    xml::streamElements(atLimit, read);
    // Four events: SERVICIO and dato each open and close.
    EXPECT_EQ(read.events.size(), 4u);
}

}  // namespace
