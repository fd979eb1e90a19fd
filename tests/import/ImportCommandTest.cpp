/*
 * Runs the built batch tool's importar command as a separate process through the shell and checks
 * its exit status, standard output, standard error and the files it leaves. Before each test the
 * fixture writes a school document and a set of exchange tables into two scratch folders. In those
 * tables only PROFT and SOLUC have a row. Each test builds an argument string and hands it to
 * importar, which can put an environment prefix in front of the command. Exit status 0 is a
 * finished run, 1 a stopped or failed run, and 2 a command line that could not be run.
 */
#include "exchange/TableCatalogue.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace importtest;
namespace tables = exchange::tables;

// The tool is looked for in the build's binary folder. SetUp skips every test when it is absent
// instead of letting them fail.
const std::string kCli = std::string(BIN_DIR) + "/DuzezErozaraDiruzidu-cli";

void writeTables(const std::filesystem::path& dir) {
    // GLA is the one teacher. The change report names him by his X_EMPLEADO, 1001.
    writeExchangeTable(dir, tables::PROFT, {{{"ABREV", "GLA"}, {"X_EMPLEADO", "1001"}}});
    // These tables exist but hold no rows. The one SOLUC lesson therefore matches no slot, subject
    // or group, which gives the three warnings the first test expects.
    for (const auto table : {tables::ASIGT, tables::ASIGNOMT, tables::DIASHORAST, tables::GRUPOST,
                             tables::AULAT, tables::CURSOST, tables::PERIODOS})
        writeExchangeTable(dir, table, {});
    // The row's fields follow SOLUC's layout: teacher GLA, day 1, hour 3, MARCO 0, subject MAT,
    // group 1A, no task and no room.
    writeSoluc(dir, {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}});
}

// The environment text goes before the tool's path, so "env KTEMP=..." sets a variable for this
// one command. With the default empty text, the command starts with a blank that the shell
// ignores. The tool's path is quoted because a build folder may contain blanks.
CommandResult importar(const std::string& arguments, const std::string& environment = "") {
    return runCommand(environment + " " + shellQuoted(kCli) + " importar " + arguments);
}

class ImportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "the batch tool is not built";
        writeTables(m_exchange.path());
        m_folder.write("horario.xml", schoolDocument());
    }
    std::filesystem::path document() const { return m_folder.path() / "horario.xml"; }
    // The result goes in the document's own folder, named with the ZuzezivedOvivizu prefix before
    // the document's file name.
    std::filesystem::path result() const { return m_folder.path() / "ZuzezivedOvivizuhorario.xml"; }
    // The scratch path is quoted because it may contain blanks.
    std::string exchangeOption() const { return "--intercambio " + shellQuoted(m_exchange.path().string()); }

    ScratchFolder m_exchange;
    ScratchFolder m_folder;
};

TEST_F(ImportCommand, FinishedRunPrintsItsMessageAndTheResultPath) {
    const std::string quoted = shellQuoted(document().string());
    // The option after the document, the option before it, and the single-word
    // "--intercambio=VALUE" form must all parse to the same run.
    const std::string cases[] = {
        quoted + " " + exchangeOption(),
        exchangeOption() + " " + quoted,
        quoted + " --intercambio=" + shellQuoted(m_exchange.path().string()),
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments);
        // Removing the result before each case makes every run the first for this document. Each
        // one then says there was nothing to compare with; without this, the later cases would
        // report no changes instead.
        std::filesystem::remove(result());
        const auto run = importar(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Standard output gives the finish message, the result path, the exchange folder, the
        // counts and the comparison line, each on its own line.
        EXPECT_EQ(run.out, "Proceso finalizado\n" + result().string() + "\nCarpeta de intercambio: " +
                               m_exchange.path().string() +
                               "\nContiene el horario de 1 profesor con 1 clase."
                               "\nNo había un resultado anterior de este documento con el que comparar.\n");
        // The one lesson of SOLUC matches nothing in the empty tables: each lookup that failed is told.
        EXPECT_EQ(run.err,
                  "Aviso: 1 clase no tiene su tramo en DIASHORAST: va al resultado sin día ni tramo, "
                  "con las horas a 0: GLA el día 1, hora 3, marco «0».\n"
                  "Aviso: 1 clase no tiene su asignatura y grupo en ASIGT: va al resultado sin "
                  "X_MATERIAOMG ni X_OFERTAMATRIG: MAT en 1A.\n"
                  "Aviso: 1 clase tiene un grupo que no está en GRUPOST: va al resultado sin X_UNIDAD: «1A».\n");
        // A finished run with warnings still writes its result.
        EXPECT_TRUE(std::filesystem::exists(result()));
    }
}

