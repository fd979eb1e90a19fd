// The batch tool's history as a coordinator meets it: an export and an import keep what they
// replace, "historial" lists it, "restaurar" puts it back byte for byte and can itself be undone.
#include "exchange/TableCatalogue.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

using namespace importtest;
namespace fs = std::filesystem;
namespace tables = exchange::tables;

// SetUp skips every test of this suite when the tool is not built at this path.
const std::string kCli = std::string(BIN_DIR) + "/DuzezErozaraDiruzidu-cli";
// A date as the history shows it.
const std::string kDate = "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d";

// Prefixes each regex metacharacter with a backslash, so a folder path matches literally: "a.b"
// becomes "a\.b".
std::string escaped(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The folder's files but the program's hidden ones, with their bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // rfind(".~dzd", 0) == 0 is a starts-with test. The map is ordered by name, so comparing two
    // maps compares the file names and bytes of the two folders.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(".~dzd", 0) != 0)
            files[entry.path().filename().string()] = ScratchFolder::read(entry.path());
    return files;
}

class HistoryCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kCli)) GTEST_SKIP() << "the batch tool is not built";
    }
    // The tool with the user's data folder in the test's own.
    CommandResult cli(const std::string& arguments) {
        // XDG_DATA_HOME is set only for this command, so anything the tool keeps in the user's
        // data folder lands in m_data (seen with the import history below).
        return runCommand("XDG_DATA_HOME=" + shellQuoted(m_data.path().string()) + " " + shellQuoted(kCli) + " " +
                          arguments);
    }
    std::string exchange() const { return shellQuoted(m_exchange.path().string()); }

    // Each test gets three separate scratch folders: the exchange directory, a folder for
    // documents and results, and the data folder.
    ScratchFolder m_exchange, m_folder, m_data;
};

TEST_F(HistoryCommand, AnExportKeepsTheTablesItReplacesAndRestaurarPutsThemBack) {
    const fs::path document = m_folder.path() / "instituto.xml";
    fs::copy_file(fs::path(EXAMPLES_DIR) / "instituto.xml", document);
    const std::string exportar = "exportar " + shellQuoted(document.string()) + " --intercambio " + exchange();
    const std::string folderText = m_exchange.path().string();

    // Exporting with frame ORD and then INT yields two different table sets, so a restore can be
    // told apart by the files' bytes.
    auto run = cli(exportar + " --marco ORD");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("historial"), std::string::npos) << "the first export replaced nothing";
    run = cli("historial --intercambio " + exchange());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No hay tablas guardadas en el historial de la carpeta de intercambio " + folderText +
                           ": cada exportación guarda en él las tablas que sustituye.\n");
    const auto ordinary = filesIn(m_exchange.path());

    run = cli(exportar + " --marco INT");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nLas tablas que había se han guardado en el historial (conjunto 1).\n"),
              std::string::npos) << run.out;
    const auto intensive = filesIn(m_exchange.path());
    // If the two exports wrote the same files, the restore checks below would prove nothing.
    ASSERT_NE(ordinary, intensive);

    run = cli("historial --intercambio " + exchange());
    EXPECT_EQ(run.status, 0);
    // The ", de instituto.xml" part is optional in the title.
    const std::string title = "[Tt]ablas del " + kDate + "(, de instituto\\.xml)?";
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex("Historial de la carpeta de intercambio " + escaped(folderText) + "\n\\(en " +
                            escaped(folderText) + "/\\.dzd-historial: 1 conjunto, \\d+ KB; se guardan los 10 "
                            "últimos\\)\n1\\. " + title + "; sustituidas el " + kDate +
                            "\n   Filas: ASIGNOMT 40, PROFT 14, AULAT 13, CURSOST 7, GRUPOST 15, ASIGT 121, "
                            "DIASHORAST 49, DIASHORAST2 0, PERIODOS 1\\.\nPara volver a poner uno: "
                            "DuzezErozaraDiruzidu-cli restaurar N --intercambio " + escaped(folderText) + "\n")))
        << run.out;

    // The restore brings back the ORD tables and saves the INT tables as the new set 1. That is
    // why "restaurar 1" a second time undoes it.
    run = cli("restaurar 1 --intercambio " + exchange());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex("Restaurado el conjunto 1 \\(" + title + "\\) en la carpeta de intercambio " +
                            escaped(folderText) + "\\.\nLas tablas que había se han guardado en el historial como "
                            "conjunto 1; para deshacer la restauración: DuzezErozaraDiruzidu-cli restaurar 1\n")))
        << run.out;
    EXPECT_EQ(filesIn(m_exchange.path()), ordinary);

    run = cli("restaurar 1 --intercambio " + exchange());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesIn(m_exchange.path()), intensive) << "the restore is undone";

    // There are three sets by now: one saved by the INT export and one by each restore. Asking for
    // 4 fails with status 1, the status for a failed operation, as opposed to 2 for usage errors.
    run = cli("restaurar 4 --intercambio " + exchange());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "No hay ningún conjunto de tablas 4 en el historial de la carpeta de intercambio " + folderText +
                           ": están del 1 (el más reciente) al 3. No se ha modificado ninguna tabla.\n");
    EXPECT_EQ(filesIn(m_exchange.path()), intensive);
}

