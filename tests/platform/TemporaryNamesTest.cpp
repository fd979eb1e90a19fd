// The cleanup takes only what the program made: its temporary names, matched exactly, and the
// names earlier versions gave the temporary file of a file the caller names.
#include "platform/ReplacingFile.h"
#include "platform/TemporaryNames.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Each name is checked against both forms: the current ".~dzd-<process>-<counter>.tmp" and the
// earlier one tied to a single result, "." + result name + "." + process "-" counter ".tmp".
// Numbers must be present and carry no leading zero, an 11-digit process number is refused, and
// nothing may follow ".tmp".
TEST(TemporaryNames, OnlyTheProgramsOwnNamesAreTakenForTemporaryFiles) {
    struct Case { std::string name; bool ours; bool earlierOfResult; };
    const Case cases[] = {
        {platform::temporaryName(), true, false},
        {".~dzd-4242-0.tmp", true, false},
        {".~dzd-4242-17.tmp", true, false},
        {".~dzd-04242-1.tmp", false, false},        // the program writes no leading zeros
        {".~dzd-4242-.tmp", false, false},
        {".~dzd--1.tmp", false, false},
        {".~dzd-12345678901-1.tmp", false, false},  // no process number has 11 digits
        {".~dzd-4242-1.tmp.bak", false, false},
        {".~dzd-exportando-4242-1", false, false},
        {".acta.odt.2024-09.tmp", false, false},    // the user's, though shaped as earlier names were
        {".notas.1-1.tmp", false, false},
        {".ZuzezivedOvivizuhorario.xml.4242-3.tmp", false, true},
        {".ZuzezivedOvivizuhorario.xml.4242-03.tmp", false, false},
        {".ZuzezivedOvivizuotro.xml.4242-3.tmp", false, false},  // another document's result
        {"ZuzezivedOvivizuhorario.xml.4242-3.tmp", false, false},
        {".ZuzezivedOvivizuhorario.xml.4242-3.tmpx", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::isTemporaryName(c.name), c.ours);
        // The earlier form counts only for the result named here: another document's result, a
        // missing leading dot, a zero-padded counter or a longer suffix are each refused.
        EXPECT_EQ(platform::isEarlierTemporaryName(c.name, "ZuzezivedOvivizuhorario.xml"), c.earlierOfResult);
    }
    // Two calls in a row must give different names.
    EXPECT_NE(platform::temporaryName(), platform::temporaryName());
}

// Only the two names shaped exactly as the program writes them are removed. The user's look-alikes
// stay: the padded counter 01, another result's earlier name and a date-like name.
TEST(TemporaryNames, CleanupBesideAResultRemovesOnlyTheProgramsAbandonedFiles) {
    ScratchFolder dir;
    const std::vector<std::string> ours = {".~dzd-99999-1.tmp", ".ZuzezivedOvivizuhorario.xml.99999-2.tmp"};
    const std::vector<std::string> users = {".acta.odt.2024-09.tmp", ".~dzd-99999-01.tmp",
                                            ".ZuzezivedOvivizuotro.xml.99999-2.tmp", "horario.xml"};
    for (const auto& name : ours) dir.write(name, "a medias");
    for (const auto& name : users) dir.write(name, "del usuario");
    fs::create_directory(dir.path() / ".~dzd-99999-3.tmp");  // a folder is never a temporary file

    // The expected 2 is the number of files in ours, so the removed files are counted.
    EXPECT_EQ(platform::ReplacingFile::removeAbandoned(dir.path(), nullptr, "ZuzezivedOvivizuhorario.xml"), 2);
    for (const auto& name : ours) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const auto& name : users) EXPECT_EQ(ScratchFolder::read(dir.path() / name), "del usuario") << name;
    // A folder that carries a temporary name is left in place.
    EXPECT_TRUE(fs::is_directory(dir.path() / ".~dzd-99999-3.tmp"));
}

// While a ReplacingFile has written but not yet committed, its file must survive the cleanup with
// none removed, and the later commit must still produce the result.
TEST(TemporaryNames, ALiveWritersFileStaysThroughTheCleanup) {
    ScratchFolder dir;
    platform::ReplacingFile writing(dir.path() / "resultado.xml");
    ASSERT_TRUE(writing.write("<a/>", 4));
    EXPECT_EQ(platform::ReplacingFile::removeAbandoned(dir.path()), 0);
    writing.commit();
    EXPECT_EQ(ScratchFolder::read(dir.path() / "resultado.xml"), "<a/>");
}

}  // namespace
