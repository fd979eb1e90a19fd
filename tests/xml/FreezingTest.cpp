// Freezing finished elements: the same saved bytes, every later use refused, memory given back.
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using xml::XmlDocument;
using xml::XmlNode;
using testsupport::ScratchFolder;
using xmltest::errorOf;
using xmltest::texts;

// Compares two saved files; on a difference, shows where it starts instead of both files.
::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual) {
    // Equal files pass at once; the scan for the first difference runs only on a mismatch.
    if (expected == actual) return ::testing::AssertionSuccess();
    // The scan stops at the first differing byte, or at the shorter length when one file is a
    // prefix of the other.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // Up to 120 bytes starting 60 before the difference, or from byte 0 when it lies in the first
    // 60: a difference at byte 200 shows bytes 140 to 259. Since `at` never passes the shorter
    // size, substr always has a valid start.
    const auto around = [&](const std::string& s) { return s.substr(at < 60 ? 0 : at - 60, 120); };
    // The sizes come first, so a file cut short shows up as a difference at the shorter size.
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                         << ", first difference at byte " << at << ":\n"
                                         << around(expected) << "\n---\n" << around(actual);
}

// The new element is appended as the last child of `parent`, and its handle is returned so that
// callers can fill it or nest more under it.
XmlNode appendElement(XmlDocument& doc, XmlNode parent, const char* name) {
    XmlNode element = doc.createElement(name);
    parent.appendChild(element);
    return element;
}

// A name goes into the nombre_dato attribute and a value into the text, so each test value is also
// saved as element text.
XmlNode appendValue(XmlDocument& doc, XmlNode parent, const std::string& name, const std::string& value) {
    XmlNode dato = appendElement(doc, parent, "dato");
    dato.setAttribute("nombre_dato", name);
    dato.setText(value);
    return dato;
}

// The same content every time; with `freeze`, each part is frozen once it is complete. The
// values hold what escaping and encoding must get right, in text and in attributes.
void buildForFreezing(XmlDocument& doc, bool freeze) {
    // Picked by index modulo 5. The control-byte value is built with an explicit length of 5, and
    // the empty one checks an empty text and an empty attribute.
    const std::string values[] = {
        "Mu\xF1oz & Pe\xF1" "a <\x80> \"x\" 'y'",
        "\x93" "comillas\x94 \x96 \x8E \x81",
        "  l\xEDnea 1\r\nl\xEDnea 2\t ",
        std::string("ctl\x01\x1F", 5),
        "",
    };
    // Without `freeze` this does nothing, so both documents get the very same calls apart from
    // freezing.
    const auto done = [&](XmlNode element) {
        if (freeze) element.freeze();
    };
    XmlNode root = doc.documentElement();
    // The element loaded from the input is fetched here so that it can be moved under teacher 7.
    XmlNode foreign = doc.selectSingle("/r/ajeno");  // characters that cp1252 lacks
    XmlNode horarios = appendElement(doc, root, "grupo_datos");
    horarios.setAttribute("seq", values[0]);
    // 120 teachers, each with a nota attribute, an X_EMPLEADO value and three activities of 11
    // values; the indices (t + a + v) % 5 rotate the values so that each one lands in many
    // positions.
    for (int t = 0; t < 120; ++t) {
        XmlNode teacher = appendElement(doc, horarios, "grupo_datos");
        teacher.setAttribute("seq", "HORARIO_REGULAR_PROFESOR_" + std::to_string(t));
        teacher.setAttribute("nota", values[t % 5]);
        appendValue(doc, teacher, "X_EMPLEADO", values[(t + 1) % 5]);
        for (int a = 0; a < 3; ++a) {
            XmlNode activity = appendElement(doc, teacher, "grupo_datos");
            activity.setAttribute("seq", "ACTIVIDAD_" + std::to_string(a + 1));
            for (int v = 0; v < 11; ++v) appendValue(doc, activity, "V" + std::to_string(v), values[(t + a + v) % 5]);
        }
        // This happens before done(teacher), because a frozen element refuses anything appended to
        // it.
        if (t == 7) teacher.appendChild(foreign);
        done(teacher);
    }
    // An empty element frozen on its own: its save must look the same as the unfrozen one.
    done(appendElement(doc, horarios, "vacio"));
    // Its text is set before the child is appended, so the text comes first among its children.
    XmlNode mixed = appendElement(doc, horarios, "mixto");  // text among its children
    mixed.setText(values[0]);
    appendValue(doc, mixed, "DENTRO", values[1]);
    done(mixed);
    // Left unfrozen: the test later reads it back through the group's text().
    appendValue(doc, horarios, "FIN", "fin");

    // Its inner group is frozen while the grandchild inside it stays unfrozen, so the frozen part
    // also holds an element that was never frozen itself.
    XmlNode flat = appendElement(doc, root, "plano");  // below text: nothing is indented
    flat.setText("antes ");
    XmlNode inFlat = appendElement(doc, flat, "grupo_datos");
    appendValue(doc, appendElement(doc, inFlat, "grupo_datos"), "V", values[2]);
    done(inFlat);

    // chain[0] is the root, followed by 35 nested nivel elements.
    std::vector<XmlNode> chain{root};  // deeper than the indentation goes
    for (int depth = 0; depth < 35; ++depth) chain.push_back(appendElement(doc, chain.back(), "nivel"));
    appendValue(doc, chain.back(), "V", values[0]);
    appendValue(doc, chain.back(), "W", values[2]);
    // The deepest element is frozen first, then chain[4], one of its ancestors.
    done(chain.back());
    done(chain[4]);  // a frozen element inside
}

