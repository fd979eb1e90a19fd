// The batch tool's "importar", called in-process: what it prints on each stream, its exit status,
// and the result it leaves.
#include "app/cli/support/BatchToolRun.h"
#include "app/cli/support/ImportCommandFixture.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using clitest::ImportCommand;
using namespace importtest;

// Runs the batch tool's "importar" in this process and returns its exit status and both output
// streams.
clitest::ToolRun importar(std::vector<std::string> args) {
    return clitest::runCommand("importar", std::move(args));
}

// KTEMP set for as long as it lives (each test runs in a process of its own).
class KtempVariable {
public:
    // Sets KTEMP for this process, replacing any value already there; on Windows it uses the
    // wide-character call, so the path is passed without a narrow conversion.
    explicit KtempVariable(const std::filesystem::path& folder) {
#ifdef _WIN32
        SetEnvironmentVariableW(L"KTEMP", folder.wstring().c_str());
#else
        ::setenv("KTEMP", folder.c_str(), 1);
#endif
    }
    // Removes the variable instead of restoring an earlier value, so KTEMP stays unset for the
    // rest of the process.
    ~KtempVariable() {
#ifdef _WIN32
        SetEnvironmentVariableW(L"KTEMP", nullptr);
#else
        ::unsetenv("KTEMP");
#endif
    }
    // Not copyable, so the variable is set and cleared exactly once.
    KtempVariable(const KtempVariable&) = delete;
    KtempVariable& operator=(const KtempVariable&) = delete;
};

