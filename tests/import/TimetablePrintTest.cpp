#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace importtest;

const std::string kCli = std::string(BIN_DIR) + "/DuzezErozaraDiruzidu-cli";
const std::string kStandin = std::string(BIN_DIR) + "/horavia-standin";

bool haveChromium() { return runCommand("command -v chromium").status == 0; }

// The bundled school exported, solved by the stand-in for Horavia and imported with --horario.
// The page's grids are compared with the result and the school's names by a separate reader
// (tests/tools/check_timetable_page.py), and the page printed by a real browser must give the
// index, one landscape A4 page per timetable and one for the lessons not placed.
TEST(TimetablePrint, TheImportedSchoolPrintsOneTimetableAPageAndAgreesWithTheResult) {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "the batch tool is not built";
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed (scripts/setup-debian.sh installs it)";
    ScratchFolder dir;
    const auto exchange = dir.path() / "KTEMP";
    std::filesystem::create_directories(exchange);
    const auto document = dir.write("instituto.xml", ScratchFolder::read(EXAMPLES_DIR "/instituto.xml"));
    const auto result = dir.path() / "ZuzezivedOvivizuinstituto.xml";
    const auto page = dir.path() / "horario-impreso.html";
    const auto pdf = dir.path() / "horario.pdf";
    const std::string exchangeOption = " --intercambio " + shellQuoted(exchange.string());

    ASSERT_EQ(runCommand(shellQuoted(kCli) + " exportar " + shellQuoted(document.string()) + " --marco ORD" +
                         exchangeOption).status, 0);
    ASSERT_EQ(runCommand(shellQuoted(kStandin) + " " + shellQuoted(exchange.string())).status, 0);
    const auto imported = runCommand(shellQuoted(kCli) + " importar " + shellQuoted(document.string()) +
                                     exchangeOption + " --horario " + shellQuoted(page.string()));
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("\nHorario para imprimir: " + page.string() + "\n"), std::string::npos)
        << imported.out;

    // One browser run for the whole test; the profile goes in the scratch folder.
    const auto printed = runCommand(
        "chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer --user-data-dir=" +
        shellQuoted((dir.path() / "perfil").string()) + " --print-to-pdf=" + shellQuoted(pdf.string()) +
        " " + shellQuoted("file://" + page.string()) + " 2>&1");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << printed.out;

    const auto checked = runCommand(std::string(PYTHON3) + " " + shellQuoted(TOOLS_DIR "/check_timetable_page.py") +
                                    " " + shellQuoted(document.string()) + " " + shellQuoted(result.string()) + " " +
                                    shellQuoted(page.string()) + " " + shellQuoted(pdf.string()));
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // 14 teachers, 15 class units and 13 rooms in the example.
    EXPECT_TRUE(std::regex_match(checked.out, std::regex("timetables 42 lessons [1-9][0-9]* pages 44\n")))
        << checked.out;
}

}  // namespace
