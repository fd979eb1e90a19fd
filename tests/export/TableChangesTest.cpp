// What an export says it changed: against the set it replaces, kind by kind, by the keys Veltrana
// gives, with names; nothing to compare on the first export; a table it cannot read is told, and
// never stops the export.
#include "support/ExportFixture.h"

#include "export/TableChanges.h"

#include <gtest/gtest.h>

namespace {

using exporttest::Block;
using exporttest::ExportFixture;
using exporttest::oneFrame;

// The first field of each record (E1, E2…) is the key a teacher is matched by across runs. The
// tests vary the third field (department) and the last three (the names shown in the examples).
Block teachers(std::vector<std::vector<std::string>> records) { return {"EMPLEADOS", std::move(records)}; }

// Every run in these tests uses this course block unchanged, so cursos never reports a change.
const Block kCourses{"CURSOS_DEL_CENTRO", {{"3001", "1º ESO"}}};

Block units(std::vector<std::vector<std::string>> records) { return {"UNIDADES", std::move(records)}; }

Block slots(std::vector<std::vector<std::string>> records) { return {"TRAMOS_HORARIOS", std::move(records)}; }

// The baseline document has three teachers, two groups and two slots, and it is the first run of
// most tests below.
const std::vector<Block> kSchool = {
    teachers({{"E1", "", "Lengua", "García", "López", "Ana"},
              {"E2", "", "Música", "Gil", "Lara", "Aurora"},
              {"E3", "", "Física", "Pérez", "Ruiz", "Eva"}}),
    kCourses,
    units({{"G1", "1A", "3001"}, {"G2", "1B", "3001"}}),
    oneFrame(),
    slots({{"T1", "1ª", "510", "565", "ORD"}, {"T2", "2ª", "565", "620", "ORD"}}),
};

// Returns a static empty KindChanges when the summary holds no changes or lacks the kind. An
// assertion on such a kind then fails on its values instead of dereferencing null. The object is
// static, so the returned reference stays valid.
const run::KindChanges& kindOf(const run::RunSummary& summary, const std::string& kind) {
    static const run::KindChanges kNone{};
    if (!summary.changes) return kNone;
    const auto* found = summary.changes->find(kind);
    return found ? *found : kNone;
}

// The first run meets an empty exchange directory. Changes are still reported, but compared() is
// false, and the same note appears in changeLines and in the JSON as "cambios": null with a
// "cambios_nota".
TEST(TableChanges, TheFirstExportHasNothingToCompareAndTheSameDocumentAgainChangesNothing) {
    ExportFixture fixture;
    ASSERT_EQ(fixture.run(kSchool), run::RunOutcome::Finished);
    ASSERT_TRUE(fixture.frontEnd.summary.changes);
    EXPECT_FALSE(fixture.frontEnd.summary.changes->compared());
    EXPECT_EQ(fixture.frontEnd.summary.changeLines(3, "• "),
              std::vector<std::string>{"No había tablas de una exportación anterior con las que comparar."});
    EXPECT_NE(fixture.frontEnd.summary.json().find(
                  "\"cambios\": null,\n  \"cambios_nota\": \"No había tablas de una exportación anterior con "
                  "las que comparar.\""),
              std::string::npos);

    // The second run compares against the tables the first run left in the exchange directory.
    // With identical input, every kind is compared and none changed, so changeLines collapses to
    // one line.
    ASSERT_EQ(fixture.run(kSchool), run::RunOutcome::Finished);
    const auto& summary = fixture.frontEnd.summary;
    ASSERT_TRUE(summary.changes && summary.changes->compared());
    EXPECT_EQ(summary.changeLines(3, "• "), std::vector<std::string>{"Sin cambios respecto a las tablas anteriores."});
    // An empty notCompared means the earlier table of that kind was read. any() is false when
    // there are no additions, removals or changes.
    for (const char* kind : {"profesores", "materias", "aulas", "cursos", "grupos", "asignaciones", "tramos"}) {
        SCOPED_TRACE(kind);
        const auto& changes = kindOf(summary, kind);
        EXPECT_EQ(changes.kind, kind);
        EXPECT_EQ(changes.notCompared, "");
        EXPECT_FALSE(changes.any());
    }
}

TEST(TableChanges, AChangedDocumentNamesTheTeachersAndGroupsAddedRemovedAndChanged) {
    ExportFixture fixture;
    ASSERT_EQ(fixture.run(kSchool), run::RunOutcome::Finished);
    // Against kSchool, E1 is removed, E3 changes department, and E4–E6 are added. E2's record is
    // identical, yet it still shows as changed through its derived abbreviation.
    ASSERT_EQ(fixture.run({
                  teachers({{"E2", "", "Música", "Gil", "Lara", "Aurora"},
                            {"E3", "", "Química", "Pérez", "Ruiz", "Eva"},  // another department
                            {"E4", "", "", "Sanz", "Mora", "Luis"},
                            {"E5", "", "", "Vidal", "Soto", "Marta"},
                            {"E6", "", "", "Ortiz", "Vega", "Juan"}}),
                  kCourses,
                  // G1 renamed: the same group by its key; G2 gone, G3 new.
                  units({{"G1", "1C", "3001"}, {"G3", "1D", "3001"}}),
                  oneFrame(),
                  // One slot more is one slot, whatever the number of days it is written for.
                  slots({{"T1", "1ª", "510", "565", "ORD"},
                         {"T2", "2ª", "565", "620", "ORD"},
                         {"T3", "3ª", "620", "675", "ORD"}}),
              }),
              run::RunOutcome::Finished);
    const auto& summary = fixture.frontEnd.summary;
    const auto& profesores = kindOf(summary, "profesores");
    // Each example name is "surname surname, given name", built from the last three fields of the
    // record.
    EXPECT_EQ(profesores.added.count, 3);
    EXPECT_EQ(profesores.added.examples,
              (std::vector<std::string>{"Sanz Mora, Luis", "Vidal Soto, Marta", "Ortiz Vega, Juan"}));
    EXPECT_EQ(profesores.removed.examples, std::vector<std::string>{"García López, Ana"});
    // With García López gone, Gil Lara's abbreviation no longer needs its number: Horavia's code
    // for her changes, which is a change to report.
    EXPECT_EQ(profesores.changed.examples,
              (std::vector<std::string>{"Gil Lara, Aurora (ABREV)", "Pérez Ruiz, Eva (DEPART)"}));
    const auto& grupos = kindOf(summary, "grupos");
    EXPECT_EQ(grupos.added.examples, std::vector<std::string>{"1D"});
    EXPECT_EQ(grupos.removed.examples, std::vector<std::string>{"1B"});
    // A group matched by key but renamed is shown as old → new abbreviation.
    EXPECT_EQ(grupos.changed.examples, std::vector<std::string>{"1A → 1C (ABREV, GRUPO)"});
    const auto& tramos = kindOf(summary, "tramos");
    // The slot times come from the minutes in the record: 620 is 10 h 20 min and 675 is 11 h 15
    // min, so T3 reads 10:20–11:15.
    EXPECT_EQ(tramos.added.examples, std::vector<std::string>{"3ª (10:20–11:15)"});
    // T1 and T2 are identical to the earlier export, so only the new slot counts.
    EXPECT_EQ(tramos.removed.count + tramos.changed.count, 0);

    // The window's box shows three names of each sort; the batch tool all it keeps.
    EXPECT_EQ(summary.changeLines(2, "• "),
              (std::vector<std::string>{
                  "Cambios respecto a las tablas anteriores:",
                  "• Profesores: 3 altas (Sanz Mora, Luis, Vidal Soto, Marta, …), 1 baja (García López, Ana), "
                  "2 modificaciones (Gil Lara, Aurora (ABREV), Pérez Ruiz, Eva (DEPART)).",
                  "• Grupos: 1 alta (1D), 1 baja (1B), 1 modificación (1A → 1C (ABREV, GRUPO)).",
                  "• Tramos horarios: 1 alta (3ª (10:20–11:15)).",
                  "• Sin cambios: materias y actividades, aulas, cursos, asignaciones.",
              }));
    // The JSON is not limited by changeLines' cap. It keeps the counts and every example, each
    // prefixed with alta, baja or modificación, and lists unchanged kinds with zeros. On failure
    // the whole JSON is printed.
    EXPECT_NE(summary.json().find("\"cambios\": {\n"
                                  "    \"profesores\": {\"altas\": 3, \"bajas\": 1, \"modificaciones\": 2, "
                                  "\"ejemplos\": [\"alta: Sanz Mora, Luis\", \"alta: Vidal Soto, Marta\", "
                                  "\"alta: Ortiz Vega, Juan\", \"baja: García López, Ana\", "
                                  "\"modificación: Gil Lara, Aurora (ABREV)\", \"modificación: Pérez Ruiz, Eva (DEPART)\"]},\n"
                                  "    \"materias\": {\"altas\": 0, \"bajas\": 0, \"modificaciones\": 0, \"ejemplos\": []},"),
              std::string::npos)
        << summary.json();
}

TEST(TableChanges, AnEarlierTableThatCannotBeReadIsToldAndTheExportGoesOn) {
    ExportFixture fixture;
    ASSERT_EQ(fixture.run(kSchool), run::RunOutcome::Finished);
    // These two steps cover both ways an earlier table can fail. PROFT is overwritten with text
    // that is not a table, and AULAT is deleted.
    exporttest::writeFile(fixture.exchangeDir() / "PROFT.DBF", "no es una tabla");
    std::filesystem::remove(fixture.exchangeDir() / "AULAT.DBF");
    ASSERT_EQ(fixture.run(kSchool), run::RunOutcome::Finished);
    const auto& summary = fixture.frontEnd.summary;
    // rfind(prefix, 0) == 0 is a starts-with test. The rest of the message carries the read error,
    // which the test does not fix.
    EXPECT_EQ(kindOf(summary, "profesores").notCompared.rfind("no se ha podido comparar: ", 0), 0u)
        << kindOf(summary, "profesores").notCompared;
    EXPECT_EQ(kindOf(summary, "aulas").notCompared, "no había tabla AULAT anterior con la que comparar");
    const auto lines = summary.changeLines(3, "- ");
    ASSERT_EQ(lines.size(), 4u);
    // Inside the line, the not-compared text is prefixed with the kind's display name and ended
    // with a period.
    EXPECT_EQ(lines[2], "- Aulas: no había tabla AULAT anterior con la que comparar.");
    // A kind that could not be compared is null in the JSON, as the whole "cambios" is on a first
    // export.
    EXPECT_NE(summary.json().find("\"aulas\": null"), std::string::npos);
    // The damaged table was replaced all the same.
    EXPECT_EQ(fixture.rows("PROFT", {"X_EMPLEADO"}), (std::vector<std::string>{"E1", "E2", "E3"}));
}

// Assignments are found by the subject's key and their group's key: renaming a group in
// Horavia's codes changes its assignments, it does not remove them and add others.
TEST(TableChanges, AssignmentsFollowTheirGroupThroughARename) {
    // One subject for course 3001 and one group make the export write exactly one assignment, as
    // checked just below.
    const Block subjects{"MATERIAS", {{"3001", "S1", "Matemáticas"}}};
    ExportFixture fixture;
    ASSERT_EQ(fixture.run({subjects, kCourses, units({{"G1", "1A", "3001"}}), oneFrame()}),
              run::RunOutcome::Finished);
    ASSERT_EQ(fixture.rows("ASIGT", {"CASIG", "CGRUP", "CLAVE"}).size(), 1u);
    // The only difference from the previous run is the abbreviation of G1, from 1A to 1C.
    ASSERT_EQ(fixture.run({subjects, kCourses, units({{"G1", "1C", "3001"}}), oneFrame()}),
              run::RunOutcome::Finished);
    const auto& asignaciones = kindOf(fixture.frontEnd.summary, "asignaciones");
    // Matched by subject and group keys, the assignment is neither removed nor added. It is one
    // change whose fields are CGRUP and GRUPO.
    EXPECT_EQ(asignaciones.added.count + asignaciones.removed.count, 0);
    EXPECT_EQ(asignaciones.changed.examples, std::vector<std::string>{"Matemáticas en 1A → Matemáticas en 1C (CGRUP, GRUPO)"});
}

}  // namespace
