// The streamed save against the whole save: for every kind of prolog, encoding and value, a tree
// written element by element gives the very bytes that XmlDocument::save gives the same tree.
#include "xml/StreamReader.h"
#include "xml/StreamWriter.h"
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ScratchFolder;
using xml::XmlDocument;
using xml::XmlNode;
using xmltest::entries;
using xmltest::errorOf;

// With utf8 set, the value is passed through the UTF-8 calls instead of the plain ones.
struct Attribute {
    std::string name;
    std::string value;
    bool utf8 = false;
};

// A tree described once and then built in two ways: as nodes for the whole save and as calls to
// the stream writer.
struct Element {
    std::string name;
    std::vector<Attribute> attributes;
    std::string text;
    std::vector<Element> children;
};

// Recursive: attributes in order, then the text, set even when empty, then each child built and
// appended.
XmlNode built(XmlDocument& doc, const Element& e) {
    XmlNode node = doc.createElement(e.name);
    for (const auto& a : e.attributes) {
        if (a.utf8) node.setAttributeUtf8(a.name, a.value);
        else node.setAttribute(a.name, a.value);
    }
    node.setText(e.text);
    for (const auto& child : e.children) node.appendChild(built(doc, child));
    return node;
}

// With `leaves`, an element of one attribute and no children is written by leafElement().
void streamed(xml::StreamWriter& writer, const Element& e, bool leaves = false) {
    // leafElement takes exactly one plain attribute and no children; anything else, including a
    // UTF-8 attribute, takes the general path.
    if (leaves && e.attributes.size() == 1 && !e.attributes[0].utf8 && e.children.empty()) {
        writer.leafElement(e.name, e.attributes[0].name, e.attributes[0].value, e.text);
        return;
    }
    // The order matters: attributes must come before text, since the writer refuses an attribute
    // after content.
    writer.startElement(e.name);
    for (const auto& a : e.attributes) {
        if (a.utf8) writer.attributeUtf8(a.name, a.value);
        else writer.attribute(a.name, a.value);
    }
    // Written even when empty. The trees here give text only to elements without children, because
    // the writer refuses a child after non-empty text.
    writer.text(e.text);
    for (const auto& child : e.children) streamed(writer, child, leaves);
    writer.endElement();
}

// The old root out, the new one in, the whole saved: what the streamed save must equal.
std::string savedWhole(const std::filesystem::path& input, const Element& root, const std::filesystem::path& out) {
    // The loaded input keeps its prolog and the nodes around the root; only the root is replaced
    // before saving.
    auto doc = XmlDocument::load(input);
    doc.documentNode().removeChild(doc.documentElement());
    doc.documentNode().appendChild(built(doc, root));
    doc.save(out);
    return ScratchFolder::read(out);
}

std::string savedStreamed(const std::filesystem::path& input, const Element& root, const std::filesystem::path& out,
                          bool leaves = false) {
    // The read is used only for the input's prolog, which the writer copies around the new root.
    xmltest::ElementTexts nothing("");
    const xml::Prolog prolog = xml::readStream(input, nothing);
    xml::StreamWriter writer(out, prolog);
    streamed(writer, root, leaves);
    writer.finish();
    return ScratchFolder::read(out);
}

// UTF-16 little endian with its byte order mark, made by putting a zero byte after each byte;
// right only for ASCII input.
std::string utf16le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

// All 256 byte values in order, NUL included.
std::string everyByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Every value a cp1252 text may hold that needs care: markup characters, blanks that an attribute
// must escape, letters outside Latin-1, bytes cp1252 leaves undefined, control characters, and
// every byte in one value.
Element resultTree() {
    const std::vector<std::string> values = {
        "", "A & B <x> \"q\" 'a'", "tab\there", "cr\r\nlf", "Mu\xF1oz \x80 \x8E \x9F", "\x01 control", "\x81 indefinido",
        " 2023 ", everyByte(),
    };
    // fecha is given as UTF-8 through the utf8 flag.
    Element root{"SERVICIO",
                 {{"modulo", "HORARIOS"}, {"fecha", "11/12/2025 10:40:00 \xC4\x81 \xE2\x82\xAC \xFF", true}},
                 "",
                 {}};
    Element data{"BLOQUE_DATOS", {}, "", {}};
    Element group{"grupo_datos", {{"seq", "HORARIOS_REGULARES"}, {"registros", "2"}}, "", {}};
    // Each value is used both as the nombre_dato attribute and as the text of one dato, next to a
    // second dato with empty text.
    for (std::size_t i = 0; i < values.size(); ++i) {
        Element activity{"grupo_datos", {{"seq", "ACTIVIDAD_" + std::to_string(i + 1)}}, "", {}};
        activity.children.push_back({"dato", {{"nombre_dato", values[i]}}, values[i], {}});
        activity.children.push_back({"dato", {{"nombre_dato", "X"}}, "", {}});
        group.children.push_back(std::move(activity));
    }
    // An empty group at the end checks an element closed in its start tag.
    group.children.push_back({"grupo_datos", {}, "", {}});
    data.children.push_back(std::move(group));
    // Deeper than the thirty levels that the save indents.
    Element chain{"nivel", {}, "hoja", {}};
    // Each pass wraps the chain in a new nivel: 35 levels in all, with "hoja" in the deepest.
    for (int depth = 0; depth < 34; ++depth) chain = Element{"nivel", {}, "", {std::move(chain)}};
    data.children.push_back(std::move(chain));
    root.children.push_back(std::move(data));
    return root;
}

