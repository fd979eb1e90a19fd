// Saving: a failed save leaves no trace, a save replaces the file whole, UTF-8 values in any encoding.
#include "xml/XmlDocument.h"

#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using xml::XmlDocument;
using testsupport::ScratchFolder;
using xmltest::errorOf;
using xmltest::entries;

TEST(XmlDocument, AFailedSaveLeavesTheTargetAndNoTemporaryFile) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("src.xml", "<r>nuevo</r>"));
    const auto plainFile = dir.write("plain.txt", "texto");
    const auto folder = dir.path() / "carpeta";
    std::filesystem::create_directory(folder);
    struct Case { const char* name; std::filesystem::path target; const char* reason; };
    const Case cases[] = {
        {"parent is a file", plainFile / "out.xml", "una parte de la ruta no es una carpeta"},
        {"folder does not exist", dir.path() / "nada" / "out.xml", "no existe"},
        {"target is a folder", folder, "es una carpeta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { doc.save(c.target); }),
                  "No se puede escribir el archivo " + c.target.string() + ": " + c.reason);
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"carpeta", "plain.txt", "src.xml"}));
    EXPECT_EQ(ScratchFolder::read(plainFile), "texto");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(XmlDocument, SavingReplacesAnExistingFileWhole) {
    ScratchFolder dir;
    auto doc = XmlDocument::load(dir.write("src.xml", "<r>nuevo</r>"));
    const auto target = dir.write("out.xml", std::string(5000, 'v'));
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    doc.save(target);
    EXPECT_EQ(ScratchFolder::read(target), "<r>nuevo</r>\n");
#ifndef _WIN32  // Windows has no permission bits: the folder's access list applies
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
#endif
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"out.xml", "src.xml"}));
}

// A value that is UTF-8 already (the date as the user's locale writes it) keeps every character
// in a UTF-8 result; a result in a narrower encoding carries the others as references. Bytes that
// are not UTF-8 and control characters become "?".
TEST(XmlDocument, AUtf8AttributeKeepsWhatTheResultsEncodingCanCarry) {
    struct Case { const char* encoding; const char* value; const char* written; };
    const Case cases[] = {
        {"UTF-8", "2026年12月11日 18時27分34秒", "2026年12月11日 18時27分34秒"},
        {"ISO-8859-1", "2026年12月11日", "2026&#24180;12&#26376;11&#26085;"},
        {"UTF-8", "11/12/2026 \xFF\x01", "11/12/2026 ??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ScratchFolder dir;
        const auto input = dir.write("d.xml", std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                                                  "\"?>\n<SERVICIO/>\n");
        auto doc = XmlDocument::load(input);
        doc.documentElement().setAttributeUtf8("fecha", c.value);
        doc.save(dir.path() / "r.xml");
        const std::string saved = ScratchFolder::read(dir.path() / "r.xml");
        EXPECT_NE(saved.find(std::string("<SERVICIO fecha=\"") + c.written + "\"/>"), std::string::npos) << saved;
    }
}

}  // namespace
