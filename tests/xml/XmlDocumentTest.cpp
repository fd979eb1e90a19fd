// The document as a whole: selection, a document rebuilt in place, handles across moves.
#include "xml/XmlDocument.h"

#include "platform/RunError.h"
#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::RunError;
using xml::XmlDocument;
using xml::XmlNode;
using testsupport::ScratchFolder;
using xmltest::errorOf;
using xmltest::texts;

// The source nests a dato inside otro and puts an x:dato in another namespace, so a relative
// select of "dato" from the first g is expected to return only its two direct no-namespace
// children, "a" then "b", in document order.
TEST(XmlDocument, SelectionFindsNodesInDocumentOrder) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write(
        "sel.xml",
        "<r xmlns:x=\"urn:x\"><g n=\"1\"><dato>a</dato><otro><dato>no</dato></otro><x:dato>ns</x:dato>"
        "<dato>b</dato></g><g n=\"2\"/><g n=\"3\"><dato>c</dato></g></r>"));
    const auto groups = doc.select("/r/g");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2].attribute("n"), "3");
    // A missing attribute is expected to read as an empty string, not to throw.
    EXPECT_EQ(groups[2].attribute("missing"), "");
    EXPECT_EQ(texts(groups[0].select("dato")), (std::vector<std::string>{"a", "b"}));
    // children(name) is expected to give the same handles, in the same order, as a relative path
    // of that name.
    EXPECT_EQ(groups[0].children("dato"), groups[0].select("dato"));
    EXPECT_TRUE(groups[1].children("dato").empty());
    // An empty handle tests false, so the childless g n="2" gives a falsy firstChild.
    EXPECT_FALSE(groups[1].firstChild());
    // An absolute path means the same from any node.
    EXPECT_EQ(groups[1].selectSingle("/r/g[@n='3']"), groups[2]);
    EXPECT_FALSE(doc.selectSingle("/r/nothing"));
    // r declares a prefix, yet the namespace axis is expected to yield no nodes at all.
    EXPECT_TRUE(doc.select("//g[@n='1']/namespace::*").empty());
    // The document node's first child is the root element here only because the source has nothing
    // before r.
    EXPECT_EQ(doc.documentNode().firstChild(), doc.documentElement());

    // errorOf runs the action and returns the message it threw; each call below checks the Spanish
    // message for one kind of bad path.
    const auto xpathError = [&](const char* path) { return errorOf([&] { doc.select(path); }); };
    EXPECT_EQ(xpathError("/r/g["), "La expresión XPath /r/g[ no es válida: la expresión no es válida");
    // A path that evaluates to a number rather than a node set is refused with its own message.
    EXPECT_EQ(xpathError("count(/r/g)"), "La expresión XPath count(/r/g) no selecciona nodos");
    // Only the "no es válida" phrase is checked for an unknown function, not the whole text.
    EXPECT_NE(xpathError("/r/g[nofunction()]").find("no es válida"), std::string::npos);
}