// The whole save is the reference; the streamed save, with and without leafElement, must match it
// byte for byte.
TEST(StreamWriter, WritesTheBytesOfTheWholeSaveForEveryPrologAndEncoding) {
    struct Case { const char* name; std::string input; };
    const Case cases[] = {
        {"no declaration", "<a/>"},
        {"declaration without encoding", "<?xml version=\"1.0\"?>\n<a/>"},
        {"UTF-8 with nodes around the root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n<?xml-stylesheet href=\"v.xsl\"?>\n<a>x</a>\n"
         "<!-- despu\xC3\xA9s -->\n<?fin?>\n"},
        {"ISO-8859-1, standalone", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<!-- a\xF1o -->\n<a/>"},
        {"windows-1252, not standalone", "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"no\"?><a/>"},
        {"UTF-16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!-- c -->\n<a/>")},
        {"document type with an internal subset",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE SERVICIO [\n<!ELEMENT SERVICIO ANY>\n"
         "<!ATTLIST SERVICIO modulo CDATA #IMPLIED>\n<!-- en el DTD -->\n<!NOTATION n SYSTEM \"n\">\n]>\n<SERVICIO/>"},
        {"external document type", "<!DOCTYPE SERVICIO PUBLIC \"-//V//DTD S//ES\" \"servicio.dtd\">\n<SERVICIO/>"},
    };
    ScratchFolder dir;
    const Element root = resultTree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = dir.write("in.xml", c.input);
        const std::string whole = savedWhole(input, root, dir.path() / "whole.xml");
        EXPECT_EQ(savedStreamed(input, root, dir.path() / "streamed.xml"), whole);
        EXPECT_EQ(savedStreamed(input, root, dir.path() / "leaves.xml", true), whole) << "with leafElement";
    }
}

// Far more than one write's worth of leaves, at two depths and under two pairs of names in turn,
// so that every leaf's fixed bytes are found again after others and the file is written in many
// pieces: the same bytes as the whole save, through the encoder and past it.
TEST(StreamWriter, ALongRunOfLeavesGivesTheBytesOfTheWholeSave) {
    Element data{"BLOQUE_DATOS", {}, "", {}};
    for (int g = 0; g < 400; ++g) {
        Element group{"grupo_datos", {{"seq", "HORARIO_" + std::to_string(g)}}, "", {}};
        Element inner{"grupo_datos", {{"seq", "ACTIVIDAD"}}, "", {}};
        for (int i = 0; i < 20; ++i) {
            const std::string n = std::to_string(g * 20 + i);
            // Every third leaf has empty text; the others hold a markup character and a non-ASCII
            // byte.
            group.children.push_back({"dato", {{"nombre_dato", "X_" + n}}, i % 3 == 0 ? "" : "Mu\xF1oz & " + n, {}});
            const bool even = i % 2 == 0;
            // The inner leaves alternate between dato with nombre_dato and valor with clave.
            inner.children.push_back({even ? "dato" : "valor", {{even ? "nombre_dato" : "clave", n}}, n, {}});
        }
        group.children.push_back(std::move(inner));
        data.children.push_back(std::move(group));
    }
    const Element root{"SERVICIO", {{"modulo", "HORARIOS"}}, "", {std::move(data)}};
    const char* const prologs[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n<a/>\n<!-- despu\xC3\xA9s -->\n",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<!-- a\xF1o -->\n<a/>",
    };
    ScratchFolder dir;
    for (const char* prolog : prologs) {
        SCOPED_TRACE(prolog);
        const auto input = dir.write("in.xml", prolog);
        const std::string whole = savedWhole(input, root, dir.path() / "whole.xml");
        // The file must be large enough to need several writes.
        ASSERT_GT(whole.size(), 600000u);  // several of the writer's writes
        // EXPECT_TRUE on == keeps a failure from printing two files of over 600000 bytes each.
        EXPECT_TRUE(savedStreamed(input, root, dir.path() / "leaves.xml", true) == whole);
    }
}

// Leaves written one after another at one depth under names of one length that differ in a
// single byte, wherever it is, each keep their own names.
TEST(StreamWriter, LeavesWhoseNamesDifferInOneByteKeepTheirOwnNames) {
    Element group{"grupo_datos", {}, "", {}};
    // For each length from 1 to 19 and each position, three leaves: the same name and attribute, a
    // name differing in that byte, and an attribute name differing in that byte.
    for (std::size_t size = 1; size <= 19; ++size) {
        const std::string same(size, 'a');
        for (std::size_t at = 0; at < size; ++at) {
            std::string other = same;
            other[at] = 'b';
            group.children.push_back({same, {{same, "1"}}, "x", {}});
            group.children.push_back({other, {{same, "2"}}, "y", {}});
            group.children.push_back({same, {{other, "3"}}, "", {}});
        }
    }
    const Element root{"SERVICIO", {}, "", {std::move(group)}};
    ScratchFolder dir;
    const auto input = dir.write("in.xml", "<a/>");
    EXPECT_EQ(savedStreamed(input, root, dir.path() / "leaves.xml", true), savedWhole(input, root, dir.path() / "whole.xml"));
}

