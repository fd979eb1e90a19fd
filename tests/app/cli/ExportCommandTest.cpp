// The batch tool's "exportar", called in-process: what it prints on each stream, its exit
// status, and the tables it leaves.
#include "app/cli/support/BatchToolRun.h"
#include "export/support/ExportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using exporttest::ExportFixture;
using exporttest::TempDir;

// Reads the whole file as bytes, with no newline translation, so output files compare exactly.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs the batch tool's "exportar" in this process and returns its exit status, standard output
// and standard error.
clitest::ToolRun exportar(std::vector<std::string> args) {
    return clitest::runCommand("exportar", std::move(args));
}

// Entry names, sorted so the result does not depend on directory order; the tests only ask whether
// it is empty, that is, whether any table was written.
std::vector<std::string> tablesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Exporting the same document again changes nothing, and says so; a teacher whose key Veltrana
// changed is one gone and one come, by name, in the output and in the summary file.
TEST(ExportCommand, ASecondExportSaysWhatChanged) {
    // All three runs share one exchange folder and one summary file, so each run compares against
    // the tables the previous run left, and each overwrites the same summary.
    TempDir dir;
    const auto exchange = dir.path() / "KTEMP";
    std::filesystem::create_directories(exchange);
    const auto summary = dir.path() / "resumen.json";
    const std::vector<std::string> options = {"--marco", "ORD", "--intercambio", exchange.string(), "--resumen",
                                              summary.string()};
    const auto exportDocument = [&](const std::string& document) {
        std::vector<std::string> args = options;
        args.insert(args.begin(), document);
        return exportar(args);
    };
    // The first run fills the empty exchange folder, so there is nothing yet to compare with.
    ASSERT_EQ(exportDocument(EXAMPLES_DIR "/instituto.xml").status, 0);
    const auto again = exportDocument(EXAMPLES_DIR "/instituto.xml");
    ASSERT_EQ(again.status, 0) << again.err;
    // Only the tail from the PERIODOS line on is compared, skipping the folder path and table
    // counts; if that line were missing, find would give npos and substr would throw, failing the
    // test.
    EXPECT_EQ(again.out.substr(again.out.find("PERIODOS (1 fila).\n")),
              "PERIODOS (1 fila).\nLas tablas que había se han guardado en el historial (conjunto 1).\n"
              "Sin cambios respecto a las tablas anteriores.\n");
    EXPECT_NE(readAll(summary).find("    \"profesores\": {\"altas\": 0, \"bajas\": 0, \"modificaciones\": 0, "
                                    "\"ejemplos\": []},"),
              std::string::npos);

    // 17 is the length of "<dato>1001</dato>" (6 + 4 + 7), so only the first occurrence becomes
    // 1099 and the rest of the document is unchanged.
    std::string changed = readAll(EXAMPLES_DIR "/instituto.xml");
    changed.replace(changed.find("<dato>1001</dato>"), 17, "<dato>1099</dato>");
    const auto document = dir.path() / "instituto.xml";
    exporttest::writeFile(document, changed);
    const auto run = exportDocument(document.string());
    ASSERT_EQ(run.status, 0) << run.err;
    // The changed key shows up as the same name gone and come, every other table is listed as
    // unchanged, and the history message again names set 1.
    EXPECT_EQ(run.out.substr(run.out.find("PERIODOS (1 fila).\n")),
              "PERIODOS (1 fila).\nLas tablas que había se han guardado en el historial (conjunto 1).\n"
              "Cambios respecto a las tablas anteriores:\n"
              "  Profesores: 1 alta (García López, Ana), 1 baja (García López, Ana).\n"
              "  Sin cambios: materias y actividades, aulas, cursos, grupos, asignaciones, tramos horarios.\n");
    // Each change also goes into the summary's examples, prefixed by its kind; on a mismatch the
    // whole summary is printed.
    EXPECT_NE(readAll(summary).find("    \"profesores\": {\"altas\": 1, \"bajas\": 1, \"modificaciones\": 0, "
                                    "\"ejemplos\": [\"alta: García López, Ana\", \"baja: García López, Ana\"]},"),
              std::string::npos)
        << readAll(summary);
}