TEST_F(ImportCommand, SummaryFileAndADocumentNamedLikeAnOption) {
    // A file name that starts with a dash would read as an option. The "--" placed before it ends
    // the options.
    m_folder.write("-horario.xml", schoolDocument());
    const auto summary = m_folder.path() / "resumen.json";
    const auto run = importar(exchangeOption() + " --resumen " + shellQuoted(summary.string()) + " -- " +
                              shellQuoted((m_folder.path() / "-horario.xml").string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string json = ScratchFolder::read(summary);
    // The summary JSON starts with the result path, built with the prefix in front of
    // "-horario.xml", and then the counts of teachers and lessons.
    EXPECT_NE(json.find("\"archivo_resultado\": " "\"" + (m_folder.path() / "ZuzezivedOvivizu-horario.xml").string() +
                        "\",\n  \"profesores\": 1,\n  \"clases\": 1"), std::string::npos) << json;
    // Each warning in the summary carries its kind, its text without the examples, its count and
    // its examples.
    EXPECT_NE(json.find("{\"tipo\": \"grupo-no-encontrado\", \"texto\": \"1 clase tiene un grupo que no está en "
                        "GRUPOST: va al resultado sin X_UNIDAD\", \"cantidad\": 1, \"ejemplos\": [\"«1A»\"]}"),
              std::string::npos) << json;
}

// Importing the same solution again changes nothing; a lesson Horavia moved to another room is
// one lesson removed and one added, and its teacher's timetable changed.
TEST_F(ImportCommand, ASecondImportSaysWhatChanged) {
    const auto summary = m_folder.path() / "resumen.json";
    const std::string arguments =
        shellQuoted(document().string()) + " " + exchangeOption() + " --resumen " + shellQuoted(summary.string());
    // The first run leaves a result that the later runs compare with.
    ASSERT_EQ(importar(arguments).status, 0);
    const auto again = importar(arguments);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.substr(again.out.find("Contiene")),
              "Contiene el horario de 1 profesor con 1 clase.\n"
              "Sin cambios respecto al resultado anterior de este documento.\n");

    // Only the room changes, from none to A2, on the same teacher, day and hour.
    writeSoluc(m_exchange.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", "A2"}});
    const auto moved = importar(arguments);
    ASSERT_EQ(moved.status, 0) << moved.err;
    // Teachers are named in the change report by X_EMPLEADO 1001, not by ABREV.
    EXPECT_EQ(moved.out.substr(moved.out.find("Contiene")),
              "Contiene el horario de 1 profesor con 1 clase.\n"
              "Cambios respecto al resultado anterior de este documento:\n"
              "  Profesores: 1 modificación (1001).\n"
              // Without its slot, subject and group in the tables, the lesson is named by what it has.
              "  Clases: 1 alta (1001: sin día, A2), 1 baja (1001: sin día).\n");
    const std::string json = ScratchFolder::read(summary);
    // The summary repeats the same changes, with counts for additions, removals and modifications
    // and examples prefixed by their kind.
    EXPECT_NE(json.find("\"cambios\": {\n"
                        "    \"profesores\": {\"altas\": 0, \"bajas\": 0, \"modificaciones\": 1, "
                        "\"ejemplos\": [\"modificación: 1001\"]},\n"
                        "    \"clases\": {\"altas\": 1, \"bajas\": 1, \"modificaciones\": 0, "
                        "\"ejemplos\": [\"alta: 1001: sin día, A2\", \"baja: 1001: sin día\"]}\n"
                        "  }"),
              std::string::npos)
        << json;
}

TEST_F(ImportCommand, HelpDescribesTheCommand) {
    // Help exits with status 0. The rfind at position 0 checks only that the output starts with
    // the usage lines.
    const auto run = importar("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Uso:\n  importar DOCUMENTO.xml [--intercambio DIR] [--horario FICHERO.html]\n"
                            "           [--resumen FICHERO.json]\n", 0), 0u)
        << run.out;
    // Asking for help writes no result.
    EXPECT_FALSE(std::filesystem::exists(result()));
}

TEST_F(ImportCommand, WithoutTheOptionTheExchangeDirectoryComesFromKtemp) {
    // With no --intercambio option, the exchange folder comes from KTEMP in the command's
    // environment.
    const auto run = importar(shellQuoted(document().string()),
                              "env KTEMP=" + shellQuoted(m_exchange.path().string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(result()));
}

TEST_F(ImportCommand, StoppedOrFailedRunsExitWithOneAndTheMessageOnStandardError) {
    // With PERIODOS.DBF removed, the second case stops. The first case stops earlier, on a
    // document that does not exist. The third points the exchange folder at the document folder,
    // which has no SOLUC.DBF.
    std::filesystem::remove(m_exchange.path() / "PERIODOS.DBF");
    struct Case { std::string arguments; std::string err; };
    const Case cases[] = {
        {shellQuoted((m_folder.path() / "otro.xml").string()) + " " + exchangeOption(),
         "No existe archivo\n" + (m_folder.path() / "otro.xml").string() + "\n"},
        {shellQuoted(document().string()) + " " + exchangeOption(),
         "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de VELTRANA.\n" +
             (m_exchange.path() / "PERIODOS.DBF").string() + "\n"},
        {shellQuoted(document().string()) + " --intercambio " + shellQuoted(m_folder.path().string()),
         "No se encuentra SOLUC.DBF en la carpeta de intercambio " + m_folder.path().string() +
             ". Horavia todavía no ha resuelto el horario: resuélvalo en Horavia y vuelva a importar.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = importar(c.arguments);
        // Each of these runs exits with 1, prints nothing on standard output and writes no result.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(result()));
    }
}

TEST_F(ImportCommand, CommandLinesThatCannotRunExitWithTwo) {
    struct Case { std::string arguments; const char* firstLine; };
    // Only the first line of standard error is compared; anything after it is left unchecked.
    // "a.xml" need not exist because each of these command lines is refused as it stands.
    const Case cases[] = {
        {"", "Falta el documento XML que se importa."},
        {exchangeOption(), "Falta el documento XML que se importa."},
        {"a.xml b.xml", "Sobra el argumento b.xml: se importa un solo documento."},
        {"a.xml --rapido", "Opción desconocida para importar: --rapido."},
        {"-r a.xml", "Opción desconocida para importar: -r."},
        {"a.xml --intercambio", "Falta el valor de la opción --intercambio."},
        {"a.xml --intercambio x --intercambio=y", "La opción --intercambio se ha indicado más de una vez."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = importar(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // find returns npos when there is no newline, and substr then takes the whole text.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
    }
}

}  // namespace

namespace {

// The result's name is 16 bytes longer than the document's; the temporary file it is written
// through must not be longer still, or a name near the system's limit of 255 could not be saved.
TEST_F(ImportCommand, ADocumentNameNearTheLimitStillGetsItsResult) {
    // 235 letters plus ".xml" make a 239-byte name. With the 16-byte prefix, the result's name is
    // exactly 255 bytes.
    const std::string name = std::string(235, 'h') + ".xml";
    m_folder.write(name, schoolDocument());
    const auto run = importar(exchangeOption() + " " + shellQuoted((m_folder.path() / name).string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / ("ZuzezivedOvivizu" + name)));
}

}  // namespace
