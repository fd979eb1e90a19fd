// Every teacher's regular weekly timetable: one group per PROFT row, holding one activity group
// per lesson that Horavia placed for the teacher, with its keys translated back to Veltrana's.
#pragma once

#include "import/ExchangeLookups.h"
#include "import/ImportTables.h"
#include "import/ImportTally.h"
#include "import/SolutionLessons.h"
#include "import/TimetableCollector.h"
#include "xml/StreamWriter.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace importrun {

// The nombre_dato of the eleven values of every activity group, in their order.
inline constexpr std::array<std::string_view, 11> kActivityValueNames = {
    "N_DIASEMANA", "X_TRAMO",  "X_DEPENDENCIA", "X_UNIDAD",  "X_OFERTAMATRIG", "X_MATERIAOMG",
    "F_INICIO",    "F_FIN",    "N_HORINI",      "N_HORFIN",  "X_ACTIVIDAD"};

class ResultLessons;

struct Teacher {  // a PROFT row
    std::string xEmpleado;
    std::string fTomapos;
    std::string abrev;
};

struct PeriodDates {  // FECINI and FECFIN of the first PERIODOS row
    std::string start;
    std::string end;
};

// The rows of PROFT in stored order.
std::vector<Teacher> readTeachers(dbf::Table& proft);
// Their ABREV, in the same order.
std::vector<std::string> abbreviationsOf(const std::vector<Teacher>& teachers);

// SOLUC, read once: the placed lessons of `teachers`, and the rows they have without a day (every
// one when `everyUnplaced`, else as many as a warning's examples take). Rows of teachers who are
// not in the list are counted in `tally`. Nothing here needs the school document, so that it can
// be read meanwhile.
struct SolutionReading {
    SolutionLessons lessons;
    UnplacedLessons unplaced;
};
SolutionReading readSolution(dbf::Table& soluc, const std::vector<Teacher>& teachers, ImportTally& tally,
                             bool everyUnplaced);

// Looks up, for every placed lesson, what the other exchange tables hold for it, once `lookups`
// are read: so that writing the result only reads what was found.
void lookUpLessons(SolutionReading& solution, ExchangeLookups& lookups);

// Names the rows Horavia left without a day, as the school names things: the warning's examples
// in `tally` (every row counted), and every row for `page` when it keeps its lessons.
void nameUnplaced(const SolutionReading& solution, ImportTables& tables, const std::vector<Teacher>& teachers,
                  ExchangeLookups& lookups, ImportTally& tally, TimetableCollector& page);

// Writes the group of every teacher, in order, into the open HORARIOS_REGULARES group, each as
// soon as it is made. A slot time that is no hh:mm stops with a RunError naming the teacher, the
// lesson's day and hour, and the value. What could not be carried over is counted in `tally`.
// Every lesson written goes to `page`; every teacher and lesson written also to `written`, when
// given, for the change report.
void appendTeacherSchedules(xml::StreamWriter& result, const std::vector<Teacher>& teachers,
                            const PeriodDates& period, const SolutionLessons& lessons, ExchangeLookups& lookups,
                            ImportTally& tally, TimetableCollector& page, ResultLessons* written = nullptr);

}  // namespace importrun
