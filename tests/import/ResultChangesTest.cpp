// What an import says it changed: its lessons against the document's earlier result, teacher by
// teacher, named as the school names them; nothing to compare on the first import, or when the
// file there is no result that can be read.
#include "import/ImportRun.h"
#include "import/ResultChanges.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "support/ImportFixture.h"
#include "support/SchoolDocument.h"

#include <gtest/gtest.h>

namespace {

using namespace importtest;
namespace tables = exchange::tables;

// Names are expected as first surname, second surname, comma, given name: row 1001 gives "García
// López, Ana", and 1003, with no second surname, gives "Sanz, Luis" with no extra blank. Employee
// 1004 has no PROFT row until the teacher-swap test brings in VID.
const std::string kDocument = testsupport::schoolXml({
    {"EMPLEADOS",
     {{"1001", "", "", "García", "López", "Ana"},
      {"1002", "", "", "Pérez", "Ruiz", "Eva"},
      {"1003", "", "", "Sanz", "", "Luis"},
      {"1004", "", "", "Vidal", "", "Marta"}}},
    {"MATERIAS", {{"3001", "M1", "Matemáticas"}}},
    {"UNIDADES", {{"U1A", "1º ESO A", "3001"}}},
    {"DEPENDENCIAS", {{"A1", "Aula 1"}, {"A2", "Aula 2"}}},
});

// Teachers by abbreviation and X_EMPLEADO; three slots on Monday.
void writeTables(const std::filesystem::path& dir, const std::vector<std::pair<std::string, std::string>>& teachers) {
    // One PROFT row per pair; the teacher-swap test calls this again with another list before its
    // second import.
    std::vector<Row> proft;
    for (const auto& [abrev, xEmpleado] : teachers) proft.push_back({{"ABREV", abrev}, {"X_EMPLEADO", xEmpleado}});
    writeExchangeTable(dir, tables::PROFT, proft);
    // The ASIGT keys M1 and 3001 and the GRUPOST key U1A are the keys the document's MATERIAS and
    // UNIDADES rows carry; the expected lesson texts show the document's names for them,
    // "Matemáticas" and "1º ESO A".
    writeExchangeTable(dir, tables::ASIGT, {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M1"}, {"CLAVECURSO", "3001"}}});
    writeExchangeTable(dir, tables::ASIGNOMT, {{{"COD", "MAT"}}});
    std::vector<Row> slots;
    // DIHO is day then hour, so hour 2 gives "12" and CODDIHO "T2". DIA 1 is what the expected
    // texts call lunes, and HORADESDE is the time shown: a lesson in hour 3 reads 10:20.
    for (const auto& [hora, desde, hasta] : {std::tuple{"1", "08:30", "09:25"}, {"2", "09:25", "10:20"}, {"3", "10:20", "11:15"}})
        slots.push_back({{"DIHO", std::string("1") + hora}, {"CODDIHO", std::string("T") + hora}, {"DIA", "1"},
                         {"HORADESDE", desde}, {"HORAHASTA", hasta}, {"MARCO", "0"}});
    writeExchangeTable(dir, tables::DIASHORAST, slots);
    writeExchangeTable(dir, tables::GRUPOST, {{{"ABREV", "1A"}, {"CLAVE", "U1A"}}});
    // AULAT and CURSOST have no rows, yet the expected texts still show "Aula 1" and "Aula 2", the
    // document's DEPENDENCIAS names for the AULA codes A1 and A2.
    writeExchangeTable(dir, tables::AULAT, {});
    writeExchangeTable(dir, tables::CURSOST, {});
    writeExchangeTable(dir, tables::PERIODOS, {{{"FECINI", "15/09/2024"}, {"FECFIN", "23/06/2025"}}});
}

// Two lessons of each teacher: hours 1 and 2 for GLA, 2 and 3 for PRZ, 1 and 3 for SNZ; the first
// of each in `firstRoom`.
std::vector<std::vector<std::string>> lessons(const std::string& firstRoom) {
    // Only the first lesson of each teacher carries firstRoom, so calling with "A2" after "A1"
    // moves exactly three lessons, one per teacher, and leaves the other three as they were.
    return {{"GLA", "1", "1", "0", "MAT", "1A", "", firstRoom}, {"GLA", "1", "2", "0", "MAT", "1A", "", "A1"},
            {"PRZ", "1", "2", "0", "MAT", "1A", "", firstRoom}, {"PRZ", "1", "3", "0", "MAT", "1A", "", "A1"},
            {"SNZ", "1", "1", "0", "MAT", "1A", "", firstRoom}, {"SNZ", "1", "3", "0", "MAT", "1A", "", "A1"}};
}

// The teachers SetUp writes; VID (1004) is left out so it can show up as a new teacher later.
const std::vector<std::pair<std::string, std::string>> kTeachers = {{"GLA", "1001"}, {"PRZ", "1002"}, {"SNZ", "1003"}};

class ResultChanges : public ::testing::Test {
protected:
    // Each test gets a new fixture, so each starts from its own scratch folder holding the tables,
    // a SOLUC with all six lessons in A1, and the document; the first import() in a test then has
    // no earlier result to compare with.
    void SetUp() override {
        writeTables(m_dir.path(), kTeachers);
        writeSoluc(m_dir.path(), lessons("A1"));
        m_document = m_dir.write("horario.xml", kDocument);
    }

    run::RunSummary import() {
        RecordingFrontEnd frontEnd;
        // The clock lambda returns a fixed text, so runs do not depend on the time. The history
        // folder sits under the scratch folder, so only later imports of the same test see earlier
        // results.
        const auto result = importrun::runImport({m_document, m_dir.path(), [] { return std::string("fecha"); }, {}, {}, m_dir.path() / "historial"},
                                                 frontEnd);
        EXPECT_EQ(result.outcome, run::RunOutcome::Finished);
        // Every import here must finish and must report changes, even when no comparison was
        // possible; the unreadable-file test then reads why through changes->nothingToCompare.
        EXPECT_TRUE(frontEnd.summary.changes);
        return frontEnd.summary;
    }

    static const run::KindChanges& kind(const run::RunSummary& summary, const std::string& name) {
        // A kind absent from the summary reads as zero counts with no examples; the function-local
        // static keeps the returned reference valid after the call returns.
        static const run::KindChanges kNone{};
        const auto* found = summary.changes ? summary.changes->find(name) : nullptr;
        return found ? *found : kNone;
    }

    ScratchFolder m_dir;
    std::filesystem::path m_document;
};

TEST_F(ResultChanges, TheFirstImportHasNothingToCompareAndTheSameSolutionAgainChangesNothing) {
    // With no earlier result, the summary gives just one sentence, whatever the example limit
    // passed as the first argument.
    EXPECT_EQ(import().changeLines(3, "• "),
              std::vector<std::string>{"No había un resultado anterior de este documento con el que comparar."});
    // Same tables and SOLUC again, so nothing differs: both kinds are still listed in the JSON,
    // with zero counts and empty example lists.
    const auto again = import();
    EXPECT_EQ(again.changeLines(3, "• "),
              std::vector<std::string>{"Sin cambios respecto al resultado anterior de este documento."});
    EXPECT_NE(again.json().find("\"cambios\": {\n"
                                "    \"profesores\": {\"altas\": 0, \"bajas\": 0, \"modificaciones\": 0, \"ejemplos\": []},\n"
                                "    \"clases\": {\"altas\": 0, \"bajas\": 0, \"modificaciones\": 0, \"ejemplos\": []}\n"
                                "  }"),
              std::string::npos)
        << again.json();
}

TEST_F(ResultChanges, LessonsMovedToAnotherRoomAreRemovedAndAddedAndTheirTeachersChanged) {
    import();
    // The room is part of what tells one lesson from another, so each moved lesson counts as one
    // removal plus one addition and never as a modification.
    writeSoluc(m_dir.path(), lessons("A2"));
    const auto summary = import();
    const auto& clases = kind(summary, "clases");
    EXPECT_EQ(clases.added.examples, (std::vector<std::string>{
                                         "García López, Ana: lunes 08:30, Matemáticas, 1º ESO A, Aula 2",
                                         "Pérez Ruiz, Eva: lunes 09:25, Matemáticas, 1º ESO A, Aula 2",
                                         "Sanz, Luis: lunes 08:30, Matemáticas, 1º ESO A, Aula 2",
                                     }));
    EXPECT_EQ(clases.removed.count, 3);
    EXPECT_EQ(clases.removed.examples[0], "García López, Ana: lunes 08:30, Matemáticas, 1º ESO A, Aula 1");
    EXPECT_EQ(clases.changed.count, 0);
    // All three teachers stay, but each one's set of lessons differs, so all three count as
    // modified, listed by display name.
    const auto& profesores = kind(summary, "profesores");
    EXPECT_EQ(profesores.added.count + profesores.removed.count, 0);
    EXPECT_EQ(profesores.changed.examples,
              (std::vector<std::string>{"García López, Ana", "Pérez Ruiz, Eva", "Sanz, Luis"}));
    // With 1 as the first argument, each list shows its count and its first example followed by
    // "…"; additions show the A2 lessons and removals the A1 ones.
    EXPECT_EQ(summary.changeLines(1, "• "),
              (std::vector<std::string>{
                  "Cambios respecto al resultado anterior de este documento:",
                  "• Profesores: 3 modificaciones (García López, Ana, …).",
                  "• Clases: 3 altas (García López, Ana: lunes 08:30, Matemáticas, 1º ESO A, Aula 2, …), 3 bajas "
                  "(García López, Ana: lunes 08:30, Matemáticas, 1º ESO A, Aula 1, …).",
              }));
}

TEST_F(ResultChanges, ATeacherGoneAndOneNewCarryTheirLessons) {
    import();
    // SNZ leaves and VID (employee 1004) comes in; GLA and PRZ keep exactly the same lessons in
    // A1, so no teacher counts as modified.
    writeTables(m_dir.path(), {{"GLA", "1001"}, {"PRZ", "1002"}, {"VID", "1004"}});
    writeSoluc(m_dir.path(), {{"GLA", "1", "1", "0", "MAT", "1A", "", "A1"}, {"GLA", "1", "2", "0", "MAT", "1A", "", "A1"},
                              {"PRZ", "1", "2", "0", "MAT", "1A", "", "A1"}, {"PRZ", "1", "3", "0", "MAT", "1A", "", "A1"},
                              {"VID", "1", "3", "0", "MAT", "1A", "", ""}});
    const auto summary = import();
    const auto& profesores = kind(summary, "profesores");
    EXPECT_EQ(profesores.added.examples, std::vector<std::string>{"Vidal, Marta"});
    EXPECT_EQ(profesores.removed.examples, std::vector<std::string>{"Sanz, Luis"});
    EXPECT_EQ(profesores.changed.count, 0);
    const auto& clases = kind(summary, "clases");
    EXPECT_EQ(clases.added.examples, std::vector<std::string>{"Vidal, Marta: lunes 10:20, Matemáticas, 1º ESO A"});
    // Both of SNZ's lessons are removed along with the teacher; only VID's single lesson is added.
    EXPECT_EQ(clases.removed.count, 2);
}

TEST_F(ResultChanges, AnEarlierFileThatIsNoReadableResultIsToldAndReplaced) {
    // The earlier result is looked for under this name beside the document; each case writes its
    // own content there before importing.
    const auto result = m_dir.path() / "ZuzezivedOvivizuhorario.xml";
    struct Case {
        const char* what;
        std::string content;
        std::string why;
    };
    // A file that is not XML is reported with its parse position; the school document itself lacks
    // the HORARIOS_REGULARES group; any other root is refused as not being SERVICIO.
    const Case cases[] = {
        {"not XML", "resultado anterior",
         "No se ha podido comparar con el resultado anterior: El archivo XML " + result.string() +
             " no es válido (línea 1, columna 1): no empieza con un elemento XML (falta '<')."},
        {"the school document itself", kDocument,
         "No se ha podido comparar con el resultado anterior: El archivo " + result.string() +
             " no es un resultado de la importación: no tiene el grupo HORARIOS_REGULARES."},
        {"another root", "<?xml version=\"1.0\"?><otro/>",
         "No se ha podido comparar con el resultado anterior: El archivo " + result.string() +
             " no es un resultado de la importación: su elemento raíz no es SERVICIO."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dir.write(result.filename().string(), c.content);
        const auto summary = import();
        ASSERT_TRUE(summary.changes);
        EXPECT_FALSE(summary.changes->compared());
        EXPECT_EQ(summary.changes->nothingToCompare, c.why);
        // Even when the comparison fails, the import writes its own result over the file, which is
        // why it holds HORARIOS_REGULARES afterwards; the next case writes over it again before
        // its own import.
        EXPECT_NE(ScratchFolder::read(result).find("HORARIOS_REGULARES"), std::string::npos);
    }
}

}  // namespace