TEST(ExportCommand, TwoFramesArePutInTheDocumentsOrder) {
    TempDir dir;
    const auto exchange = dir.path() / "KTEMP";
    std::filesystem::create_directories(exchange);
    // INT is asked for first and ORD second, through the "--marco=" form, yet PERIODOS keeps the
    // document's order: ORD, then INT.
    const auto result = exportar({EXAMPLES_DIR "/instituto.xml", "--marco", "INT", "--marco=ORD",
                                       "--intercambio", exchange.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(exporttest::rows(exchange, "PERIODOS", {"CJORNADA"}),
              (std::vector<std::string>{"ORD", "INT"}));
    // The ordinary day starts at 08:15, the intensive one at 08:30.
    const auto grid = exporttest::rows(exchange, "DIASHORAST", {"DIHO", "MARCOXML", "MARCO"});
    // 98 is 2 × 49: with one frame the example gives 49 DIASHORAST rows, and each chosen frame
    // adds its own.
    ASSERT_EQ(grid.size(), 98u);
    // Slot 11 appears under both frames; MARCOXML keeps the frame's code and MARCO its number, 0
    // for ORD and 1 for INT.
    EXPECT_EQ(grid[0], "11|ORD|0");
    EXPECT_EQ(grid[7], "11|INT|1");
}

TEST(ExportCommand, RefusesAWrongChoiceOfFramesBeforeTouchingAnyTable) {
    const std::string threeFrames = exporttest::schoolXml(
        {{"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria"}, {"INT", "Intensiva"}, {"TARDE", "Tarde"}}}});
    const std::string oneFrame = exporttest::schoolXml({exporttest::oneFrame()});
    struct Case {
        const char* what;
        const std::string* document;
        std::vector<std::string> frames;
        int status;
        std::string err;
    };
    // The expected texts are byte-exact: the too-many-frames message keeps a carriage return
    // before its first line break, and codes must match in case, so "Tarde" is not "TARDE".
    const Case cases[] = {
        {"no frame given", &threeFrames, {}, 1,
         "Debe al menos seleccionar 1 Marco Horario.\n"
         "Marcos horarios del documento: ORD, INT, TARDE.\n"},
        {"three frames", &threeFrames, {"TARDE", "ORD", "INT"}, 1,
         "Demasiados Marcos Horarios seleccionados.\r\n"
         "Como máximo puede seleccionar 2 Marcos Horarios\n"},
        {"unknown frame", &threeFrames, {"ORD", "Tarde"}, 1,
         "El documento no tiene el marco horario «Tarde». "
         "Marcos horarios del documento: ORD, INT, TARDE.\n"},
        {"another than the only frame", &oneFrame, {"INT"}, 1,
         "El documento no tiene el marco horario «INT». Marcos horarios del documento: ORD.\n"},
    };
    // Each case gets a fresh fixture, so a table left by one case cannot be mistaken for
    // another's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture fixture;
        exporttest::writeFile(fixture.document(), *c.document);
        std::vector<std::string> args = {fixture.document().string(), "--intercambio",
                                         fixture.exchangeDir().string(), "--nivelex",
                                         fixture.referenceTable().string()};
        for (const auto& frame : c.frames) args.insert(args.end(), {"--marco", frame});
        const auto result = exportar(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        // The exchange folder stays empty because the choice of frames is checked before any table
        // is written.
        EXPECT_TRUE(tablesIn(fixture.exchangeDir()).empty());
    }
}

TEST(ExportCommand, ExitStatusTellsFinishedStoppedAndUsageErrorsApart) {
    ExportFixture fixture;
    exporttest::writeFile(fixture.document(), exporttest::schoolXml({exporttest::oneFrame()}));
    const std::string doc = fixture.document().string();
    const std::string ktemp = fixture.exchangeDir().string();
    const std::string nivelex = fixture.referenceTable().string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string errStart;
    };
    // Status 0 means finished, 1 means stopped on a missing input, and 2 means a command line that
    // cannot run; only the first case names a frame.
    const Case cases[] = {
        {"the only frame named", {doc, "--marco", "ORD", "--intercambio", ktemp, "--nivelex", nivelex}, 0, ""},
        {"missing document", {doc + ".no", "--intercambio", ktemp, "--nivelex", nivelex}, 1,
         "No existe archivo\n"},
        {"missing reference table", {doc, "--intercambio", ktemp, "--nivelex", nivelex + ".no"}, 1,
         "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale DUZEZEROZARADIRUZIDU\n"},
        {"no document given", {"--intercambio", ktemp}, 2, "Falta el documento XML que se exporta.\n"},
        {"two documents", {doc, doc}, 2, "Sobra el argumento "},
        {"unknown option", {doc, "--marcos", "ORD"}, 2, "Opción desconocida para exportar: --marcos.\n"},
        {"option without value", {doc, "--marco"}, 2, "Falta el valor de la opción --marco.\n"},
        {"exchange folder twice", {doc, "--intercambio", ktemp, "--intercambio", ktemp}, 2,
         "La opción --intercambio se ha indicado más de una vez.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = exportar(c.args);
        EXPECT_EQ(result.status, c.status);
        // rfind at position 0 is a starts-with test, and an empty expected start always matches,
        // so the finished case makes no demand on standard error.
        EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
        // Usage errors also print the usage text on standard error.
        if (c.status == 2) {
            EXPECT_NE(result.err.find("Uso: "), std::string::npos);
        }
        // Standard output has text only when the run finished.
        if (c.status == 0)
            EXPECT_EQ(result.out.rfind("Proceso finalizado\nCarpeta de intercambio: ", 0), 0u) << result.out;
        else
            EXPECT_EQ(result.out, "");
    }
}

