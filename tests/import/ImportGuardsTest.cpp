// What stops the import before it replaces an earlier result, and what lets it go on: each doubt
// stops the run with nothing replaced unless the front end says to go on, and then the reason
// stays in the summary.
#include "exchange/ExportOrigin.h"
#include "exchange/TableCatalogue.h"
#include "import/ImportRun.h"
#include "platform/RunError.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using namespace importtest;
namespace fs = std::filesystem;
namespace tables = exchange::tables;
using run::RunOutcome;

// The earlier result's text. A test that reads it back unchanged knows the run replaced nothing.
const std::string kEarlierResult = "resultado anterior";

// One teacher with one lesson that every table has what it needs for, exported from horario.xml,
// solved by Horavia afterwards, and the result of an earlier import beside the document.
struct School {
    ScratchFolder folder;
    // The exchange folder is the document's own folder, so the tables, the origin record, the
    // document and the earlier result sit side by side.
    fs::path exchange = folder.path();
    // Members are initialised in the order they are declared, so folder exists before exchange,
    // document and result use its path.
    fs::path document = folder.write("horario.xml", schoolDocument());
    fs::path result = folder.path() / "ZuzezivedOvivizuhorario.xml";
    ScratchFolder kept;  // where the run keeps the result it replaces

    School() {
        writeExchangeTable(exchange, tables::PROFT, {{{"ABREV", "GLA"}, {"X_EMPLEADO", "1001"}}});
        // Each table gets the row the SOLUC lesson looks up. The run then finds nothing to warn
        // about except what a case prepares.
        writeExchangeTable(exchange, tables::ASIGT, {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M1"}}});
        writeExchangeTable(exchange, tables::ASIGNOMT, {{{"COD", "MAT"}}});
        writeExchangeTable(exchange, tables::DIASHORAST, {{{"DIHO", "13"}, {"CODDIHO", "T3"}, {"DIA", "1"},
                                                           {"HORADESDE", "08:30"}, {"HORAHASTA", "09:25"},
                                                           {"MARCO", "0"}}});
        writeExchangeTable(exchange, tables::GRUPOST, {{{"ABREV", "1A"}, {"CLAVE", "U1A"}}});
        writeExchangeTable(exchange, tables::AULAT, {});
        writeExchangeTable(exchange, tables::CURSOST, {});
        // The period's dates give each lesson its start and end dates.
        writeExchangeTable(exchange, tables::PERIODOS, {{{"FECINI", "15/09/2024"}, {"FECFIN", "23/06/2025"}}});
        // The origin record is written before SOLUC, so SOLUC's time is later than the export. The
        // "solved before" case turns that order round.
        exchange::ExportOrigin::of(document).writeInto(exchange);
        writeSoluc(exchange, {{"GLA", "1", "3", "0", "MAT", "1A", "", "A1"}});
        // This file stands in for the result of an earlier import, which the run must keep or
        // replace.
        folder.write("ZuzezivedOvivizuhorario.xml", kEarlierResult);
    }

    struct Run {
        importrun::ImportResult result;
        RecordingFrontEnd frontEnd;
    };
    // goOn is the front end's answer when the run asks whether to go on. An empty given path means
    // the school's own document. The date function is fixed. Replaced results are kept in kept.
    std::unique_ptr<Run> import(bool goOn, const fs::path& given = {}) const {
        auto run = std::make_unique<Run>();
        run->frontEnd.goOn = goOn;
        run->result = importrun::runImport(
            {given.empty() ? document : given, exchange, [] { return std::string("11/12/2025 10:40:00"); }, {}, {},
             kept.path()},
            run->frontEnd);
        return run;
    }
};

// Reduces the warnings to their kinds, so a case compares only which doubts came and in what
// order.
std::vector<std::string> kindsOf(const std::vector<run::SummaryWarning>& warnings) {
    std::vector<std::string> kinds;
    for (const auto& warning : warnings) kinds.push_back(warning.kind);
    return kinds;
}

struct Case {
    const char* what;
    std::function<void(School&)> prepare;
    std::vector<std::string> doubts;  // their kinds, in the order the run gives them
};

// Each case breaks one thing in an otherwise fully matched school. The third case names only a
// teacher PROFT lacks, so no lesson reaches the result, just as with no rows.
const Case kCases[] = {
    {"SOLUC without rows", [](School& s) { writeSoluc(s.exchange, {}); }, {"soluc-sin-clases"}},
    {"SOLUC with only unplaced rows (DIA 0)",
     [](School& s) { writeSoluc(s.exchange, {{"GLA", "0", "0", "", "MAT", "1A", "", ""}}); }, {"soluc-sin-clases"}},
    {"SOLUC with lessons only of a teacher PROFT does not have",
     [](School& s) { writeSoluc(s.exchange, {{"XYZ", "1", "3", "0", "MAT", "1A", "", ""}}); }, {"soluc-sin-clases"}},
    {"PERIODOS without rows", [](School& s) { writeExchangeTable(s.exchange, tables::PERIODOS, {}); }, {"tabla-vacia"}},
    {"GRUPOST and ASIGT without rows",
     [](School& s) {
         writeExchangeTable(s.exchange, tables::GRUPOST, {});
         writeExchangeTable(s.exchange, tables::ASIGT, {});
     },
     {"tabla-vacia", "tabla-vacia"}},
    {"PROFT without rows: told once, not again as a SOLUC without lessons",
     [](School& s) { writeExchangeTable(s.exchange, tables::PROFT, {}); }, {"tabla-vacia"}},
    {"SOLUC solved before the tables were exported",
     [](School& s) {
         // Moves SOLUC's modification time two hours back, to before the origin record was
         // written.
         fs::last_write_time(s.exchange / "SOLUC.DBF", fs::file_time_type::clock::now() - std::chrono::hours(2));
     },
     {"soluc-anterior"}},
    {"the tables exported from another document",
     [](School& s) {
         // The old record is removed, and a record is written for otro.xml, whose different first
         // block makes its bytes differ from horario.xml.
         fs::remove(s.exchange / ".dzd-origen.ini");
         exchange::ExportOrigin::of(s.folder.write("otro.xml", schoolDocument("2023-24"))).writeInto(s.exchange);
     },
     {"otro-documento"}},
};

TEST(ImportGuards, EachDoubtStopsTheRunAndReplacesNothing) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        School school;
        c.prepare(school);
        // Told not to go on, the run must end Cancelled at the question.
        const auto run = school.import(false);
        EXPECT_EQ(run->result.outcome, RunOutcome::Cancelled);
        // All of a case's reasons come in one question, never in several.
        ASSERT_EQ(run->frontEnd.doubts.size(), 1u);
        EXPECT_EQ(kindsOf(run->frontEnd.doubts[0].reasons), c.doubts);
        // The question names the file that would have been replaced.
        EXPECT_EQ(run->frontEnd.doubts[0].replaced, school.result);
        EXPECT_EQ(ScratchFolder::read(school.result), kEarlierResult);
        // The hourglass is gone before the message that says why.
        ASSERT_EQ(run->frontEnd.events.size(), 3u);
        EXPECT_EQ(run->frontEnd.events[1], "libre");
        EXPECT_EQ(run->frontEnd.events[2].rfind("mensaje: Importación detenida antes de sustituir el resultado "
                                                "anterior, " + school.result.string() + ", porque:\n- ", 0), 0u)
            << run->frontEnd.events[2];
    }
}

