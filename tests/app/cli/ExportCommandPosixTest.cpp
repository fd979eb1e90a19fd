// The batch tool's "exportar" in-process, on what only POSIX systems give: the example school read
// back with an independent dBase reader (python3-dbfread), and a folder name whose bytes are not
// UTF-8.
#include "app/cli/support/BatchToolRun.h"
#include "export/support/ExportFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using exporttest::TempDir;

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A program of the system (the dBase reader, diff), as a separate process.
clitest::ToolRun runProgram(const TempDir& dir, const std::string& program, const std::vector<std::string>& args) {
    std::string command = quoted(program);
    for (const auto& arg : args) command += " " + quoted(arg);
    const auto out = dir.path() / "salida.txt";
    const auto err = dir.path() / "errores.txt";
    const int status = std::system((command + " >" + quoted(out.string()) + " 2>" +
                                    quoted(err.string()) + " </dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out), readAll(err)};
}

clitest::ToolRun exportar(std::vector<std::string> args) {
    return clitest::runCommand("exportar", std::move(args));
}

TEST(ExportCommand, ExportsTheExampleSchool) {
    TempDir dir;
    const auto exchange = dir.path() / "KTEMP";
    std::filesystem::create_directories(exchange);
    const auto result = exportar({EXAMPLES_DIR "/instituto.xml", "--marco", "ORD",
                                       "--intercambio", exchange.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Proceso finalizado\nCarpeta de intercambio: " + exchange.string() +
                              "\nTablas escritas: ASIGNOMT (40 filas), PROFT (14 filas), AULAT (13 filas), "
                              "CURSOST (7 filas), GRUPOST (15 filas), ASIGT (121 filas), DIASHORAST (49 "
                              "filas), DIASHORAST2 (0 filas), PERIODOS (1 fila).\n"
                              "No había tablas de una exportación anterior con las que comparar.\n");
    // The example's language-support class is no course the authority lists.
    EXPECT_EQ(result.err, "Aviso: 1 curso no tiene nivel en la tabla de referencia (NIVELEX.DBF): va a Horavia "
                          "con el nivel «Niv»: «9901» Aula Temporal de Adaptación Lingüística.\n");

    const auto dump = runProgram(dir, PYTHON3, {TOOLS_DIR "/dump_tables.py", exchange.string(),
                                                "ASIGNOMT", "PROFT", "AULAT", "CURSOST", "GRUPOST",
                                                "ASIGT", "DIASHORAST", "DIASHORAST2", "PERIODOS"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string expectedFile = TOOLS_DIR "/../export/instituto_tables.txt";
    const std::string actualFile = (dir.path() / "instituto_tables.txt").string();
    exporttest::writeFile(actualFile, dump.out);
    EXPECT_TRUE(dump.out == readAll(expectedFile))
        << "the tables differ from " << expectedFile << ":\n"
        << runProgram(dir, "/usr/bin/diff", {expectedFile, actualFile}).out;
}

// A name that is not UTF-8 (a folder copied from an old Latin-1 system) is shown with its odd
// bytes written out, so the message stays readable text.
TEST(ExportCommand, BytesOfANameThatAreNotUtf8AreShownEscaped) {
    TempDir dir;
    const std::string folder = (dir.path() / "K\xD1TEMP").string();
    const auto result = exportar({EXAMPLES_DIR "/instituto.xml", "--marco", "ORD", "--intercambio", folder});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "No existe la carpeta de intercambio " + dir.path().string() +
                              "/K\\xD1TEMP. Créela o indique otra; no se ha modificado ninguna tabla.\n");
}

}  // namespace