TEST_F(HistoryCommand, AnImportKeepsTheResultItReplacesAndRestaurarPutsItBack) {
    // The tables the result needs have a row each: an import refuses tables without rows.
    writeExchangeTable(m_exchange.path(), tables::PROFT, {{{"ABREV", "GLA"}, {"X_EMPLEADO", "1001"}}});
    writeExchangeTable(m_exchange.path(), tables::ASIGT, {{{"CASIG", "LEN"}, {"CGRUP", "2B"}}});
    writeExchangeTable(m_exchange.path(), tables::DIASHORAST, {{{"DIHO", "21"}, {"MARCO", "0"}}});
    writeExchangeTable(m_exchange.path(), tables::GRUPOST, {{{"ABREV", "2B"}}});
    writeExchangeTable(m_exchange.path(), tables::PERIODOS, {{{"FECINI", "15/09/2024"}, {"FECFIN", "23/06/2025"}}});
    for (const auto table : {tables::ASIGNOMT, tables::AULAT, tables::CURSOST})
        writeExchangeTable(m_exchange.path(), table, {});
    writeSoluc(m_exchange.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}});
    const fs::path document = m_folder.write("horario.xml", schoolDocument());
    const fs::path result = m_folder.path() / "ZuzezivedOvivizuhorario.xml";
    const std::string doc = shellQuoted(document.string());
    const std::string importar = "importar " + doc + " --intercambio " + exchange();

    // The first import writes the result; with nothing to replace, its history stays empty.
    auto run = cli(importar);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string oneLesson = ScratchFolder::read(result);
    run = cli("historial " + doc);
    EXPECT_EQ(run.out, "No hay resultados anteriores guardados de " + result.string() +
                           ": cada importación guarda en el historial el resultado que sustituye.\n");

    // The two-lesson solution makes the next import replace the one-lesson result, which is then
    // kept in the history.
    writeSoluc(m_exchange.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}, {"GLA", "2", "4", "0", "MAT", "1A", "", ""}});
    const fs::path summary = m_folder.path() / "resumen.json";
    run = cli(importar + " --resumen " + shellQuoted(summary.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nEl resultado que había se ha guardado en el historial (resultado 1).\n"),
              std::string::npos) << run.out;
    // Kept results live under the data folder. Each file name is the result's name followed by a
    // dash and 16 hex digits, as the regex below requires.
    const std::string kept = m_data.path().string() + "/DuzezErozaraDiruzidu/resultados/ZuzezivedOvivizuhorario.xml-";
    EXPECT_NE(ScratchFolder::read(summary).find(",\n  \"historial\": \"" + kept), std::string::npos);
    const std::string twoLessons = ScratchFolder::read(result);

    run = cli("historial " + doc);
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex("Resultados anteriores de " + escaped(result.string()) + "\n\\(en " + escaped(kept) +
                            "[0-9a-f]{16}: 1 resultado, \\d+ (bytes|KB); se guardan los 10 últimos\\)\n1\\. "
                            "Resultado del " + kDate + ", con 1 clase de 1 profesor; sustituido el " + kDate +
                            "\nPara volver a poner uno: DuzezErozaraDiruzidu-cli restaurar N " + escaped(document.string()) + "\n")))
        << run.out;

    // Restoring 1 brings back the one-lesson result byte for byte and saves the two-lesson one in
    // its place.
    run = cli("restaurar 1 " + doc);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex("Restaurado el resultado 1 \\(resultado del " + kDate + ", con 1 clase de 1 profesor\\) "
                            "en " + escaped(result.string()) + "\\.\nEl resultado que había se ha guardado en el "
                            "historial como resultado 1; para deshacer la restauración: DuzezErozaraDiruzidu-cli "
                            "restaurar 1 " + escaped(document.string()) + "\n")))
        << run.out;
    EXPECT_EQ(ScratchFolder::read(result), oneLesson);

    // The result itself names the same history.
    run = cli("restaurar 1 " + shellQuoted(result.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScratchFolder::read(result), twoLessons) << "the restore is undone";
    run = cli("historial " + doc);
    EXPECT_NE(run.out.find(": 3 resultados, "), std::string::npos) << run.out;
}

TEST_F(HistoryCommand, WrongCommandLinesAreUsageErrors) {
    struct Case { std::string arguments; std::string message; };
    // Every case is a usage error: status 2, the message followed by the usage text on stderr, and
    // nothing on stdout.
    const Case cases[] = {
        {"restaurar", "Falta el número de lo que se restaura: véalo con «DuzezErozaraDiruzidu-cli historial»."},
        {"restaurar dos", "restaurar necesita el número de lo que se restaura, tal como lo muestra «historial» (1 es lo "
                          "más reciente): «dos» no lo es."},
        {"restaurar 0", "restaurar necesita el número de lo que se restaura, tal como lo muestra «historial» (1 es lo "
                        "más reciente): «0» no lo es."},
        {"historial a.xml b.xml", "Sobra el argumento b.xml: historial toma un solo documento."},
        {"historial a.xml --intercambio " + exchange(),
         "--intercambio no se usa con un documento: sus resultados anteriores no están en la carpeta de intercambio."},
        {"historial --forzar", "Opción desconocida para historial: --forzar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = cli(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(c.message + "\nUso: DuzezErozaraDiruzidu-cli ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A missing exchange folder is not a usage error: it exits with 1, like a failed operation.
    const auto missing = cli("historial --intercambio " + shellQuoted((m_folder.path() / "no").string()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("No existe la carpeta de intercambio " + (m_folder.path() / "no").string(), 0), 0u)
        << missing.err;
}

}  // namespace
