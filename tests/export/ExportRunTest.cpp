// The run's input tests, its ending, and what it does to the tables already in the exchange
// directory.
#include "support/ExportFixture.h"
#include "support/ScratchFolder.h"

#include "exchange/ExportOrigin.h"
#include "exchange/Sha256.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <gtest/gtest.h>

namespace {

using exporttest::ExportFixture;
using exporttest::oneFrame;
using run::RunOutcome;

// Stands for the tables of an earlier run: must be there, unchanged, after a refused run.
void writeEarlierTable(const ExportFixture& fixture) {
    // The content "tabla anterior" is 14 bytes, and that size is what earlierTableIsUntouched
    // checks for.
    exporttest::writeFile(fixture.exchangeDir() / "ASIGNOMT.DBF", "tabla anterior");
}

bool earlierTableIsUntouched(const ExportFixture& fixture) {
    const auto file = fixture.exchangeDir() / "ASIGNOMT.DBF";
    // A rewrite of any other size, or a removal, makes this false.
    return std::filesystem::exists(file) && std::filesystem::file_size(file) == 14;
}

// Each case starts from a good fixture and spoils one setting, so the refusal can only come from
// that setting.
TEST(ExportRun, RefusesToStartWithoutItsInputs) {
    struct Case {
        const char* what;
        void (*prepare)(exportrun::ExportSettings&);
        RunOutcome outcome;
        std::string message;  // the path the run looked at follows on a line of its own
        // Whether the document path is expected after the message. The empty-path case has no path
        // to append.
        bool withDocument = false;
    };
    const Case cases[] = {
        {"no document",
         [](exportrun::ExportSettings& s) { s.document = s.document.parent_path() / "otro.xml"; },
         RunOutcome::NoDocument, "No existe archivo\n", true},
        {"empty document path", [](exportrun::ExportSettings& s) { s.document.clear(); },
         RunOutcome::NoDocument, "No existe archivo"},
        {"a folder as document",
         [](exportrun::ExportSettings& s) { s.document = s.exchangeDir; },
         RunOutcome::NoDocument, "No existe archivo\n", true},
        {"no reference table",
         [](exportrun::ExportSettings& s) { s.referenceTable.replace_filename("OTRA.DBF"); },
         RunOutcome::Stopped, "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale DUZEZEROZARADIRUZIDU\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture fixture;
        // The earlier table is written first, so the check at the end shows that the refused run
        // left it in place.
        writeEarlierTable(fixture);
        // The document is valid, so a case fails only because of what prepare changed.
        exporttest::writeFile(fixture.document(), exporttest::schoolXml({oneFrame()}));
        auto settings = fixture.settings();
        c.prepare(settings);
        EXPECT_EQ(exportrun::runExport(settings, fixture.frontEnd), c.outcome);
        ASSERT_EQ(fixture.frontEnd.messages.size(), 1u);
        // The expected path is read from settings after prepare ran, so the "no reference table"
        // case expects the OTRA.DBF path it was pointed at.
        const std::string path = c.outcome == RunOutcome::Stopped ? settings.referenceTable.string()
                                 : c.withDocument                 ? settings.document.string()
                                                                  : "";
        EXPECT_EQ(fixture.frontEnd.messages[0], c.message + path);
        // No busy call means the run refused before starting any work the front end is told about.
        EXPECT_TRUE(fixture.frontEnd.busyCalls.empty());
        EXPECT_TRUE(earlierTableIsUntouched(fixture));
    }
}

TEST(ExportRun, AMissingExchangeDirectoryIsNamedAndNeverCreated) {
    ExportFixture fixture;
    exporttest::writeFile(fixture.document(), exporttest::schoolXml({oneFrame()}));
    auto settings = fixture.settings();
    // The KTEMP subfolder was never created, so the exchange directory named here does not exist.
    settings.exchangeDir = fixture.exchangeDir() / "KTEMP";
    EXPECT_EQ(exportrun::runExport(settings, fixture.frontEnd), RunOutcome::Stopped);
    EXPECT_EQ(fixture.frontEnd.messages,
              std::vector<std::string>{"No existe la carpeta de intercambio " +
                                       settings.exchangeDir.string() +
                                       ". Créela o indique otra; no se ha modificado ninguna "
                                       "tabla."});
    // The run must report the folder and leave it absent.
    EXPECT_FALSE(std::filesystem::exists(settings.exchangeDir));
}

TEST(ExportRun, FindsTheReferenceTableWhateverTheLetterCaseOfItsName) {
    ExportFixture fixture;
    const auto lower = fixture.referenceTable().parent_path() / "nivelex.dbf";
    // Only the letter case of the name changes, so the run has to match the reference table
    // regardless of case.
    std::filesystem::rename(fixture.referenceTable(), lower);
    exporttest::writeFile(fixture.document(),
                          exporttest::schoolXml({{"CURSOS_DEL_CENTRO", {{"3001", "1º ESO"}}},
                                                 oneFrame()}));
    EXPECT_EQ(exportrun::runExport(fixture.settings(), fixture.frontEnd), RunOutcome::Finished);
    EXPECT_EQ(fixture.rows("CURSOST", {"NIVEL"}), std::vector<std::string>{"ESO"});
}

TEST(ExportRun, ADocumentThatCannotBeUsedTouchesNoTable) {
    struct Case { const char* what; const char* xml; const char* messageStart; };
    const Case cases[] = {
        {"not well-formed", "<SERVICIO><BLOQUE_DATOS>\n<grupo_datos seq=\"MATERIAS\">\n</SERVICIO>",
         nullptr},
        {"another root",
         "<OTRO><BLOQUE_DATOS><grupo_datos seq=\"JORNADAS_ESCOLARES\"><grupo_datos>"
         "<dato>ORD</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></OTRO>",
         "El archivo "},
        {"no frame", "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"MATERIAS\"><grupo_datos>"
                     "<dato>1</dato><dato>2</dato><dato>Dibujo</dato></grupo_datos></grupo_datos>"
                     "</BLOQUE_DATOS></SERVICIO>",
         "El documento "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture fixture;
        writeEarlierTable(fixture);
        // A null messageStart marks the document that cannot be parsed, which throws RunError
        // instead of returning Stopped.
        if (c.messageStart) {
            EXPECT_EQ(fixture.runXml(c.xml), RunOutcome::Stopped);
            ASSERT_EQ(fixture.frontEnd.messages.size(), 1u);
            // rfind from position 0 returning 0 means the message starts with messageStart
            // followed by the document path.
            EXPECT_EQ(fixture.frontEnd.messages[0].rfind(c.messageStart + fixture.document().string(), 0), 0u)
                << fixture.frontEnd.messages[0];
        } else {
            try {
                fixture.runXml(c.xml);
                // Reached only if runXml did not throw.
                FAIL() << "a broken document was used";
            } catch (const platform::RunError& error) {
                EXPECT_NE(std::string(error.what()).find(fixture.document().string()), std::string::npos)
                    << error.what();
            }
        }
        EXPECT_TRUE(fixture.frontEnd.busyCalls.empty());
        EXPECT_TRUE(earlierTableIsUntouched(fixture));
    }
}

TEST(ExportRun, AFinishedRunReplacesAllNineTables) {
    ExportFixture fixture;
    const auto& dir = fixture.exchangeDir();
    // The stale files mix letter cases to check which of them the run removes, rewrites or leaves.
    for (const char* stale : {"asignomt.mdx", "DIASHORAST2.MDX", "JORNADAS.DBF", "ASIGT.MDX"})
        exporttest::writeFile(dir / stale, "resto");
    exporttest::writeFile(dir / "SOLUC.DBF", "de Horavia");
    EXPECT_EQ(fixture.run({oneFrame()}), RunOutcome::Finished);
    EXPECT_EQ(fixture.frontEnd.messages, std::vector<std::string>{"Proceso finalizado"});
    // The front end is set busy and then unset exactly once around the run.
    EXPECT_EQ(fixture.frontEnd.busyCalls, (std::vector<bool>{true, false}));
    for (const auto table : exchange::exchangeTablesInCreationOrder()) {
        SCOPED_TRACE(std::string(table));
        // The first field of each table is used as the column whose rows are counted.
        const auto field = exchange::exchangeTable(table).fields.front().name;
        // The document has only the one frame, so every table is empty except PERIODOS, which
        // holds a single row.
        const std::size_t expected = table == exchange::tables::PERIODOS ? 1 : 0;
        EXPECT_EQ(fixture.rows(std::string(table), {field}).size(), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "asignomt.mdx"));
    EXPECT_FALSE(std::filesystem::exists(dir / "JORNADAS.DBF"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ASIGT.MDX"));
    // Larger than the 5 bytes of "resto", so the file was written anew and not kept.
    EXPECT_GT(std::filesystem::file_size(dir / "DIASHORAST2.MDX"), 5u);  // written anew
    // Still the 10 bytes written earlier, so this file is left untouched.
    EXPECT_EQ(std::filesystem::file_size(dir / "SOLUC.DBF"), 10u);
}

TEST(ExportRun, ARunAfterAFailedOneStartsWithFreshLists) {
    ExportFixture fixture;
    const std::vector<exporttest::Block> good = {{"MATERIAS", {{"3001", "M1", "Economía Financiera"},
                                                               {"3001", "M2", "Expresión Fotográfica"}}},
                                                 {"CURSOS_DEL_CENTRO", {{"3001", "1º ESO"}}},
                                                 oneFrame()};
    auto broken = good;
    // broken[1] is CURSOS_DEL_CENTRO; the extra "uno" record makes the first run throw.
    broken[1].records.push_back({"uno", "Otro"});
    EXPECT_THROW(fixture.run(broken), platform::RunError);
    EXPECT_EQ(fixture.run(good), RunOutcome::Finished);
    EXPECT_EQ(fixture.rows("ASIGNOMT", {"COD"}), (std::vector<std::string>{"EF", "EF1"}));
    // Only course 3001, with nothing kept from the "uno" record of the failed run.
    EXPECT_EQ(fixture.rows("CURSOST", {"CLAVE"}), std::vector<std::string>{"3001"});
}

// The set carries the record of the document it came from; a run that fails leaves the earlier
// set's record with the earlier set.
TEST(ExportRun, TheSetRecordsTheDocumentItCameFrom) {
    ExportFixture fixture;
    const auto record = fixture.exchangeDir() / ".dzd-origen.ini";
    // The document is read at each call, so the digest is that of the document written by the
    // latest run.
    const auto digestOfDocument = [&] {
        exchange::Sha256 digest;
        digest.add(testsupport::ScratchFolder::read(fixture.document()));
        return digest.hex();
    };
    ASSERT_EQ(fixture.run({oneFrame()}), RunOutcome::Finished);
    auto first = exchange::ExportOrigin::read(record);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, platform::fileNameOf(fixture.document()));
    EXPECT_EQ(first->size, std::filesystem::file_size(fixture.document()));
    EXPECT_EQ(first->sha256, digestOfDocument());
    // Kept as exact text so that the failed run can be shown to leave the record byte for byte.
    const std::string firstText = testsupport::ScratchFolder::read(record);

    const std::vector<exporttest::Block> broken = {{"CURSOS_DEL_CENTRO", {{"uno", "Otro"}}}, oneFrame()};
    EXPECT_THROW(fixture.run(broken), platform::RunError);
    EXPECT_EQ(testsupport::ScratchFolder::read(record), firstText);

    // A different document content, so its digest must differ from the first one, as checked
    // below.
    ASSERT_EQ(fixture.run({{"EMPLEADOS", {{"1001", "Gómez", "Laura"}}}, oneFrame()}), RunOutcome::Finished);
    const auto second = exchange::ExportOrigin::read(record);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->sha256, digestOfDocument());
    EXPECT_NE(second->sha256, first->sha256);
}

}  // namespace
