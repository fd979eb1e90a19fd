// Every teacher's regular weekly timetable: one group per PROFT row, holding one activity group
// per lesson that Horavia placed for the teacher, with its keys translated back to Veltrana's.
#pragma once

#include "import/ImportTables.h"
#include "import/ImportTally.h"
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

// Writes the group of every teacher, in order, into the open HORARIOS_REGULARES group, each as
// soon as it is made. A slot time that is no hh:mm stops with a RunError naming the teacher, the
// lesson's day and hour, and the value. What could not be carried over is counted in `tally`,
// lessons Horavia did not place by the school's names. Every lesson written, and every one not
// placed, goes to `page`; every teacher and lesson written also to `written`, when given, for the
// change report.
void appendTeacherSchedules(xml::StreamWriter& result,
                            const std::vector<Teacher>& teachers, const PeriodDates& period,
                            ImportTables& tables, ImportTally& tally, TimetableCollector& page,
                            ResultLessons* written = nullptr);

}  // namespace importrun