// What the allocator holds for the program now.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizer, allocations go through its own allocator, so its own count is read.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    // _heapwalk starts from a zeroed entry and moves to the next block on each call; it stops at
    // any status other than _HEAPOK, whether that is the end of the heap or an error. Only blocks
    // in use are summed.
    _HEAPINFO entry{};
    std::size_t used = 0;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) used += entry._size;
    return used;
#else
    // glibc: uordblks counts the bytes in use in the arenas and hblkhd the bytes in mmapped
    // blocks; large blocks live only in the latter, so both are added.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Builds the same content into two loads of one input, one frozen part by part and one left plain,
// and requires both saves to be identical for five input encodings; the frozen save is then
// reloaded to check what it holds.
TEST(XmlDocument, FreezingLeavesTheSavedFileByteForByteAsItWas) {
    // Makes UTF-16 little-endian text with its byte order mark by putting a zero byte after every
    // byte, which is right only for ASCII input.
    const auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) { out += c; out += '\0'; }
        return out;
    };
    // The comment holds non-ASCII UTF-8, so this body is only used for the two UTF-8 cases;
    // asciiBody serves the single-byte and UTF-16 declarations.
    const std::string body = "<!-- antes de la ra\xC3\xADz -->\n"
                             "<r><ajeno v=\"&#257; &#20013; &#128512;\">&#257; &#20013; &#128512;</ajeno></r>\n";
    const std::string asciiBody = "<!-- antes -->\n"
                                  "<r><ajeno v=\"&#257; &#20013; &#128512;\">&#257; &#20013; &#128512;</ajeno></r>\n";
    struct Case { const char* name; std::string input; };
    const Case cases[] = {
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body},
        {"utf-8 without declaration", body},
        {"iso-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n" + asciiBody},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + asciiBody},
        {"utf-16", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + asciiBody)},
    };
    // One scratch folder for all cases: in.xml, plain.xml and frozen.xml are overwritten by each
    // case in turn.
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = dir.write("in.xml", c.input);
        // Two separate loads of the same input, so the two saved files can differ only through
        // freezing.
        auto plain = XmlDocument::load(input);
        buildForFreezing(plain, false);
        plain.save(dir.path() / "plain.xml");
        auto frozen = XmlDocument::load(input);
        buildForFreezing(frozen, true);
        // text() passes over frozen descendants: the teachers, vacio and mixto are frozen, so only
        // the unfrozen FIN value is left, giving "fin".
        EXPECT_EQ(frozen.selectSingle("/r/grupo_datos").text(), "fin");  // the rest is frozen
        // With the root frozen too, no text is left outside frozen content, so the document node's
        // text is empty.
        frozen.documentElement().freeze();                                // and now all of it
        EXPECT_EQ(frozen.documentNode().text(), "");
        frozen.save(dir.path() / "frozen.xml");

        const std::string saved = ScratchFolder::read(dir.path() / "frozen.xml");
        EXPECT_TRUE(sameBytes(ScratchFolder::read(dir.path() / "plain.xml"), saved));
        // The frozen save must still load and hold all 120 teachers under the group.
        auto again = XmlDocument::load(dir.path() / "frozen.xml");
        EXPECT_EQ(again.select("/r/grupo_datos/grupo_datos").size(), 120u);
        // Each of the three references in the moved element's attribute reads back as one '?'.
        EXPECT_EQ(again.selectSingle("//grupo_datos[@seq='HORARIO_REGULAR_PROFESOR_7']/ajeno").attribute("v"), "? ? ?");
        // Teacher 3 gets values[3 % 5], the value with two control bytes, and each of those reads
        // back as '?'.
        EXPECT_EQ(again.selectSingle("//grupo_datos[@seq='HORARIO_REGULAR_PROFESOR_3']").attribute("nota"),
                  "ctl??");
    }
}