TEST(ImportGuards, ToldToGoOnTheRunFinishesAndKeepsTheReasonsAsWarnings) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        School school;
        c.prepare(school);
        // The same cases, but the front end says to go on.
        const auto run = school.import(true);
        EXPECT_EQ(run->result.outcome, RunOutcome::Finished);
        // The earlier result is now replaced.
        EXPECT_NE(ScratchFolder::read(school.result), kEarlierResult);
        // The reasons come first, before what the run could not carry over.
        auto kinds = kindsOf(run->frontEnd.summary.warnings);
        // Only as many warnings as there were doubts are compared. With fewer warnings than
        // doubts, min keeps resize from growing the list, and the comparison then fails on size.
        kinds.resize(std::min(kinds.size(), c.doubts.size()));
        EXPECT_EQ(kinds, c.doubts);
        EXPECT_EQ(run->frontEnd.events.back(), "mensaje: Proceso finalizado");
    }
}

TEST(ImportGuards, TheMessagesSayWhatIsWrongAndWhatToDo) {
    School school;
    // Two doubts together give one message that lists both, in the run's order, and ends by saying
    // nothing was changed.
    writeSoluc(school.exchange, {});
    writeExchangeTable(school.exchange, tables::PERIODOS, {});
    EXPECT_EQ(school.import(false)->frontEnd.events[2],
              "mensaje: Importación detenida antes de sustituir el resultado anterior, " + school.result.string() +
                  ", porque:\n"
                  "- SOLUC.DBF no tiene ninguna fila: el resultado sería un horario sin ninguna clase. Resuelva el "
                  "horario en Horavia y vuelva a importar.\n"
                  "- PERIODOS.DBF no tiene ninguna fila: las clases irían sin las fechas de inicio y fin del periodo "
                  "(F_INICIO, F_FIN). Exporte de nuevo el documento de Veltrana, resuelva el horario en Horavia y "
                  "vuelva a importar.\n"
                  "No se ha modificado nada.");

    // Without an earlier result the message says what would have been written.
    fs::remove(school.result);
    // With no earlier result, the message says "escribir" instead of "sustituir", and the result
    // path is not followed by a comma.
    EXPECT_EQ(school.import(false)->frontEnd.events[2].rfind(
                  "mensaje: Importación detenida antes de escribir el resultado " + school.result.string() +
                      " porque:\n- SOLUC.DBF no tiene ninguna fila",
                  0),
              0u);
    // A cancelled run with no earlier result writes no file at all.
    EXPECT_FALSE(fs::exists(school.result));
}