// The import run's rebuilding of a loaded document, step by step.
TEST(XmlDocument, ADocumentRebuiltInPlaceKeepsItsPrologAndSavesInItsEncoding) {
    ScratchFolder dir;
    const auto input = dir.write("horario.xml",
                                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
                                 "<!-- documento de intercambio -->\n"
                                 "<?xml-stylesheet type=\"text/xsl\" href=\"ver.xsl\"?>\n"
                                 "<SERVICIO modulo=\"X\"><BLOQUE_DATOS><grupo_datos seq=\"MATERIAS\"/>"
                                 "</BLOQUE_DATOS><otro/></SERVICIO>\n"
                                 "<!-- comentario final -->\n");
    auto doc = XmlDocument::load(input);
    XmlNode oldRoot = doc.documentElement();
    XmlNode oldSection = oldRoot.selectSingle("/SERVICIO/BLOQUE_DATOS");
    // The section is taken out of the root before the root leaves the document, and the old
    // handles are still expected to read the detached nodes afterwards.
    oldRoot.removeChild(oldSection);
    // The root is found again by path and removed from the document node, leaving the declaration,
    // both comments and the processing instruction in place.
    doc.documentNode().removeChild(doc.selectSingle("/SERVICIO"));
    EXPECT_FALSE(doc.documentElement());
    EXPECT_EQ(oldSection.firstChild().attribute("seq"), "MATERIAS");  // removed, still readable

    // createElement gives an element that belongs to doc but stays out of the tree until
    // appendChild places it.
    XmlNode root = doc.createElement("SERVICIO");
    root.setAttribute("modulo", "HORARIOS");
    root.setAttribute("tipo", "I");
    root.setAttribute("autor", "HORARIOS");
    root.setAttribute("fecha", "11/12/2025 10:40:00");
    // The new root goes after the trailing comment, which is why the expected output shows that
    // comment ahead of SERVICIO.
    doc.documentNode().appendChild(root);
    doc.selectSingle("/SERVICIO").appendChild(doc.createElement("BLOQUE_DATOS"));
    XmlNode section = doc.selectSingle("/SERVICIO/BLOQUE_DATOS");
    XmlNode year = doc.createElement("grupo_datos");
    year.setAttribute("seq", "ANNO_ACADEMICO");
    XmlNode value = doc.createElement("dato");
    value.setAttribute("nombre_dato", "C_ANNO");
    value.setText("2023");
    year.appendChild(value);
    section.appendChild(year);
    XmlNode regular = doc.createElement("grupo_datos");
    // Here the element is placed before its attributes are set; the output is the same either way.
    section.appendChild(regular);
    regular.setAttribute("seq", "HORARIOS_REGULARES");
    regular.setAttribute("registros", std::int64_t{1});
    XmlNode teacher = doc.createElement("grupo_datos");
    regular.appendChild(teacher);
    teacher.setAttribute("seq", "HORARIO_REGULAR_PROFESOR_1");
    teacher.setAttribute("registros", std::int64_t{0});
    // Setting seq again replaces its value in place, so seq still comes before registros when
    // saved.
    teacher.setAttribute("seq", "HORARIO_REGULAR_PROFESOR_01");  // replaced where it stands
    XmlNode name = doc.createElement("dato");
    teacher.appendChild(name);
    name.setAttribute("nombre_dato", "X_EMPLEADO");
    // The literal is split after the escape so the following "a" is not read as one more hex
    // digit.
    name.setText("Mu\xF1oz & Pe\xF1" "a <\x80> \"x\"");
    // An element that is created but never appended is expected to be left out of the save.
    doc.createElement("dato").setText("never placed");

    const auto output = dir.path() / "ZuzezivedOvivizuhorario.xml";
    // Saving keeps the prolog and indents each level by two spaces, as the expected text shows.
    doc.save(output);
    // In the expected text & and < > are escaped, double quotes in text stay bare, the byte 0x80
    // becomes a numeric character reference, and the other bytes above 0x7F are written as single
    // bytes.
    EXPECT_EQ(ScratchFolder::read(output),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
              "<!-- documento de intercambio -->\n"
              "<?xml-stylesheet type=\"text/xsl\" href=\"ver.xsl\"?>\n"
              "<!-- comentario final -->\n"
              "<SERVICIO modulo=\"HORARIOS\" tipo=\"I\" autor=\"HORARIOS\" fecha=\"11/12/2025 10:40:00\">\n"
              "  <BLOQUE_DATOS>\n"
              "    <grupo_datos seq=\"ANNO_ACADEMICO\">\n"
              "      <dato nombre_dato=\"C_ANNO\">2023</dato>\n"
              "    </grupo_datos>\n"
              "    <grupo_datos seq=\"HORARIOS_REGULARES\" registros=\"1\">\n"
              "      <grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_01\" registros=\"0\">\n"
              "        <dato nombre_dato=\"X_EMPLEADO\">Mu\xF1oz &amp; Pe\xF1" "a &lt;&#8364;&gt; \"x\"</dato>\n"
              "      </grupo_datos>\n"
              "    </grupo_datos>\n"
              "  </BLOQUE_DATOS>\n"
              "</SERVICIO>\n");

    // Reloading must give back the exact bytes that setText was given, references included.
    auto again = XmlDocument::load(output);
    EXPECT_EQ(again.selectSingle("//dato[@nombre_dato='X_EMPLEADO']").text(), "Mu\xF1oz & Pe\xF1" "a <\x80> \"x\"");
    EXPECT_EQ(again.selectSingle("/SERVICIO/BLOQUE_DATOS").firstChild().text(), "2023");
}

TEST(XmlDocument, HandlesStayValidWhenTheDocumentMoves) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("m.xml", "<r><a>x</a></r>"));
    XmlNode a = doc.selectSingle("/r/a");
    // Handle a is taken before the document is move-constructed and then move-assigned over
    // another loaded document; it must keep working through both moves.
    XmlDocument moved(std::move(doc));
    XmlDocument target = XmlDocument::load(dir.write("n.xml", "<s/>"));
    target = std::move(moved);
    XmlNode b = target.createElement("b");
    a.appendChild(b);
    b.setText("y");
    // text() joins the original text node "x" with the new child's "y".
    EXPECT_EQ(a.text(), "xy");
    EXPECT_EQ(a.select("b").size(), 1u);
    // Replacing the text takes the children out, but a handle to one still works.
    a.setText("z");
    EXPECT_EQ(b.name(), "b");
    EXPECT_EQ(b.text(), "y");
    // b is detached at this point; it goes back into the tree under r, after a.
    target.documentElement().appendChild(b);
    // a's "z" followed by b's "y".
    EXPECT_EQ(target.documentElement().text(), "zy");
    // Using the moved-from document is expected to throw RunError.
    EXPECT_THROW(doc.documentElement(), RunError);
}

}  // namespace