// f is frozen inside g, and k is frozen inside h, which also holds the text "t". g, h and r each
// contain a frozen element, while otro contains none.
TEST(XmlDocument, AFrozenElementRefusesEveryUseAndWhatHoldsItStaysInPlace) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("f.xml", "<r><g n=\"1\"><f n=\"2\"><a>x</a></f></g><h>t<k/></h><otro/></r>"));
    XmlNode r = doc.documentElement();
    XmlNode g = doc.selectSingle("/r/g");
    XmlNode f = doc.selectSingle("/r/g/f");
    XmlNode h = doc.selectSingle("/r/h");
    XmlNode hText = h.firstChild();
    XmlNode otro = doc.selectSingle("/r/otro");
    // An element that is not in the tree yet; its text node serves later as text to move.
    XmlNode unplaced = doc.createElement("suelto");
    unplaced.setText("suelto");
    XmlNode looseText = unplaced.firstChild();
    f.freeze();
    doc.selectSingle("/r/h/k").freeze();

    // Every direct use of f, reading or writing, is refused with this one message.
    const std::string frozenUse = "Error interno: el elemento XML <f> está congelado y ya no se puede usar";
    // A holder's message names the holder and the kind of change it refuses.
    const auto holder = [](const char* name, const char* what) {
        return "Error interno: el elemento XML <" + std::string(name) + "> contiene un elemento congelado y " + what;
    };
    struct Case { const char* name; std::function<void()> action; std::string message; };
    const Case cases[] = {
        {"name", [&] { f.name(); }, frozenUse},
        {"text", [&] { f.text(); }, frozenUse},
        {"attribute", [&] { f.attribute("n"); }, frozenUse},
        {"select", [&] { f.select("a"); }, frozenUse},
        {"children", [&] { f.children("a"); }, frozenUse},
        {"first child", [&] { f.firstChild(); }, frozenUse},
        {"set an attribute", [&] { f.setAttribute("n", "3"); }, frozenUse},
        {"set its text", [&] { f.setText("y"); }, frozenUse},
        {"append to it", [&] { f.appendChild(doc.createElement("b")); }, frozenUse},
        {"freeze again", [&] { f.freeze(); }, frozenUse},
        {"remove it", [&] { g.removeChild(f); }, frozenUse},
        {"move it", [&] { otro.appendChild(f); }, frozenUse},
        {"move what holds it", [&] { otro.appendChild(g); }, holder("g", "no se puede mover ni quitar")},
        {"remove what holds it", [&] { r.removeChild(g); }, holder("g", "no se puede mover ni quitar")},
        {"remove the root", [&] { doc.documentNode().removeChild(r); }, holder("r", "no se puede mover ni quitar")},
        {"replace the text above it", [&] { g.setText("y"); }, holder("g", "no se puede cambiar su texto")},
        {"add text above it", [&] { g.appendChild(looseText); }, holder("g", "no se le puede añadir ni quitar texto")},
        {"take text from above it", [&] { h.removeChild(hText); }, holder("h", "no se le puede añadir ni quitar texto")},
        {"move text from above it", [&] { otro.appendChild(hText); }, holder("h", "no se le puede añadir ni quitar texto")},
        {"freeze an unplaced element", [&] { unplaced.freeze(); },
         "Error interno: solo se puede congelar un elemento XML colocado en el documento"},
    };
    // Every action is refused and leaves the tree unchanged: the save below still has f under g
    // and "t" in h.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.action), c.message);
    }

    // Elements and attributes may still be added around it.
    g.appendChild(doc.createElement("nuevo"));
    g.setAttribute("m", "4");
    // Text may move into otro because otro contains no frozen element.
    otro.appendChild(looseText);
    doc.save(dir.path() / "f.xml");
    // h has text, so its content is written without indentation; f's frozen content is still saved
    // in full.
    EXPECT_EQ(ScratchFolder::read(dir.path() / "f.xml"),
              "<r>\n"
              "  <g n=\"1\" m=\"4\">\n"
              "    <f n=\"2\">\n"
              "      <a>x</a>\n"
              "    </f>\n"
              "    <nuevo/>\n"
              "  </g>\n"
              "  <h>t<k/></h>\n"
              "  <otro>suelto</otro>\n"
              "</r>\n");
}

