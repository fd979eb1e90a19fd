// Links lead to the file they name: a name through a link is the same file (POSIX: making a
// link on Windows needs a privilege).
#include "platform/SamePlace.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

TEST(SamePlace, ANameThroughALinkIsTheFileItLeadsTo) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "centro" / "KTEMP");
    const auto document = dir.write("centro/horario.xml", "<SERVICIO/>");
    fs::create_directory_symlink(dir.path() / "centro", dir.path() / "atajo");
    fs::create_symlink(document, dir.path() / "enlace.xml");
    EXPECT_TRUE(platform::sameFile(document, dir.path() / "atajo" / "horario.xml"));
    EXPECT_TRUE(platform::sameFile(document, dir.path() / "enlace.xml"));
    EXPECT_TRUE(platform::sameFile(dir.path() / "centro" / "nuevo.json", dir.path() / "atajo" / "nuevo.json"));
    EXPECT_TRUE(platform::isInside(dir.path() / "atajo" / "KTEMP" / "resumen.json", dir.path() / "centro" / "KTEMP"));
}

}  // namespace
