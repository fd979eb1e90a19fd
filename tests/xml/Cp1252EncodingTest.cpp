// Documents in every common encoding, windows-1252 through our own handler, read and saved in kind.
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xml::XmlDocument;
using testsupport::ScratchFolder;

// Each input is read, saved and read again: the value keeps its characters, and the saved
// file keeps the declaration and encoding of the input.
TEST(XmlDocument, EveryCommonEncodingIsReadAndSavedInKind) {
    struct Case {
        const char* name;
        std::string input;
        const char* value;    // cp1252, as read
        std::string start;    // the saved file begins with these bytes
        std::string written;  // and holds the value as these bytes
    };
    const auto utf16 = [](const std::u16string& s) {
        std::string out = "\xFF\xFE";
        for (char16_t c : s) { out += static_cast<char>(c & 0xFF); out += static_cast<char>(c >> 8); }
        return out;
    };
    const Case cases[] = {
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><v>A\xC3\xB1o \xE2\x82\xAC</v>", "A\xF1o \x80",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<v>", "A\xC3\xB1o \xE2\x82\xAC"},
        {"utf-8 with BOM, no declaration", "\xEF\xBB\xBF<v>A\xC3\xB1o \xE2\x82\xAC</v>", "A\xF1o \x80", "<v>",
         "A\xC3\xB1o \xE2\x82\xAC"},
        {"iso-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><v>A\xF1o</v>", "A\xF1o",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<v>", "A\xF1o"},
        // 0x81 is one of the bytes cp1252 leaves undefined: the document keeps it, a reader gets '?'.
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><v>\x80 \x81 \x93q\x94 \xF1</v>",
         "\x80 ? \x93q\x94 \xF1", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<v>",
         "\x80 \x81 \x93q\x94 \xF1"},
        {"utf-16 with BOM", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><v>A\u00F1o \u20AC</v>"), "A\xF1o \x80",
         utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<v>"), utf16(u"A\u00F1o \u20AC").substr(2)},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = XmlDocument::load(dir.write("in.xml", c.input));
        EXPECT_EQ(doc.documentElement().text(), c.value);
        const auto saved = dir.path() / "out.xml";
        doc.save(saved);
        const std::string bytes = ScratchFolder::read(saved);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
        EXPECT_NE(bytes.find(c.written), std::string::npos);
        EXPECT_EQ(XmlDocument::load(saved).documentElement().text(), c.value);
    }
}

TEST(XmlDocument, ALongWindows1252DocumentIsDecodedWhole) {
    // Far more than one conversion buffer, every value full of bytes that grow in UTF-8.
    std::string content = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>";
    for (int i = 0; i < 20000; ++i) content += "<dato>\x80\xF1\x93" + std::to_string(i) + "\x94</dato>";
    content += "</r>";
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("long.xml", content));
    const auto fields = doc.documentElement().children("dato");
    ASSERT_EQ(fields.size(), 20000u);
    EXPECT_EQ(fields[12345].text(), "\x80\xF1\x93" "12345\x94");
    EXPECT_EQ(fields.back().text(), "\x80\xF1\x93" "19999\x94");
}

}  // namespace
