// Node handles: text read and written as cp1252, attributes, and misuse reported as errors.
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using xml::XmlDocument;
using xml::XmlNode;
using testsupport::ScratchFolder;
using xmltest::errorOf;

// Each content is wrapped in r, and text() must join the text of all descendants, with references
// resolved, CDATA kept as written, and comments and processing instructions left out.
TEST(XmlDocument, TextIsThatOfTheNodeAndAllItsDescendants) {
    struct Case { const char* content; const char* text; };
    const Case cases[] = {
        {"a &amp; b &#225;&#xE9; &lt;&gt;&quot;&apos;", "a & b \xE1\xE9 <>\"'"},
        {"pre<![CDATA[<raw> & ]]>post", "pre<raw> & post"},
        {"one<!--c--><?pi x?>two<sub>three<sub2>four</sub2></sub>five", "onetwothreefourfive"},
        // Read as cp1252: what it lacks becomes '?'.
        {"\xE2\x82\xAC \xC3\xB1 \xC4\x81 \xE2\x80\x9Cq\xE2\x80\x9D", "\x80 \xF1 ? \x93q\x94"},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        auto doc = XmlDocument::load(dir.write("t.xml", std::string("<r>") + c.content + "</r>"));
        EXPECT_EQ(doc.documentElement().text(), c.text);
    }
}

// Each string is set both as the element's text and as attribute v, then checked before and after
// a save and reload. setText drops the old "x<b/>", so only the new string remains.
TEST(XmlDocument, WrittenTextIsKeptAsGivenAndNeverParsed) {
    struct Case { const char* name; std::string given; std::string read; };
    // In the control-character case, the literal is split so 'b' is not read as a hex digit, the
    // explicit length 4 keeps the bytes as given, and the zero byte is added on its own because a
    // char pointer would end the string there; each of the three control bytes reads back as '?'.
    const Case cases[] = {
        {"markup characters", "A & B <x>&amp; ]]>", "A & B <x>&amp; ]]>"},
        {"blanks and line breaks", "  a\tb\r\nc  ", "  a\tb\r\nc  "},
        {"cp1252 upper half", "\x80\x81\x8D\x9F\xA0\xFF", "\x80??\x9F\xA0\xFF"},  // two undefined
        // XML cannot carry these at all, so they go the way of characters a code page lacks.
        {"control characters", std::string("a\x01" "b\x1A", 4) + std::string(1, '\0') + "c", "a?b??c"},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = XmlDocument::load(dir.write("w.xml", "<r><old>x<b/></old></r>"));
        XmlNode element = doc.selectSingle("/r/old");
        element.setText(c.given);
        element.setAttribute("v", c.given);
        EXPECT_EQ(element.text(), c.read);
        // Saving overwrites the very file the document was loaded from before it is loaded again.
        doc.save(dir.path() / "w.xml");
        auto again = XmlDocument::load(dir.path() / "w.xml");
        EXPECT_EQ(again.selectSingle("/r/old").text(), c.read);
        EXPECT_EQ(again.selectSingle("/r/old").attribute("v"), c.read);
    }
}

// 9,000,000,000 needs more than 32 bits, so the int64_t overload must keep every digit, and the
// sign for negative values.
TEST(XmlDocument, IntegerAttributesAreDecimalDigits) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("i.xml", "<r/>"));
    XmlNode r = doc.documentElement();
    r.setAttribute("a", std::int64_t{0});
    r.setAttribute("b", std::int64_t{-42});
    r.setAttribute("c", std::int64_t{9'000'000'000});
    EXPECT_EQ(r.attribute("a") + "," + r.attribute("b") + "," + r.attribute("c"), "0,-42,9000000000");
}

// Each misuse must throw an "Error interno" message and leave the tree as it was, which the
// r.text() check after the loop confirms.
TEST(XmlDocument, MisusedHandlesAreErrorsNotCrashes) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("a.xml", "<r><a>x</a><b/></r>"));
    auto other = XmlDocument::load(dir.write("b.xml", "<s/>"));
    XmlNode r = doc.documentElement();
    XmlNode a = r.firstChild();
    XmlNode b = doc.selectSingle("/r/b");
    // text is a's text node, which holds "x".
    XmlNode text = a.firstChild();
    struct Case { const char* name; std::function<void()> action; const char* message; };
    const Case cases[] = {
        {"no node", [&] { XmlNode().text(); }, "Error interno: se ha usado un nodo XML inexistente"},
        {"append no node", [&] { r.appendChild(XmlNode()); }, "Error interno: se ha usado un nodo XML inexistente"},
        {"other document", [&] { r.appendChild(other.documentElement()); },
         "Error interno: el nodo XML pertenece a otro documento"},
        {"remove a grandchild", [&] { r.removeChild(text); },
         "Error interno: el nodo XML que se quita no es hijo de este nodo"},
        {"remove from other document", [&] { other.documentElement().removeChild(a); },
         "Error interno: el nodo XML que se quita no es hijo de este nodo"},
        {"into itself", [&] { a.appendChild(r); }, "Error interno: un nodo XML no se puede añadir dentro de sí mismo"},
        {"second root", [&] { doc.documentNode().appendChild(doc.createElement("otra")); },
         "Error interno: ese nodo XML no se puede añadir aquí"},
        {"text at document level", [&] { doc.documentNode().appendChild(text); },
         "Error interno: ese nodo XML no se puede añadir aquí"},
        {"child of a text", [&] { text.appendChild(b); }, "Error interno: ese nodo XML no se puede añadir aquí"},
        {"text of a text", [&] { text.setText("y"); }, "Error interno: el nodo XML no es un elemento"},
        {"bad element name", [&] { doc.createElement("dos palabras"); },
         "Error interno: \"dos palabras\" no es un nombre XML válido"},
        {"bad attribute name", [&] { r.setAttribute("", "v"); }, "Error interno: \"\" no es un nombre XML válido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.action), c.message);
    }
    EXPECT_EQ(r.text(), "x");  // nothing above changed the tree

    // Appending a placed node moves it; a text node appended beside another stays its own node.
    r.appendChild(a);
    EXPECT_EQ(r.firstChild(), b);
    // b was empty, so setText gives it the text node "y". Appending a's text node "x" moves it
    // after "y", which leaves a with no children.
    b.setText("y");
    b.appendChild(text);
    EXPECT_EQ(b.firstChild().text(), "y");
    EXPECT_EQ(text.text(), "x");
    // b's "y" and "x" come first, then a, which is now empty.
    EXPECT_EQ(r.text(), "yx");
    EXPECT_FALSE(a.firstChild());
}

}  // namespace
