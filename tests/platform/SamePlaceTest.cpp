// Two names of one file, however they are written, are the same file; a file in a folder below
// another lies inside it.
#include "platform/SamePlace.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// The cases mix "." and ".." components, a trailing separator and a name that does not exist yet
// (nuevo.json), so sameFile must answer for a file before it is made; a differing suffix such as
// ".bak" names a different file.
TEST(SamePlace, NamesOfOneFileAreTheSameFileWhetherOrNotItExists) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "centro" / "KTEMP" / ".dzd-historial");
    const auto document = dir.write("centro/horario.xml", "<SERVICIO/>");
    struct Case { fs::path a; fs::path b; bool same; };
    const Case cases[] = {
        {document, dir.path() / "centro" / "." / "horario.xml", true},
        {document, dir.path() / "centro" / "KTEMP" / ".." / "horario.xml", true},
        {dir.path() / "centro" / "nuevo.json", dir.path() / "centro" / "KTEMP" / ".." / "nuevo.json", true},
        {document, dir.path() / "centro" / "horario.xml.bak", false},
        {dir.path() / "centro" / "KTEMP", dir.path() / "centro" / "KTEMP" / "", true},
    };
    // SCOPED_TRACE prints both names of a failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.string() + " | " + c.b.string());
        EXPECT_EQ(platform::sameFile(c.a, c.b), c.same);
    }
}

// Depth does not matter, and the folders below need not exist (falta). A sibling whose name only
// begins with the folder's name (KTEMP2) is not inside, and neither is the folder itself.
TEST(SamePlace, AFileBelowAFolderAtAnyDepthLiesInsideIt) {
    ScratchFolder dir;
    const auto exchange = dir.path() / "KTEMP";
    fs::create_directories(exchange / ".dzd-historial");
    struct Case { fs::path file; bool inside; };
    const Case cases[] = {
        {exchange / "resumen.json", true},
        {exchange / ".dzd-historial" / "resumen.json", true},
        {exchange / "falta" / "resumen.json", true},
        {exchange / ".." / "KTEMP" / "PROFT.DBF", true},
        {dir.path() / "resumen.json", false},
        {dir.path() / "KTEMP2" / "resumen.json", false},
        {exchange, false},
    };
    // The ".." case is counted as inside, so a name that leaves the folder and comes back into it
    // gives the same answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(platform::isInside(c.file, exchange), c.inside);
    }
}

}  // namespace
