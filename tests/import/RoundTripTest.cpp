/*
 * Runs the bundled example school through the built command-line tools from start to end, one
 * process at a time, each of which must exit with status 0. The same scratch exchange folder links
 * the steps: export fills it, the program at kStandin works on it, and import reads it back into a
 * result file beside the document. The last checks read only that result file.
 */
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace importtest;

const std::string kCli = std::string(BIN_DIR) + "/DuzezErozaraDiruzidu-cli";
const std::string kStandin = std::string(BIN_DIR) + "/horavia-standin";

// The bundled example the whole way round: export, the stand-in for Horavia, import. The result
// is then checked element by element, attributes in their order, by a separate reader of the
// tables and the documents (tests/tools/check_import_result.py), and by xmllint.
TEST(RoundTrip, ExampleSchoolGoesOutToHoraviaAndComesBackAsTeacherTimetables) {
    // Skipped, not failed, when the command-line tool has not been built.
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "the batch tool is not built";
    ScratchFolder dir;
    const auto exchange = dir.path() / "KTEMP";
    std::filesystem::create_directories(exchange);
    const auto document = dir.write("instituto.xml", ScratchFolder::read(EXAMPLES_DIR "/instituto.xml"));
    const auto result = dir.path() / "ZuzezivedOvivizuinstituto.xml";
    // The same exchange folder is passed to export and import, and the program at kStandin works
    // in it in between, so the import reads what that program wrote.
    const std::string exchangeOption = " --intercambio " + shellQuoted(exchange.string());

    const auto exported = runCommand(shellQuoted(kCli) + " exportar " + shellQuoted(document.string()) +
                                     " --marco ORD" + exchangeOption);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const auto solved = runCommand(shellQuoted(kStandin) + " " + shellQuoted(exchange.string()));
    ASSERT_EQ(solved.status, 0) << solved.err;
    const auto imported = runCommand(shellQuoted(kCli) + " importar " + shellQuoted(document.string()) +
                                     exchangeOption);
    ASSERT_EQ(imported.status, 0) << imported.err;
    // rfind with position 0 can only match at the start, so this checks that the output begins
    // with the finished message and then the result path.
    EXPECT_EQ(imported.out.rfind("Proceso finalizado\n" + result.string() + "\n", 0), 0u) << imported.out;

    const auto wellFormed = runCommand("xmllint --noout " + shellQuoted(result.string()));
    EXPECT_EQ(wellFormed.status, 0) << wellFormed.err;
    const auto checked = runCommand(std::string(PYTHON3) + " " +
                                    shellQuoted(TOOLS_DIR "/check_import_result.py") + " " +
                                    shellQuoted(exchange.string()) + " " +
                                    shellQuoted(document.string()) + " " + shellQuoted(result.string()));
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // regex_match needs the whole output to be this one line, and [1-9][0-9]* rules out a count of
    // zero.
    EXPECT_TRUE(std::regex_match(checked.out, std::regex("teachers [1-9][0-9]* activities [1-9][0-9]*\n")))
        << checked.out;
    // The same prefix check: the XML declaration, one newline, then the SERVICIO root with
    // attributes following.
    EXPECT_EQ(ScratchFolder::read(result).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SERVICIO ", 0), 0u);
}

}  // namespace
