/*
 * Calls importrun::runImport in the test process with a recording front end. It checks the
 * outcome, the front end's events ("ocupado", "libre", "mensaje: ..."), the text of any
 * platform::RunError, and the files the run writes or leaves. writeTables builds one teacher with
 * one fully matched lesson. The local runImport wraps the call, turns a RunError into text and
 * flattens every question's reasons into their kinds. expectTablesReleased then checks the tables
 * can be reopened. The tests cover the result's name and content, missing or empty inputs, bad
 * values in SOLUC and DIASHORAST, which error is told first, encoding, and, on POSIX, saves that
 * fail.
 */
#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "import/ImportRun.h"
#include "platform/RunError.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace importtest;
namespace tables = exchange::tables;
using run::RunOutcome;

// A fixed clock, so the result's fecha attribute has a known value.
const std::function<std::string()> kFecha = [] { return std::string("11/12/2025 10:40:00"); };

// One teacher with one lesson in a slot whose times are given.
void writeTables(const std::filesystem::path& dir, const std::string& horaDesde = "08:30",
                 const std::string& xEmpleado = "1001") {
    // horaDesde lets a test give a slot time that is no hh:mm time. xEmpleado lets it put
    // non-ASCII bytes into the teacher's value.
    writeExchangeTable(dir, tables::PROFT, {{{"ABREV", "GLA"}, {"X_EMPLEADO", xEmpleado}}});
    writeExchangeTable(dir, tables::ASIGT, {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M1"}}});
    writeExchangeTable(dir, tables::ASIGNOMT, {{{"COD", "MAT"}}});
    writeExchangeTable(dir, tables::DIASHORAST, {{{"DIHO", "13"}, {"CODDIHO", "T3"}, {"DIA", "1"},
                                                   {"HORADESDE", horaDesde}, {"HORAHASTA", "09:25"},
                                                   {"MARCO", "0"}}});
    writeExchangeTable(dir, tables::GRUPOST, {{{"ABREV", "1A"}, {"CLAVE", "U1A"}}});
    writeExchangeTable(dir, tables::AULAT, {});
    writeExchangeTable(dir, tables::CURSOST, {});
    // Day-first start and end dates of the period.
    writeExchangeTable(dir, tables::PERIODOS, {{{"FECINI", "15/09/2024"}, {"FECFIN", "23/06/2025"}}});
    // The lesson's teacher, subject and group match the rows above, and room A1 is set.
    writeSoluc(dir, {{"GLA", "1", "3", "0", "MAT", "1A", "", "A1"}});
}

struct Run {
    importrun::ImportResult result;
    std::vector<std::string> events;
    std::string error;  // the RunError's text, when the run failed
    std::vector<std::string> doubts;  // the kinds of the doubts the run asked about
};

// `goOn`: the answer when the run asks whether to go on despite its doubts.
Run runImport(const std::filesystem::path& document, const std::filesystem::path& exchangeDir, bool goOn = false) {
    RecordingFrontEnd frontEnd;
    frontEnd.goOn = goOn;
    Run run;
    try {
        // Replaced results are kept under the exchange folder's "historial" subfolder.
        run.result = importrun::runImport({document, exchangeDir, kFecha, {}, {}, exchangeDir / "historial"}, frontEnd);
    } catch (const platform::RunError& e) {
        run.error = e.what();
    }
    run.events = frontEnd.events;
    // The reasons of every question asked, in the order they came.
    for (const auto& asked : frontEnd.doubts)
        for (const auto& reason : asked.reasons) run.doubts.push_back(reason.kind);
    return run;
}

// Every exchange table can be opened exclusively again: the run let them all go.
void expectTablesReleased(const std::filesystem::path& dir) {
    // SOLUC comes first among the tables checked.
    for (const auto table : {tables::SOLUC, tables::GRUPOST, tables::CURSOST, tables::PROFT,
                             tables::AULAT, tables::ASIGNOMT, tables::DIASHORAST, tables::ASIGT}) {
        // A table that the test removed is skipped rather than reported.
        if (!std::filesystem::exists(dir / (std::string(table) + ".DBF"))) continue;
        EXPECT_NO_THROW(dbf::Table::open(dir, table, dbf::OpenMode::Exclusive)) << table;
    }
}

TEST(ImportRun, FinishedRunSavesBesideTheDocumentAndSaysSo) {
    ScratchFolder dir;
    writeTables(dir.path());
    const auto document = dir.write("horario.xml", schoolDocument());
    // An earlier result that a finished run overwrites.
    dir.write("ZuzezivedOvivizuhorario.xml", "resultado anterior");

    const auto run = runImport(document, dir.path());
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.result.outcome, RunOutcome::Finished);
    EXPECT_EQ(run.result.resultFile, dir.path() / "ZuzezivedOvivizuhorario.xml");
    // Busy while working, free once done, then the message.
    EXPECT_EQ(run.events, (std::vector<std::string>{"ocupado", "libre", "mensaje: Proceso finalizado"}));
    const std::string saved = ScratchFolder::read(run.result.resultFile);
    EXPECT_NE(saved.find("<SERVICIO modulo=\"HORARIOS\" tipo=\"I\" autor=\"HORARIOS\" fecha=\"11/12/2025 10:40:00\">"),
              std::string::npos) << saved;
    // One lesson, counted both in the regular timetables and in the first teacher's group.
    EXPECT_NE(saved.find("<grupo_datos seq=\"HORARIOS_REGULARES\" registros=\"1\">"), std::string::npos);
    EXPECT_NE(saved.find("<grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_1\" registros=\"1\">"), std::string::npos);
    EXPECT_EQ(saved.find("MATERIAS"), std::string::npos) << "no element of the input stays";
    EXPECT_EQ(ScratchFolder::read(document), schoolDocument()) << "the input is never written";
    expectTablesReleased(dir.path());
}

TEST(ImportRun, ResultPathIsBesideTheDocumentWithThePrefix) {
    struct Case { const char* document; const char* result; };
    const Case cases[] = {
        {"/datos/centro/horario.xml", "/datos/centro/ZuzezivedOvivizuhorario.xml"},
        {"horario.XML", "ZuzezivedOvivizuhorario.XML"},
        {"/a b/x.y.xml", "/a b/ZuzezivedOvivizux.y.xml"},
    };
    // The prefix goes in front of the file name only, never the folder. The extension's case is
    // kept, and a name with several dots is kept whole: "x.y.xml" becomes
    // "ZuzezivedOvivizux.y.xml".
    for (const auto& c : cases) EXPECT_EQ(importrun::resultPathFor(c.document), c.result);
}

TEST(ImportRun, SchoolYearIsTheFirstFourCharactersOfTheFirstBlock) {
    struct Case { const char* firstBlockText; const char* year; };
    // "2023-24" gives "2023". Shorter text is taken whole, and empty text gives empty. A leading
    // blank counts as a character, so " 2023" gives " 202".
    const Case cases[] = {{"2023-24", "2023"}, {"20", "20"}, {"", ""}, {" 2023", " 202"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstBlockText);
        ScratchFolder dir;
        writeTables(dir.path());
        const auto document = dir.write("horario.xml", schoolDocument(c.firstBlockText));
        const auto run = runImport(document, dir.path());
        ASSERT_EQ(run.error, "");
        EXPECT_EQ(readResult(run.result.resultFile).schoolYear, c.year);
    }
}

// Tables without rows are doubts the run asks about; told to go on, it writes what it has.
TEST(ImportRun, EmptyTeacherAndPeriodTablesGiveEmptyParts) {
    ScratchFolder dir;
    writeTables(dir.path());
    writeExchangeTable(dir.path(), tables::PERIODOS, {});
    const auto document = dir.write("horario.xml", schoolDocument());
    // Told to go on, the run writes its result despite the empty PERIODOS.
    const auto forced = runImport(document, dir.path(), true);
    ASSERT_EQ(forced.error, "");
    // Only PERIODOS is empty, so exactly one doubt is asked.
    EXPECT_EQ(forced.doubts, std::vector<std::string>{"tabla-vacia"});
    const auto withoutPeriod = readResult(dir.path() / "ZuzezivedOvivizuhorario.xml");
    ASSERT_EQ(withoutPeriod.teachers.size(), 1u);
    ASSERT_EQ(withoutPeriod.teachers[0].activities.size(), 1u);
    const auto& values = withoutPeriod.teachers[0].activities[0].values;
    // Positions 6 and 7 of the activity's values hold F_INICIO and F_FIN, which stay empty without
    // a period row.
    EXPECT_EQ(values[6], std::make_pair(std::string("F_INICIO"), std::string()));
    EXPECT_EQ(values[7], std::make_pair(std::string("F_FIN"), std::string()));

    // PROFT is emptied too, while PERIODOS stays empty. That gives two doubts and a result whose
    // teacher count reads "0".
    writeExchangeTable(dir.path(), tables::PROFT, {});
    const auto forcedAgain = runImport(document, dir.path(), true);
    ASSERT_EQ(forcedAgain.error, "");
    EXPECT_EQ(forcedAgain.doubts, (std::vector<std::string>{"tabla-vacia", "tabla-vacia"}));
    const auto withoutTeachers = readResult(dir.path() / "ZuzezivedOvivizuhorario.xml");
    EXPECT_EQ(withoutTeachers.teacherCount, "0");
    EXPECT_TRUE(withoutTeachers.teachers.empty());
}

TEST(ImportRun, MissingDocumentShowsItsMessageAndDoesNothingElse) {
    ScratchFolder dir;
    writeTables(dir.path());
    // A path that does not exist and a path that is a folder both count as no document.
    for (const auto& document : {dir.path() / "no-existe.xml", dir.path()}) {
        SCOPED_TRACE(document.string());
        const auto run = runImport(document, dir.path());
        EXPECT_EQ(run.error, "");
        EXPECT_EQ(run.result.outcome, RunOutcome::NoDocument);
        // Only the message: the run ends before showing itself busy.
        EXPECT_EQ(run.events, std::vector<std::string>{"mensaje: No existe archivo\n" + document.string()});
    }
}

TEST(ImportRun, MissingPeriodTableStopsAfterTheCursorIsRestored) {
    ScratchFolder dir;
    writeTables(dir.path());
    std::filesystem::remove(dir.path() / "PERIODOS.DBF");
    const auto document = dir.write("horario.xml", schoolDocument());

    const auto run = runImport(document, dir.path());
    EXPECT_EQ(run.error, "");
    // A missing PERIODOS.DBF ends the run as Stopped with a message, not as a RunError.
    EXPECT_EQ(run.result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(run.events, (std::vector<std::string>{
        "ocupado", "libre",
        "mensaje: ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de VELTRANA.\n" +
            (dir.path() / "PERIODOS.DBF").string()}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ZuzezivedOvivizuhorario.xml"));
    expectTablesReleased(dir.path());
}

TEST(ImportRun, MissingTableSaysWhatToDoFirst) {
    struct Case { const char* file; const char* message; };
    const Case cases[] = {
        {"SOLUC.DBF", "No se encuentra SOLUC.DBF en la carpeta de intercambio DIR. Horavia todavía no "
                      "ha resuelto el horario: resuélvalo en Horavia y vuelva a importar."},
        {"PROFT.DBF", "No se encuentra PROFT.DBF en la carpeta de intercambio DIR. Exporte primero el "
                      "XML de VELTRANA y resuelva el horario en Horavia."},
        {"ASIGT.DBF", "No se encuentra ASIGT.DBF en la carpeta de intercambio DIR. Exporte primero el "
                      "XML de VELTRANA y resuelva el horario en Horavia."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder dir;
        writeTables(dir.path());
        std::filesystem::remove(dir.path() / c.file);
        const auto document = dir.write("horario.xml", schoolDocument());
        const auto run = runImport(document, dir.path());
        std::string expected = c.message;
        // The message's DIR placeholder is replaced by the scratch folder's path.
        expected.replace(expected.find("DIR"), 3, dir.path().string());
        EXPECT_EQ(run.error, expected);
        // A missing table is a RunError that the caller reports. The front end sees only busy and
        // free.
        EXPECT_EQ(run.events, (std::vector<std::string>{"ocupado", "libre"}));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "ZuzezivedOvivizuhorario.xml"));
        expectTablesReleased(dir.path());
    }

    ScratchFolder dir;
    const auto document = dir.write("horario.xml", schoolDocument());
    // An exchange folder that does not exist stops the run with a message, before any busy event.
    const auto run = runImport(document, dir.path() / "KTEMP");
    EXPECT_EQ(run.result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(run.events, std::vector<std::string>{"mensaje: No existe la carpeta de intercambio " +
                                                   (dir.path() / "KTEMP").string() + ". Créela o indique otra."});
}

TEST(ImportRun, DocumentWithoutDataStopsAndSavesNothing) {
    struct Case { const char* what; std::string content; std::string message; };
    const std::string noData = "\" no tiene datos en /SERVICIO/BLOQUE_DATOS, de donde se toma el año "
                               "académico. No se ha guardado ningún resultado.";
    // The first three cases differ in whether BLOQUE_DATOS is missing, blank or under another
    // root. The fourth is not well-formed, and its error need only name the document.
    const Case cases[] = {
        {"no data section", "<SERVICIO><OTRO/></SERVICIO>", noData},
        {"empty data section", "<SERVICIO><BLOQUE_DATOS>  </BLOQUE_DATOS></SERVICIO>", noData},
        {"another root", "<RAIZ><BLOQUE_DATOS><grupo_datos/></BLOQUE_DATOS></RAIZ>", noData},
        {"not well-formed", "<SERVICIO><BLOQUE_DATOS></SERVICIO>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        writeTables(dir.path());
        const auto document = dir.write("horario.xml", c.content);
        dir.write("ZuzezivedOvivizuhorario.xml", "resultado anterior");
        const auto run = runImport(document, dir.path());
        // An empty expected message marks the parse-error case.
        if (c.message.empty()) {
            EXPECT_NE(run.error.find(document.string()), std::string::npos) << run.error;
        } else {
            EXPECT_EQ(run.error, "El documento \"" + document.string() + c.message);
        }
        // In every case the earlier result keeps its text.
        EXPECT_EQ(ScratchFolder::read(dir.path() / "ZuzezivedOvivizuhorario.xml"), "resultado anterior");
        expectTablesReleased(dir.path());
    }
}

TEST(ImportRun, SlotTimeThatIsNoClockTimeStopsTheRunNamingTheLesson) {
    ScratchFolder dir;
    // "8:5" does not have two digits on each side of the colon, so it is no hh:mm time.
    writeTables(dir.path(), "8:5", "1001");
    const auto document = dir.write("horario.xml", schoolDocument());
    dir.write("ZuzezivedOvivizuhorario.xml", "resultado anterior");

    const auto run = runImport(document, dir.path());
    // The error names the field, the table, the lesson's day and hour, the teacher, and his
    // X_EMPLEADO.
    EXPECT_EQ(run.error, "La hora \"8:5\" de HORADESDE en DIASHORAST no es una hora hh:mm válida "
                         "(tramo del día \"1\", hora 3 del profesor \"GLA\", X_EMPLEADO \"1001\"). "
                         "No se ha guardado el resultado.");
    EXPECT_EQ(run.events, (std::vector<std::string>{"ocupado", "libre"}));
    EXPECT_EQ(ScratchFolder::read(dir.path() / "ZuzezivedOvivizuhorario.xml"), "resultado anterior");
    expectTablesReleased(dir.path());
}

// Horavia may keep DIA and HORA as text; one that is no number stops the run with the table's
// own error, which names the field.
TEST(ImportRun, DayThatIsNoNumberStopsTheRun) {
    ScratchFolder dir;
    writeTables(dir.path());
    // SOLUC is written with DIA and HORA as character fields so that "x" can be stored. The first
    // row is valid and the second is not.
    writeSoluc(dir.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}, {"GLA", "x", "3", "0", "MAT", "1A", "", ""}},
               "PROF C(10); DIA C(2); HORA C(2); MARCO C(1); ASIG C(10); CODGRUPO C(10); TAREA C(12); AULA C(10)");
    const auto document = dir.write("horario.xml", schoolDocument());
    const auto run = runImport(document, dir.path());
    EXPECT_NE(run.error.find("DIA"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("SOLUC"), std::string::npos) << run.error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ZuzezivedOvivizuhorario.xml"));
}

// What is wrong earliest in SOLUC is what the run tells.
TEST(ImportRun, TheEarliestBadRowOfTheSolutionIsTold) {
    ScratchFolder dir;
    writeTables(dir.path());
    // The bad rows are the 2nd and the 4th. Records are counted from 1, so the error names record
    // 2 and «x», never «y».
    writeSoluc(dir.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}, {"GLA", "x", "3", "0", "MAT", "1A", "", ""},
                            {"GLA", "1", "3", "0", "MAT", "1A", "", ""}, {"GLA", "y", "3", "0", "MAT", "1A", "", ""}},
               "PROF C(10); DIA C(2); HORA C(2); MARCO C(1); ASIG C(10); CODGRUPO C(10); TAREA C(12); AULA C(10)");
    const auto run = runImport(dir.write("horario.xml", schoolDocument()), dir.path());
    EXPECT_NE(run.error.find("registro 2, campo DIA"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("«x»"), std::string::npos) << run.error;
}

// The document is read while the tables are: what is wrong with it is still told first.
TEST(ImportRun, ABadDocumentIsToldBeforeABadSolution) {
    ScratchFolder dir;
    writeTables(dir.path());
    writeSoluc(dir.path(), {{"GLA", "x", "3", "0", "MAT", "1A", "", ""}},
               "PROF C(10); DIA C(2); HORA C(2); MARCO C(1); ASIG C(10); CODGRUPO C(10); TAREA C(12); AULA C(10)");
    // The document is not well-formed and SOLUC has a bad DIA. The error names the document and
    // says nothing of SOLUC.
    const auto document = dir.write("horario.xml", "<SERVICIO><BLOQUE_DATOS></SERVICIO>");
    const auto run = runImport(document, dir.path());
    EXPECT_NE(run.error.find(document.string()), std::string::npos) << run.error;
    EXPECT_EQ(run.error.find("SOLUC"), std::string::npos) << run.error;
    expectTablesReleased(dir.path());
}

// Rows without a day are named once the school's names are known: the examples are the first
// distinct names in SOLUC's order, with or without the page, even when many rows share a name.
TEST(ImportRun, UnplacedRowsAreNamedInTheirOrderWhateverTheyShare) {
    ScratchFolder dir;
    writeTables(dir.path());
    // A second teacher, " GLA", with a leading blank and X_EMPLEADO 1002.
    writeExchangeTable(dir.path(), tables::PROFT, {{{"ABREV", "GLA"}, {"X_EMPLEADO", "1001"}},
                                                   {{"ABREV", " GLA"}, {"X_EMPLEADO", "1002"}}});
    // The one placed lesson, which is not counted among the unplaced rows.
    std::vector<std::vector<std::string>> rows = {{"GLA", "1", "3", "0", "MAT", "1A", "", "A1"}};
    // 120 rows that differ only in the blanks before their codes: one name.
    for (const std::string teacher : {"GLA", " GLA"})
        for (int a = 0; a < 10; ++a)
            for (int g = 0; g < 6; ++g)
                rows.push_back({teacher, "0", "1", "0", std::string(a, ' ') + "X", std::string(g, ' ') + "1A", "", ""});
    // Ten unplaced rows in hour 2 with subjects Y0 to Y9.
    for (int y = 0; y < 10; ++y) rows.push_back({"GLA", "0", "2", "0", "Y" + std::to_string(y), "1A", "", ""});
    // A last row whose name repeats the first one. It adds to the count but not to the examples.
    rows.push_back({"GLA", "0", "2", "0", "X", "1A", "", ""});
    writeSoluc(dir.path(), rows);
    const auto document = dir.write("horario.xml", schoolDocument());
    // The count is 120 + 10 + 1 = 131. The examples are X first and then Y0 to Y8, ten in all, so
    // Y9 is left out.
    std::vector<std::string> expected = {"X de 1A (GLA)"};
    for (int y = 0; y < 9; ++y) expected.push_back("Y" + std::to_string(y) + " de 1A (GLA)");
    for (const bool page : {false, true}) {
        SCOPED_TRACE(page ? "with the page" : "without the page");
        RecordingFrontEnd frontEnd;
        importrun::ImportSettings settings{document, dir.path(), kFecha, {}, {}, dir.path() / "historial"};
        // The timetable page setting is given in only one of the two passes. Both must give the
        // same examples.
        if (page) settings.timetablePage = dir.path() / "horario.html";
        const auto result = importrun::runImport(settings, frontEnd);
        ASSERT_EQ(result.outcome, RunOutcome::Finished);
        const auto warning = std::find_if(frontEnd.summary.warnings.begin(), frontEnd.summary.warnings.end(),
                                          [](const run::SummaryWarning& w) { return w.kind == "sin-colocar"; });
        ASSERT_NE(warning, frontEnd.summary.warnings.end());
        EXPECT_EQ(warning->count, 131);
        EXPECT_EQ(warning->examples, expected);
    }
}

TEST(ImportRun, ResultKeepsTheInputsEncodingAndItsNodesOutsideTheRoot) {
    ScratchFolder dir;
    writeTables(dir.path(), "08:30", "Mu\xF1oz \x80");  // cp1252: ñ and the euro sign
    const auto document = dir.write("horario.xml",
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<!-- documento de intercambio -->\n"
              "<?xml-stylesheet type=\"text/xsl\" href=\"ver.xsl\"?>\n"
              "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"A\"><dato>2024 a\xF1o</dato></grupo_datos>"
              "</BLOQUE_DATOS></SERVICIO>\n"
              "<!-- fin -->\n");
    ASSERT_EQ(runImport(document, dir.path()).error, "");

    const std::string saved = ScratchFolder::read(dir.path() / "ZuzezivedOvivizuhorario.xml");
    const auto root = saved.find("<SERVICIO");
    ASSERT_NE(root, std::string::npos);
    const std::string prolog = saved.substr(0, root);
    // The input's declaration, with its encoding, stays at the very start of the result.
    EXPECT_EQ(prolog.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << prolog;
    const auto comment = prolog.find("<!-- documento de intercambio -->");
    const auto instruction = prolog.find("<?xml-stylesheet type=\"text/xsl\" href=\"ver.xsl\"?>");
    EXPECT_NE(comment, std::string::npos);
    EXPECT_NE(instruction, std::string::npos);
    // The comment and the processing instruction keep their input order.
    EXPECT_LT(comment, instruction);
    // The euro sign is not in Latin-1, so it is written as the character reference &#8364;.
    EXPECT_NE(saved.find(">Mu\xF1oz &#8364;</dato>"), std::string::npos) << "ñ as one Latin-1 byte";
    // Reading the result back gives the teacher's original cp1252 bytes again.
    EXPECT_EQ(readResult(dir.path() / "ZuzezivedOvivizuhorario.xml").teachers.at(0).values.at(0).second,
              "Mu\xF1oz \x80");
}

#ifndef _WIN32
// The save goes to a temporary file that is renamed at the end: a save that cannot be made, or
// breaks off, leaves the earlier result as it was and nothing else behind. (fork() and a
// file-size limit: POSIX only, see tests/CMakeLists.txt.)
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorted, so the comparison does not depend on the order the folder is listed in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ImportRun, FailedSaveKeepsTheEarlierResult) {
    ScratchFolder dir;
    const auto exchange = dir.path() / "KTEMP";
    const auto folder = dir.path() / "centro";
    std::filesystem::create_directories(exchange);
    std::filesystem::create_directories(folder);
    writeTables(exchange);
    const auto document = dir.write("centro/horario.xml", schoolDocument());
    dir.write("centro/ZuzezivedOvivizuhorario.xml", "resultado anterior");
    // The folder's listing before the runs, which must be the same after them.
    const auto before = filesIn(folder);

    {
        SCOPED_TRACE("a file that outgrows the size limit");
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The run happens in a child process, so the file-size limit binds only the child.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // With SIGXFSZ ignored, a write past the 200-byte limit fails instead of killing the
            // child, so the run can report its error.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200, 200};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const auto run = runImport(document, exchange);
            // The child sends its error text to the parent through the pipe. _exit skips the
            // child's copy of the test framework's exit handlers.
            const auto written = ::write(pipeEnds[1], run.error.data(), run.error.size());
            ::_exit(written < 0 ? 1 : 0);
        }
        ::close(pipeEnds[1]);
        std::string error;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
        ::close(pipeEnds[0]);
        ::waitpid(child, nullptr, 0);
        // The error names the result file whose save failed.
        EXPECT_NE(error.find("ZuzezivedOvivizuhorario.xml"), std::string::npos) << error;
        EXPECT_EQ(filesIn(folder), before);
        EXPECT_EQ(ScratchFolder::read(folder / "ZuzezivedOvivizuhorario.xml"), "resultado anterior");
    }
    {
        SCOPED_TRACE("a folder that cannot be written");
        // A skip here also ends the test, after the first block has already run.
        if (!makeReadOnly(folder)) GTEST_SKIP() << "this file system cannot make a folder read-only";
        const auto run = runImport(document, exchange);
        // The folder is made writable again before the checks, so the scratch folder can be
        // removed even if a check fails.
        makeWritable(folder);
        EXPECT_NE(run.error, "");
        // A save that cannot be made is a RunError, with no message event.
        EXPECT_EQ(run.events, (std::vector<std::string>{"ocupado", "libre"}));
        EXPECT_EQ(filesIn(folder), before);
        EXPECT_EQ(ScratchFolder::read(folder / "ZuzezivedOvivizuhorario.xml"), "resultado anterior");
    }
}

#endif

}  // namespace