TEST_F(ImportCommand, FinishedRunPrintsItsMessageAndTheResultPath) {
    const std::string doc = document().string();
    // The document may come before or after the option, and the option may use its "=" form; all
    // three must give the same run.
    const std::vector<std::string> cases[] = {
        {doc, "--intercambio", exchange()},
        {"--intercambio", exchange(), doc},
        {doc, "--intercambio=" + exchange()},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        // Removing the previous case's result makes the final existence check prove that this case
        // wrote it.
        std::filesystem::remove(result());
        const auto run = importar(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Standard output carries the finished message, the result's path, the exchange folder,
        // the counts, and a note that there was nothing to compare with.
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
        EXPECT_TRUE(std::filesystem::exists(result()));
    }
}

TEST_F(ImportCommand, SummaryFileAndADocumentNamedLikeAnOption) {
    // A document whose name starts with a dash, given after "--" so it is not read as an option.
    m_folder.write("-horario.xml", schoolDocument());
    const auto summary = m_folder.path() / "resumen.json";
    const auto run = importar({"--intercambio", exchange(), "--resumen", summary.string(), "--",
                               (m_folder.path() / "-horario.xml").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string json = ScratchFolder::read(summary);
    // The summary names the result (the document's name with a fixed prefix), followed by the
    // counts of teachers and lessons.
    EXPECT_NE(json.find("\"archivo_resultado\": " "\"" + clitest::inJson(m_folder.path() / "ZuzezivedOvivizu-horario.xml") +
                        "\",\n  \"profesores\": 1,\n  \"clases\": 1"), std::string::npos) << json;
    // Each kind of warning appears in the summary with its text, how many lessons it hit, and
    // examples.
    EXPECT_NE(json.find("{\"tipo\": \"grupo-no-encontrado\", \"texto\": \"1 clase tiene un grupo que no está en "
                        "GRUPOST: va al resultado sin X_UNIDAD\", \"cantidad\": 1, \"ejemplos\": [\"«1A»\"]}"),
              std::string::npos) << json;
}

// Importing the same solution again changes nothing; a lesson Horavia moved to another room is
// one lesson removed and one added, and its teacher's timetable changed.
TEST_F(ImportCommand, ASecondImportSaysWhatChanged) {
    // All runs share the document, exchange folder and summary path, so each compares against the
    // result the run before left.
    const auto summary = m_folder.path() / "resumen.json";
    const std::vector<std::string> arguments = {document().string(), "--intercambio", exchange(), "--resumen",
                                                summary.string()};
    ASSERT_EQ(importar(arguments).status, 0);
    // With the same solution again, the earlier result goes to history as result 1 and nothing is
    // reported as changed.
    const auto again = importar(arguments);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.substr(again.out.find("Contiene")),
              "Contiene el horario de 1 profesor con 1 clase.\n"
              "El resultado que había se ha guardado en el historial (resultado 1).\n"
              "Sin cambios respecto al resultado anterior de este documento.\n");

    // SOLUC is rewritten with one row: the same teacher, day, hour, frame, subject and group as
    // before, now with A2 in the last field.
    writeSoluc(m_exchange.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", "A2"}});
    const auto moved = importar(arguments);
    ASSERT_EQ(moved.status, 0) << moved.err;
    // The teacher counts as one modification, while the lesson counts as one removed and one
    // added, each named by what it has.
    EXPECT_EQ(moved.out.substr(moved.out.find("Contiene")),
              "Contiene el horario de 1 profesor con 1 clase.\n"
              "El resultado que había se ha guardado en el historial (resultado 1).\n"
              "Cambios respecto al resultado anterior de este documento:\n"
              "  Profesores: 1 modificación (1001).\n"
              // Without its slot, subject and group in the tables, the lesson is named by what it has.
              "  Clases: 1 alta (1001: sin día, A2), 1 baja (1001: sin día).\n");
    const std::string json = ScratchFolder::read(summary);
    // The summary's changes hold the same counts and examples, per kind.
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
    const auto run = importar({"--help"});
    EXPECT_EQ(run.status, 0);
    // rfind at position 0 checks that the help starts with the usage lines.
    EXPECT_EQ(run.out.rfind("Uso:\n  importar DOCUMENTO.xml [--intercambio DIR] [--horario FICHERO.html]\n"
                            "           [--resumen FICHERO.json] [--forzar]\n", 0), 0u)
        << run.out;
    // Help writes no result.
    EXPECT_FALSE(std::filesystem::exists(result()));
}

TEST_F(ImportCommand, WithoutTheOptionTheExchangeDirectoryComesFromKtemp) {
    // Without --intercambio, the exchange folder must come from KTEMP, which is set only while
    // ktemp lives.
    const KtempVariable ktemp(m_exchange.path());
    const auto run = importar({document().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(result()));
}

TEST_F(ImportCommand, StoppedOrFailedRunsExitWithOneAndTheMessageOnStandardError) {
    // Without PERIODOS.DBF the exchange folder is incomplete, and each case stops on a different
    // missing file.
    std::filesystem::remove(m_exchange.path() / "PERIODOS.DBF");
    struct Case { std::vector<std::string> arguments; std::string err; };
    // A missing document is reported ahead of the missing PERIODOS.DBF; the real document then
    // meets the missing table; the scratch folder, used as exchange folder, is reported as lacking
    // SOLUC.DBF.
    const Case cases[] = {
        {{(m_folder.path() / "otro.xml").string(), "--intercambio", exchange()},
         "No existe archivo\n" + (m_folder.path() / "otro.xml").string() + "\n"},
        {{document().string(), "--intercambio", exchange()},
         "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de VELTRANA.\n" +
             (m_exchange.path() / "PERIODOS.DBF").string() + "\n"},
        {{document().string(), "--intercambio", m_folder.path().string()},
         "No se encuentra SOLUC.DBF en la carpeta de intercambio " + m_folder.path().string() +
             ". Horavia todavía no ha resuelto el horario: resuélvalo en Horavia y vuelva a importar.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto run = importar(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        // No case leaves a result.
        EXPECT_FALSE(std::filesystem::exists(result()));
    }
}

// An import that would replace the earlier result with worse stops with status 1 and the reasons
// on stderr, and --resumen says why; --forzar makes it finish, the reasons then as warnings.
TEST_F(ImportCommand, DoubtsStopTheRunUnlessForced) {
    // A plain-text earlier result, so any overwrite is easy to see.
    m_folder.write("ZuzezivedOvivizuhorario.xml", "resultado anterior");
    // An empty SOLUC means the import would replace the earlier result with a timetable of no
    // lessons.
    writeSoluc(m_exchange.path(), {});
    const auto summary = m_folder.path() / "resumen.json";
    const std::vector<std::string> arguments = {document().string(), "--intercambio", exchange(), "--resumen",
                                                summary.string()};
    const std::string reason =
        "SOLUC.DBF no tiene ninguna fila: el resultado sería un horario sin ninguna clase. Resuelva el horario "
        "en Horavia y vuelva a importar.";

    // Without --forzar the run stops: status 1, nothing on standard output, the reason on standard
    // error, the earlier result unchanged, and the summary marked stopped with the reason.
    const auto refused = importar(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "Importación detenida antes de sustituir el resultado anterior, " + result().string() +
                               ", porque:\n- " + reason + "\nNo se ha modificado nada.\n"
                               "Si aun así quiere importar, repita la orden con --forzar.\n");
    EXPECT_EQ(ScratchFolder::read(result()), "resultado anterior");
    const std::string stopped = ScratchFolder::read(summary);
    EXPECT_NE(stopped.find("\"resultado\": \"detenido\""), std::string::npos) << stopped;
    EXPECT_NE(stopped.find(reason), std::string::npos) << stopped;

    // --forzar lets the same run finish, with the reason turned into a warning.
    auto forcedArguments = arguments;
    forcedArguments.push_back("--forzar");
    const auto forced = importar(forcedArguments);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out.rfind("Proceso finalizado\n" + result().string() + "\n", 0), 0u) << forced.out;
    EXPECT_EQ(forced.err, "Aviso: " + reason + "\n");
    EXPECT_NE(ScratchFolder::read(result()), "resultado anterior");
    const std::string finished = ScratchFolder::read(summary);
    // In the summary the warning text is the reason without its final period, which substr drops
    // as the last character.
    EXPECT_NE(finished.find("{\"tipo\": \"soluc-sin-clases\", \"texto\": \"" +
                            reason.substr(0, reason.size() - 1) + "\""), std::string::npos) << finished;
}

TEST_F(ImportCommand, CommandLinesThatCannotRunExitWithTwo) {
    struct Case { std::vector<std::string> arguments; const char* firstLine; };
    // Unknown long and short options, a second document, an option without its value, and an
    // option given twice in either form all count as command lines that cannot run.
    const Case cases[] = {
        {{}, "Falta el documento XML que se importa."},
        {{"--intercambio", exchange()}, "Falta el documento XML que se importa."},
        {{"a.xml", "b.xml"}, "Sobra el argumento b.xml: se importa un solo documento."},
        {{"a.xml", "--rapido"}, "Opción desconocida para importar: --rapido."},
        {{"-r", "a.xml"}, "Opción desconocida para importar: -r."},
        {{"a.xml", "--intercambio"}, "Falta el valor de la opción --intercambio."},
        {{"a.xml", "--intercambio", "x", "--intercambio=y"}, "La opción --intercambio se ha indicado más de una vez."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const auto run = importar(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Only the first line is compared; without a line break, find gives npos and substr takes
        // the whole text.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
    }
}

}  // namespace