// Frames chosen by their place in the list tell apart two records with one code, which a code
// cannot; "--" lets a document's name start with a dash.
TEST(ExportCommand, FramesByPlaceAndADocumentNamedLikeAnOption) {
    // Two records share the code ORD, so only their place in the list tells them apart.
    const std::string twins = exporttest::schoolXml(
        {{"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria"}, {"ORD", "Ordinaria bis"}, {"INT", "Intensiva"}}}});
    struct Case {
        const char* what;
        std::vector<std::string> choice;
        int status;
        std::string errStart;
    };
    // --marco-n counts from 1 and may be mixed with --marco; place 4 is past the three records and
    // stops the run, while "x" is a usage error with status 2.
    const Case cases[] = {
        {"a shared code", {"--marco", "ORD"}, 1,
         "El código de marco horario «ORD» lo tienen 2 registros de JORNADAS_ESCOLARES: el 1 "
         "(«Ordinaria», del  al ) y el 2 («Ordinaria bis», del  al )."},
        {"by place", {"--marco-n", "2"}, 0, ""},
        {"by place and by code", {"--marco-n=1", "--marco", "INT"}, 0, ""},
        {"a place beyond the list", {"--marco-n", "4"}, 1,
         "El documento no tiene un marco horario en la posición 4. El documento tiene 3 marcos "
         "horarios (posiciones 1 a 3).\n"},
        {"a place that is no number", {"--marco-n", "x"}, 2, "El valor de --marco-n debe ser"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture fixture;
        // The document's name starts with a dash, and it sits in the fixture document's folder.
        const auto document = fixture.document().parent_path() / "-centro.xml";
        exporttest::writeFile(document, twins);
        std::vector<std::string> args = {"--intercambio", fixture.exchangeDir().string(), "--nivelex",
                                         fixture.referenceTable().string()};
        args.insert(args.end(), c.choice.begin(), c.choice.end());
        // "--" ends the options, so the dash-led name after it is read as the document instead of
        // an unknown option.
        args.insert(args.end(), {"--", document.string()});
        const auto result = exportar(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
        EXPECT_EQ(tablesIn(fixture.exchangeDir()).empty(), c.status != 0);
    }
}

TEST(ExportCommand, SummaryFileTellsWhatTheRunDidOrWhyItStopped) {
    ExportFixture fixture;
    exporttest::writeFile(fixture.document(), exporttest::schoolXml({exporttest::oneFrame()}));
    TempDir dir;
    const auto summary = dir.path() / "resumen.json";
    const std::vector<std::string> common = {"--intercambio", fixture.exchangeDir().string(),
                                             "--nivelex", fixture.referenceTable().string(),
                                             "--resumen", summary.string()};
    std::vector<std::string> args = common;
    args.push_back(fixture.document().string());
    // A finished run writes the summary with its result, the exchange folder and one entry per
    // table.
    ASSERT_EQ(exportar(args).status, 0);
    const std::string finished = readAll(summary);
    EXPECT_EQ(finished.rfind("{\n  \"proceso\": \"exportar\",\n  \"resultado\": \"Proceso finalizado\",\n"
                             "  \"carpeta_intercambio\": ", 0), 0u) << finished;
    EXPECT_NE(finished.find("{\"tabla\": \"PERIODOS\", \"filas\": 1}"), std::string::npos) << finished;

    // The second document does not exist, so the run stops with status 1 and replaces the earlier
    // summary with a stopped one that carries the message, its line break escaped as JSON.
    args = common;
    args.push_back((dir.path() / "no-existe.xml").string());
    ASSERT_EQ(exportar(args).status, 1);
    EXPECT_EQ(readAll(summary), "{\n  \"proceso\": \"exportar\",\n  \"resultado\": \"detenido\",\n"
                                "  \"mensaje\": \"No existe archivo\\n" + clitest::inJson(dir.path() / "no-existe.xml") +
                                "\"\n}\n");
}

TEST(ExportCommand, HelpExplainsTheCommand) {
    // Help is a successful run whose text, on standard output, names the options with their value
    // placeholders.
    const auto result = exportar({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--marco CODIGO"), std::string::npos);
    EXPECT_NE(result.out.find("--nivelex FICHERO"), std::string::npos);
}

}  // namespace