TEST(ImportGuards, TheOtherDocumentsMessageNamesBoth) {
    School school;
    // A record for a different document: its name, its path, a size of 1866 bytes, a modification
    // time and a 64-letter last field.
    const exchange::ExportOrigin exported{"centro.xml", "C:\\Centro\\centro.xml", 1866, "2024-09-01 09:00:00",
                                          std::string(64, 'a')};
    fs::remove(school.exchange / ".dzd-origen.ini");
    exported.writeInto(school.exchange);
    const auto run = school.import(false);
    ASSERT_EQ(run->frontEnd.doubts.size(), 1u);
    const std::string text = run->frontEnd.doubts[0].reasons.at(0).text;
    // The document being imported is described by its absolute path, its size in bytes and its
    // modification time. The expected text stops before the time, which depends on when the file
    // was written.
    const std::string given = "«horario.xml» (" + fs::absolute(school.document).string() + ", " +
                              std::to_string(fs::file_size(school.document)) + " bytes, modificado el ";
    // The recorded size 1866 is shown as "1.866", with a dot for thousands, and the time
    // "2024-09-01 09:00:00" as "01/09/2024 09:00".
    EXPECT_EQ(text.rfind("Las tablas de la carpeta de intercambio se exportaron de otro documento, «centro.xml» "
                         "(C:\\Centro\\centro.xml, 1.866 bytes, modificado el 01/09/2024 09:00), y no del que se "
                         "importa, " + given, 0), 0u) << text;
    EXPECT_NE(text.find("Importe con el documento que se exportó, o exporte este, resuelva el horario en Horavia y "
                        "vuelva a importar"), std::string::npos) << text;
}

// The same bytes are the same document, whatever its name or folder; without a record (tables
// of an earlier version) or with one that is not whole, nothing can be told and nothing is asked.
TEST(ImportGuards, NoDoubtWhenTheDocumentCannotBeToldApart) {
    struct Sameness { const char* what; std::function<fs::path(School&)> prepare; };
    const Sameness cases[] = {
        {"a copy under another name in another folder",
         [](School& s) {
             fs::create_directory(s.folder.path() / "copia");
             const auto copy = s.folder.path() / "copia" / "Horario final.xml";
             // The copy has the same bytes as the exported document.
             fs::copy_file(s.document, copy);
             return copy;
         }},
        {"no record", [](School& s) {
             fs::remove(s.exchange / ".dzd-origen.ini");
             return s.document;
         }},
        {"a record cut short", [](School& s) {
             const auto record = s.exchange / ".dzd-origen.ini";
             const std::string text = ScratchFolder::read(record);
             fs::remove(record);
             // The half record goes back under the same name, since folder is also the exchange
             // folder.
             s.folder.write(".dzd-origen.ini", text.substr(0, text.size() / 2));
             return s.document;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        School school;
        const auto given = c.prepare(school);
        const auto run = school.import(false, given);
        EXPECT_EQ(run->result.outcome, RunOutcome::Finished);
        EXPECT_TRUE(run->frontEnd.doubts.empty());
    }
}

}  // namespace