TEST(StreamWriter, AnElementWithoutContentIsClosedInItsStartTag) {
    ScratchFolder dir;
    const auto input = dir.write("in.xml", "<a/>");
    // The grupo_datos has an attribute but no text and no children.
    const Element root{"SERVICIO", {}, "", {{"BLOQUE_DATOS", {}, "", {{"grupo_datos", {{"registros", "0"}}, "", {}}}}}};
    const std::string streamedText = savedStreamed(input, root, dir.path() / "streamed.xml");
    EXPECT_EQ(streamedText, "<SERVICIO>\n  <BLOQUE_DATOS>\n    <grupo_datos registros=\"0\"/>\n  </BLOQUE_DATOS>\n</SERVICIO>\n");
    EXPECT_EQ(savedWhole(input, root, dir.path() / "whole.xml"), streamedText);
}

TEST(StreamWriter, AFileNotFinishedOrNotWritableLeavesTheTargetAsItWas) {
    ScratchFolder dir;
    xmltest::ElementTexts nothing("");
    const xml::Prolog prolog = xml::readStream(dir.write("in.xml", "<a/>"), nothing);
    const auto target = dir.write("out.xml", "anterior");
    {
        xml::StreamWriter writer(target, prolog);
        writer.startElement("SERVICIO");
        writer.text("a medias");
    }
    // An unfinished writer leaves the old content in place.
    EXPECT_EQ(ScratchFolder::read(target), "anterior");
    const auto plainFile = dir.write("plain.txt", "texto");
    // The target path runs through a plain file, so the writer's constructor fails.
    EXPECT_EQ(errorOf([&] { xml::StreamWriter(plainFile / "out.xml", prolog); }),
              "No se puede escribir el archivo " + (plainFile / "out.xml").string() +
                  ": una parte de la ruta no es una carpeta");
    // No other file is left in the folder by the unfinished write or by the failed one.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"in.xml", "out.xml", "plain.txt"}));
}

TEST(StreamWriter, MisuseIsAnInternalErrorNotABrokenFile) {
    ScratchFolder dir;
    // A default Prolog, with nothing to write around the root.
    const xml::Prolog noProlog;
    struct Case { const char* name; void (*misuse)(xml::StreamWriter&); const char* message; };
    const Case cases[] = {
        {"element after text", [](xml::StreamWriter& w) { w.startElement("a"); w.text("x"); w.startElement("b"); },
         "Error interno: el elemento XML <a> ya tiene texto"},
        {"attribute after content", [](xml::StreamWriter& w) { w.startElement("a"); w.text("x"); w.attribute("b", "c"); },
         "Error interno: un atributo fuera de la etiqueta de apertura de un elemento XML"},
        {"second root", [](xml::StreamWriter& w) { w.startElement("a"); w.endElement(); w.startElement("b"); },
         "Error interno: el documento XML ya tiene elemento raíz"},
        {"unfinished", [](xml::StreamWriter& w) { w.startElement("a"); w.finish(); },
         "Error interno: el documento XML no está terminado"},
        {"bad name", [](xml::StreamWriter& w) { w.startElement("1a"); }, "Error interno: \"1a\" no es un nombre XML válido"},
        {"leaf after text, its names written before at that depth",
         [](xml::StreamWriter& w) {
             // Writing the leaf under b first means its names have already been written at this
             // depth before c is opened.
             w.startElement("a");
             w.startElement("b");
             w.leafElement("dato", "nombre_dato", "v", "x");
             w.endElement();
             w.startElement("c");
             w.text("x");
             // The leaf comes after c's text and is refused, even though its names were written at
             // this depth before.
             w.leafElement("dato", "nombre_dato", "v", "x");
         },
         "Error interno: el elemento XML <c> ya tiene texto"},
        {"leaf after text, with a bad attribute name",
         [](xml::StreamWriter& w) { w.startElement("a"); w.text("x"); w.leafElement("dato", "1n", "v", ""); },
         "Error interno: el elemento XML <a> ya tiene texto"},
        {"leaf with a bad attribute name",
         [](xml::StreamWriter& w) { w.startElement("a"); w.leafElement("dato", "1n", "v", ""); },
         "Error interno: \"1n\" no es un nombre XML válido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = dir.path() / "out.xml";
        // The writer is destroyed inside the action once the misuse is refused.
        EXPECT_EQ(errorOf([&] {
                      xml::StreamWriter writer(target, noProlog);
                      c.misuse(writer);
                  }),
                  c.message);
        // No misuse may leave a file at the target.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

}  // namespace