// f holds a dato "b" and the text "c"; once it is frozen, text and selections pass over both while
// f itself can still be found.
TEST(XmlDocument, TextAndSelectionsPassOverWhatIsFrozen) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(
        dir.write("s.xml", "<r><g n=\"1\"><dato>a</dato><f n=\"2\"><dato>b</dato>c</f><dato>d</dato></g></r>"));
    XmlNode g = doc.selectSingle("/r/g");
    XmlNode f = doc.selectSingle("/r/g/f");
    f.freeze();
    // "a" from the first dato and "d" from the last; "b" and "c" are inside f.
    EXPECT_EQ(doc.documentElement().text(), "ad");
    EXPECT_EQ(doc.documentNode().text(), "ad");
    EXPECT_EQ(texts(doc.select("//dato")), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(texts(doc.select("//text()")), (std::vector<std::string>{"a", "d"}));
    // f's own attribute n="2" is left out along with its content.
    EXPECT_EQ(texts(doc.select("//@n")), (std::vector<std::string>{"1"}));
    // The frozen element itself is still found; only what it holds is hidden.
    EXPECT_EQ(doc.select("//f"), (std::vector<XmlNode>{f}));
    // Only direct children of g count: the two dato elements, with f between them.
    EXPECT_EQ(g.children("dato").size(), 2u);
}

// Memory test: 400 groups of 11 values are built and then frozen, and the heap must fall back
// close to where it started.
TEST(XmlDocument, FreezingFreesTheNodesAndKeepsOnlyTheirText) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("m.xml", "<r/>"));
    XmlNode root = doc.documentElement();
    std::vector<XmlNode> groups;
    // The vector's buffer is reserved before the first reading, so its size counts in `before` and
    // not in what building added.
    groups.reserve(400);
    const auto before = static_cast<double>(heapInUse());
    for (int g = 0; g < 400; ++g) {
        XmlNode group = appendElement(doc, root, "grupo_datos");
        group.setAttribute("seq", "ACTIVIDAD_" + std::to_string(g));
        for (int v = 0; v < 11; ++v) appendValue(doc, group, "X_VALOR", "valor " + std::to_string(v));
        groups.push_back(group);
    }
    const auto built = static_cast<double>(heapInUse());
    for (auto& group : groups) group.freeze();
    // For example, if building added 400000 bytes, freezing must leave less than 100000 bytes
    // above `before`.
    const auto frozen = static_cast<double>(heapInUse());
    // The saved text of an activity is about a tenth of the memory its nodes take.
    EXPECT_LT(frozen - before, (built - before) / 4) << "before " << before << ", built " << built;
}

}  // namespace
