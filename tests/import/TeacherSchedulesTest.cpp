/*
 * Checks how an import turns the solution table SOLUC into one group per teacher in the result
 * file, and how SolutionLessons reads SOLUC. writeSchool builds tables whose rows each hit an edge
 * case, importSchool imports them into a new document with a fixed clock, and readResult parses
 * the result for the first two tests. The last two tests open SOLUC directly and compare
 * readInPieces at several piece sizes with a single walk: against the table's own PROF filter for
 * placed rows, and against readUnplaced for rows with DIA 0. When DIA is not a number, the error
 * must name the earliest such record.
 */
#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "import/ImportRun.h"
#include "import/SolutionLessons.h"
#include "platform/RunError.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace importtest;
namespace tables = exchange::tables;

// Five teachers; SOLUC mixes their rows and holds one of a teacher PROFT does not know. The
// lookup tables carry a second row for several keys, which must never be the one taken.
void writeSchool(const std::filesystem::path& dir) {
    // PROFT order gives the sequence numbers 1 to 5. NOL has no F_TOMAPOS and no SOLUC row. "gla"
    // differs from "GLA" only in letter case, so it gets only its own row.
    writeExchangeTable(dir, tables::PROFT, {
        {{"ABREV", "GLA"}, {"X_EMPLEADO", "1001"}, {"F_TOMAPOS", "01/09/2020"}},
        {{"ABREV", "O'NE"}, {"X_EMPLEADO", "1002"}, {"F_TOMAPOS", "15/09/2021"}},
        {{"ABREV", "NOL"}, {"X_EMPLEADO", "1003"}},
        {{"ABREV", "CER"}, {"X_EMPLEADO", "1004"}, {"F_TOMAPOS", "01/10/2019"}},
        {{"ABREV", "gla"}, {"X_EMPLEADO", "1005"}, {"F_TOMAPOS", "02/09/2022"}},
    });
    // ASIGT is keyed by CASIG and CGRUP: MAT/1A gives CLAVE M1 and CLAVECURSO C1, LEN/1A gives L1,
    // and MAT/1B gives M2 and C2. There is no GUA row, so GUA lessons get empty keys.
    writeExchangeTable(dir, tables::ASIGT, {
        {{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M1"}, {"CLAVECURSO", "C1"}},
        {{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M1-otra"}, {"CLAVECURSO", "C1-otra"}},
        {{"CASIG", "LEN"}, {"CGRUP", "1A"}, {"CLAVE", "L1"}, {"CLAVECURSO", "C1"}},
        {{"CASIG", "MAT"}, {"CGRUP", "1B"}, {"CLAVE", "M2"}, {"CLAVECURSO", "C2"}},
    });
    // ASIGNOMT gives X_ACTIVIDAD when TAREA is blank. The first GUA row gives T-GUARDIA. The first
    // MAT row has a blank CODTAREA, and the expected "1" shows that such a row falls back to "1",
    // just as LEN does with no row at all.
    writeExchangeTable(dir, tables::ASIGNOMT, {
        {{"COD", "MAT"}},
        {{"COD", "GUA"}, {"CODTAREA", "T-GUARDIA"}},
        {{"COD", "GUA"}, {"CODTAREA", "T-OTRA"}},
        {{"COD", "MAT"}, {"CODTAREA", "T-MAT"}},
    });
    // Slots are matched on DIA, HORA and frame. DIHO 12 has an unpadded "9:25". V1 is the frame-1
    // slot for the same day and hour as T1. Day 3, hour 5 has no slot at all.
    writeExchangeTable(dir, tables::DIASHORAST, {
        {{"DIHO", "11"}, {"CODDIHO", "T1"}, {"DIA", "1"}, {"HORA", "1"}, {"HORADESDE", "08:30"}, {"HORAHASTA", "09:25"}, {"MARCO", "0"}},
        {{"DIHO", "11"}, {"CODDIHO", "T1-otro"}, {"DIA", "1"}, {"HORA", "1"}, {"HORADESDE", "07:00"}, {"HORAHASTA", "07:55"}, {"MARCO", "0"}},
        {{"DIHO", "12"}, {"CODDIHO", "T2"}, {"DIA", "1"}, {"HORA", "2"}, {"HORADESDE", "9:25"}, {"HORAHASTA", "10:20"}, {"MARCO", "0"}},
        {{"DIHO", "11"}, {"CODDIHO", "V1"}, {"DIA", "1"}, {"HORA", "1"}, {"HORADESDE", "14:05"}, {"HORAHASTA", "15:00"}, {"MARCO", "1"}},
        {{"DIHO", "23"}, {"CODDIHO", "T9"}, {"DIA", "2"}, {"HORA", "3"}, {"HORADESDE", "10:20"}, {"HORAHASTA", "11:15"}, {"MARCO", "0"}},
    });
    writeExchangeTable(dir, tables::GRUPOST, {
        {{"ABREV", "1A"}, {"CLAVE", "U1A"}},
        {{"ABREV", "1A"}, {"CLAVE", "U1A-otra"}},
        {{"ABREV", "1B"}, {"CLAVE", "U1B"}},
    });
    // Only the first PERIODOS row's FECINI and FECFIN reach the activities, and the expected
    // school year matches that row's start year, not J2's.
    writeExchangeTable(dir, tables::PERIODOS, {
        {{"CJORNADA", "J1"}, {"FECINI", "15/09/2024"}, {"FECFIN", "23/06/2025"}},
        {{"CJORNADA", "J2"}, {"FECINI", "01/01/2000"}, {"FECFIN", "01/01/2001"}},
    });
    writeExchangeTable(dir, tables::AULAT, {});
    writeExchangeTable(dir, tables::CURSOST, {});
    //          PROF    DIA  HORA MARCO ASIG   CODGRUPO TAREA     AULA
    writeSoluc(dir, {
        {"GLA",  "1", "1", "0",  "MAT", "1A", "",       "A1"},
        {"O'NE", "1", "2", "0",  "LEN", "1A", "",       " A2"},
        {"GLA",  "0", "0", "",   "MAT", "1A", "",       ""},
        {"GLA",  "1", "1", "10", "GUA", "1B", "",       "   "},
        {"CER",  "0", "3", "0",  "MAT", "1A", "",       ""},
        {"ZZZ",  "1", "1", "0",  "MAT", "1A", "",       ""},
        {"GLA",  "3", "5", "0",  "MAT", "1B", "EXAMEN", ""},
        {"gla",  "1", "1", "0",  "mat", "1a", "",       ""},
        {"O'NE", "2", "3", "",   "MAT", "1A", "",       ""},
        {"GLA",  "2", "3", "0",  "GUA", "1A", "X1",     "A1"},
        {"CER",  "0", "0", "",   "",    "",   "",       ""},
        {"O'NE", "1", "1", "0",  "MAT", "1A", " T",     ""},
    });
}

// Imports into a new document in the scratch folder and returns the path of the result it wrote. A
// run that does not finish is reported as a failure, but the path is still returned.
std::filesystem::path importSchool(const ScratchFolder& dir) {
    const auto document = dir.write("horario.xml", schoolDocument());
    RecordingFrontEnd frontEnd;
    const auto result = importrun::runImport(
        {document, dir.path(), [] { return std::string("11/12/2025 10:40:00"); }, {}, {}, dir.path() / "historial"}, frontEnd);
    EXPECT_EQ(result.outcome, run::RunOutcome::Finished);
    return result.resultFile;
}

TEST(TeacherSchedules, EveryTeacherGetsAGroupWithItsPlacedLessonsOnly) {
    ScratchFolder dir;
    writeSchool(dir.path());
    const auto result = readResult(importSchool(dir));

    // registros counts a teacher's activities. Rows with DIA 0 and rows of teachers missing from
    // PROFT produce none, and groups follow PROFT order.
    struct Case { const char* seq; const char* registros; const char* empleado; const char* toma; std::size_t activities; };
    const Case cases[] = {
        {"HORARIO_REGULAR_PROFESOR_1", "4", "1001", "01/09/2020", 4},  // a DIA 0 row between its lessons
        {"HORARIO_REGULAR_PROFESOR_2", "3", "1002", "15/09/2021", 3},  // a quote in the abbreviation
        {"HORARIO_REGULAR_PROFESOR_3", "0", "1003", "", 0},            // no row in SOLUC
        {"HORARIO_REGULAR_PROFESOR_4", "0", "1004", "01/10/2019", 0},  // only DIA 0 rows
        {"HORARIO_REGULAR_PROFESOR_5", "1", "1005", "02/09/2022", 1},  // "gla" is not "GLA"
    };
    EXPECT_EQ(result.schoolYear, "2024");
    EXPECT_EQ(result.teacherCount, "5");
    // ASSERT stops here on a wrong count, because the loop indexes result.teachers by position.
    ASSERT_EQ(result.teachers.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto& teacher = result.teachers[i];
        SCOPED_TRACE(c.seq);
        EXPECT_EQ(teacher.seq, c.seq);
        EXPECT_EQ(teacher.registros, c.registros);
        const decltype(teacher.values) values = {{"X_EMPLEADO", c.empleado}, {"F_TOMAPOS", c.toma}};
        EXPECT_EQ(teacher.values, values);
        ASSERT_EQ(teacher.activities.size(), c.activities);
        // Activities are numbered from 1 within each teacher, in the order of that teacher's rows
        // in SOLUC.
        for (std::size_t a = 0; a < teacher.activities.size(); ++a)
            EXPECT_EQ(teacher.activities[a].seq, "ACTIVIDAD_" + std::to_string(a + 1));
    }
}

TEST(TeacherSchedules, EveryLessonTranslatesBackThroughTheFirstMatchingRows) {
    ScratchFolder dir;
    writeSchool(dir.path());
    const auto result = readResult(importSchool(dir));

    struct Case {
        std::size_t teacher, activity;
        const char* what;
        std::vector<std::string> values;  // N_DIASEMANA ... X_ACTIVIDAD
    };
    // N_HORINI and N_HORFIN are minutes after midnight: 08:30 gives 8*60+30 = 510, and 14:05 gives
    // 845. With no matching slot, both are 0 and N_DIASEMANA and X_TRAMO are empty, even though
    // SOLUC gives a day, as in the day 3, hour 5 case and the empty-MARCO case.
    const Case cases[] = {
        {0, 0, "all found; first ASIGT, DIASHORAST and GRUPOST rows; blank CODTAREA gives 1",
         {"1", "T1", "A1", "U1A", "C1", "M1", "15/09/2024", "23/06/2025", "510", "565", "1"}},
        {0, 1, "MARCO 10 is frame 1; no ASIGT row; blank AULA; first ASIGNOMT row's CODTAREA",
         {"1", "V1", "", "U1B", "", "", "15/09/2024", "23/06/2025", "845", "900", "T-GUARDIA"}},
        {0, 2, "no slot for day 3 hour 5; TAREA as read",
         {"", "", "", "U1B", "C2", "M2", "15/09/2024", "23/06/2025", "0", "0", "EXAMEN"}},
        {0, 3, "TAREA wins over the subject's CODTAREA",
         {"2", "T9", "A1", "U1A", "", "", "15/09/2024", "23/06/2025", "620", "675", "X1"}},
        {1, 0, "AULA keeps its leading blank; 9:25 reads as 09:25; subject without ASIGNOMT row",
         {"1", "T2", " A2", "U1A", "C1", "L1", "15/09/2024", "23/06/2025", "565", "620", "1"}},
        {1, 1, "empty MARCO matches no slot",
         {"", "", "", "U1A", "C1", "M1", "15/09/2024", "23/06/2025", "0", "0", "1"}},
        {1, 2, "TAREA with a leading blank is written as read",
         {"1", "T1", "", "U1A", "C1", "M1", "15/09/2024", "23/06/2025", "510", "565", " T"}},
        {4, 0, "keys differ in letter case only: nothing found",
         {"1", "T1", "", "", "", "", "15/09/2024", "23/06/2025", "510", "565", "1"}},
    };
    // The values must come in exactly this order; the loop checks each name before its value.
    const std::vector<std::string> names = {"N_DIASEMANA", "X_TRAMO", "X_DEPENDENCIA", "X_UNIDAD",
                                            "X_OFERTAMATRIG", "X_MATERIAOMG", "F_INICIO", "F_FIN",
                                            "N_HORINI", "N_HORFIN", "X_ACTIVIDAD"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.teacher, result.teachers.size());
        ASSERT_LT(c.activity, result.teachers[c.teacher].activities.size());
        const auto& values = result.teachers[c.teacher].activities[c.activity].values;
        // Size is asserted first so the loop cannot read past either vector.
        ASSERT_EQ(values.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(values[i].first, names[i]);
            EXPECT_EQ(values[i].second, c.values[i]) << names[i];
        }
    }
}

// The run groups SOLUC once instead of filtering it per teacher; both must give the same rows,
// and so must the walk in pieces, two at a time.
TEST(TeacherSchedules, GroupingGivesTheRowsOfTheEnginesFilter) {
    ScratchFolder dir;
    writeSchool(dir.path());
    // Besides the PROFT teachers, the list holds ZZZ (rows but no PROFT entry), GL (a prefix of
    // GLA that must get none of GLA's rows) and GLA twice, which must get the same rows both
    // times.
    const std::vector<std::string> teachers = {"GLA", "O'NE", "NOL", "CER", "gla", "ZZZ", "GL", "GLA"};
    auto soluc = dbf::Table::open(dir.path(), tables::SOLUC);
    importrun::ImportTally tally;
    importrun::UnplacedLessons unplaced(importrun::UnplacedLessons::Keep::Every);
    // One piece: the rows one after the other, as one walk has them.
    const auto grouped = importrun::SolutionLessons::readInPieces(soluc, teachers, tally, unplaced, 1000);
    // The three DIA 0 rows are one of GLA and two of CER; GLA's is counted once even though GLA is
    // listed twice.
    EXPECT_EQ(unplaced.count(), 3);
    EXPECT_EQ(unplaced.distinct().size(), 3u);
    // Walked in pieces of one, two or five rows: the same.
    std::vector<importrun::SolutionLessons> inPieces;
    // Each piece size gets its own tally and unplaced record, so their counts, examples and order
    // can be compared with the single walk's.
    for (const std::size_t pieceRecords : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        SCOPED_TRACE(pieceRecords);
        importrun::ImportTally piecesTally;
        importrun::UnplacedLessons piecesUnplaced(importrun::UnplacedLessons::Keep::Every);
        inPieces.push_back(importrun::SolutionLessons::readInPieces(soluc, teachers, piecesTally, piecesUnplaced,
                                                                    pieceRecords));
        EXPECT_EQ(inPieces.back().rows(), grouped.rows());
        EXPECT_EQ(piecesTally.unknownTeacher.count(), tally.unknownTeacher.count());
        EXPECT_EQ(piecesTally.unknownTeacher.examples(), tally.unknownTeacher.examples());
        EXPECT_EQ(piecesUnplaced.count(), unplaced.count());
        EXPECT_EQ(piecesUnplaced.distinct(), unplaced.distinct());
        EXPECT_EQ(piecesUnplaced.order(), unplaced.order());
    }
    // The table's own PROF filter is the reference; the quote in O'NE is doubled inside the quoted
    // value.
    const std::pair<std::size_t, const char*> filters[] = {
        {0, "PROF= 'GLA'"}, {1, "PROF= 'O''NE'"}, {2, "PROF= 'NOL'"}, {3, "PROF= 'CER'"},
        {4, "PROF= 'gla'"}, {5, "PROF= 'ZZZ'"},   {6, "PROF= 'GL'"},  {7, "PROF= 'GLA'"},
    };
    for (const auto& [teacher, filter] : filters) {
        SCOPED_TRACE(filter);
        std::vector<std::string> expected;
        soluc.setFilter(filter);
        // The reference drops DIA 0 rows, which SolutionLessons keeps apart as unplaced, and joins
        // the same seven fields in SOLUC order.
        for (; !soluc.atEnd(); soluc.next())
            if (soluc.integer("DIA") != 0)
                expected.push_back(soluc.text("DIA") + "/" + soluc.text("HORA") + "/" +
                                   soluc.text("MARCO") + "/" + soluc.text("ASIG") + "/" +
                                   soluc.text("CODGRUPO") + "/" + soluc.text("TAREA") + "/" +
                                   soluc.text("AULA"));
        std::vector<const importrun::SolutionLessons*> walks = {&grouped};
        for (const auto& walked : inPieces) walks.push_back(&walked);
        // The single walk and every piece size must match the filter, for each teacher index.
        for (const auto* lessons : walks) {
            std::vector<std::string> actual;
            for (const auto& lesson : lessons->of(teacher))
                actual.push_back(lesson.dia + "/" + std::to_string(lesson.hour) + "/" + lesson.marco +
                                 "/" + lesson.asig + "/" + lesson.codgrupo + "/" + lesson.tarea + "/" +
                                 lesson.aula);
            EXPECT_EQ(actual, expected) << (lessons == &grouped ? "one walk" : "in pieces");
        }
    }
    soluc.setFilter("");
}

// Pieces gather the rows without a day as one walk does, whatever they keep of them; what is
// wrong earliest in the table is what a walk in pieces tells.
TEST(TeacherSchedules, PiecesKeepTheRowsWithoutADayAndTheEarliestErrorAsOneWalk) {
    ScratchFolder dir;
    writeSchool(dir.path());
    std::vector<std::vector<std::string>> rows;
    // GLA gets 130 rows whose ASIG repeats from i = 120 on, so ten rows are duplicates of earlier
    // ones. CER gets one row for every third i, 44 in all. Every row has DIA 0, so all 174 are
    // unplaced.
    for (int i = 0; i < 130; ++i) {
        rows.push_back({"GLA", "0", "1", "0", "A" + std::to_string(i % 120), "1A", "", ""});
        if (i % 3 == 0) rows.push_back({"CER", "0", "1", "0", "A" + std::to_string(i), "1B", "", ""});
    }
    writeSoluc(dir.path(), rows);
    const std::vector<std::string> teachers = {"GLA", "CER"};
    auto soluc = dbf::Table::open(dir.path(), tables::SOLUC);
    using Keep = importrun::UnplacedLessons::Keep;
    // Each keep mode is compared with readUnplaced, a single walk that hands each unplaced row to
    // the callback. Piece sizes of 1, 7 and 60 split the 174 rows at different points.
    for (const Keep keep : {Keep::Every, Keep::Distinct, Keep::FirstFew}) {
        SCOPED_TRACE(static_cast<int>(keep));
        importrun::ImportTally tally;
        importrun::UnplacedLessons once(keep);
        importrun::SolutionLessons::readUnplaced(soluc, teachers, [&](const importrun::UnplacedRow& row) { once.add(row); });
        for (const std::size_t pieceRecords : {std::size_t{1}, std::size_t{7}, std::size_t{60}}) {
            SCOPED_TRACE(pieceRecords);
            importrun::UnplacedLessons pieces(keep);
            importrun::SolutionLessons::readInPieces(soluc, teachers, tally, pieces, pieceRecords);
            EXPECT_EQ(pieces.count(), once.count());
            EXPECT_EQ(pieces.distinct(), once.distinct());
            EXPECT_EQ(pieces.order(), once.order());
            EXPECT_EQ(pieces.complete(), once.complete());
        }
    }
    soluc.close();

    // Records 2 and 4 hold a DIA that is no number; the field list declares DIA as a two-character
    // field, so such text can be stored.
    writeSoluc(dir.path(), {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}, {"GLA", "x", "3", "0", "MAT", "1A", "", ""},
                            {"GLA", "1", "3", "0", "MAT", "1A", "", ""}, {"GLA", "y", "3", "0", "MAT", "1A", "", ""}},
               "PROF C(10); DIA C(2); HORA C(2); MARCO C(1); ASIG C(10); CODGRUPO C(10); TAREA C(12); AULA C(10)");
    auto bad = dbf::Table::open(dir.path(), tables::SOLUC);
    importrun::ImportTally tally;
    importrun::UnplacedLessons unplaced(Keep::FirstFew);
    try {
        // With pieces of one record, the error must name record 2, the first bad one, and not
        // record 4.
        importrun::SolutionLessons::readInPieces(bad, teachers, tally, unplaced, 1);
        ADD_FAILURE() << "a DIA that is no number was read";
    } catch (const platform::RunError& e) {
        EXPECT_NE(std::string(e.what()).find("registro 2, campo DIA"), std::string::npos) << e.what();
    }
}

}  // namespace
