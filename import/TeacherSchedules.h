// Every teacher's regular weekly timetable: one group per PROFT row, holding one activity group
// per lesson that Horavia placed for the teacher, with its keys translated back to Veltrana's.
#pragma once

#include "import/ImportTables.h"
#include "import/ImportTally.h"
#include "import/TimetableCollector.h"
#include "xml/StreamWriter.h"

#include <string>
#include <vector>

namespace importrun {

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
// placed, goes to `page`.
void appendTeacherSchedules(xml::StreamWriter& result,
                            const std::vector<Teacher>& teachers, const PeriodDates& period,
                            ImportTables& tables, ImportTally& tally, TimetableCollector& page);

}  // namespace importrun
