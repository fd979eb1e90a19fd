// The teacher loop and the eleven values of every activity.
#include "import/TeacherSchedules.h"

#include "exchange/TableCatalogue.h"
#include "import/ExchangeLookups.h"
#include "import/ResultChanges.h"
#include "import/ResultDocument.h"
#include "import/SlotTime.h"
#include "import/SolutionLessons.h"
#include "platform/RunError.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace importrun {
namespace {

namespace fields = exchange::fields;

using ActivityValues = std::array<std::string, kActivityValueNames.size()>;

bool isBlank(const std::string& value) { return text::AllTrim(value).empty(); }

std::string quoted(const std::string& cp1252) { return "\"" + text::utf8FromCp1252(cp1252) + "\""; }

std::string shown(const std::string& cp1252) { return text::utf8FromCp1252(text::AllTrim(cp1252)); }

class ScheduleWriter {
public:
    ScheduleWriter(xml::StreamWriter& result, const PeriodDates& period, ExchangeLookups& lookups,
                   ImportTally& tally, TimetableCollector& page, ResultLessons* written)
        : m_result(result), m_period(period), m_lookups(lookups), m_tally(tally), m_page(page),
          m_written(written) {}

    void appendTeacher(std::int64_t number, const Teacher& teacher, const std::vector<Lesson>& lessons) {
        startGroup(m_result, "HORARIO_REGULAR_PROFESOR_" + std::to_string(number));
        m_result.attribute("registros", static_cast<std::int64_t>(lessons.size()));
        appendValue(m_result, "X_EMPLEADO", teacher.xEmpleado);
        appendValue(m_result, "F_TOMAPOS", teacher.fTomapos);
        if (m_written) m_written->addTeacher(teacher.xEmpleado);
        std::int64_t activity = 0;
        m_teacherIndex = static_cast<std::size_t>(number - 1);
        for (const auto& lesson : lessons) appendActivity(++activity, teacher, lesson);
        m_result.endElement();
    }

private:
    void appendActivity(std::int64_t number, const Teacher& teacher, const Lesson& lesson) {
        const ActivityValues values = valuesOf(teacher, lesson);
        m_page.addLesson(m_teacherIndex, lesson, values);
        if (m_written) m_written->addLesson(values);
        startGroup(m_result, "ACTIVIDAD_" + std::to_string(number));
        for (std::size_t i = 0; i < values.size(); ++i) appendValue(m_result, kActivityValueNames[i], values[i]);
        m_result.endElement();
    }

    ActivityValues valuesOf(const Teacher& teacher, const Lesson& lesson) {
        const Assignment* assignment = m_lookups.assignment(lesson.asig, lesson.codgrupo);
        const Slot* slot = m_lookups.slot(lesson.dia + std::to_string(lesson.hour),
                                          lesson.marco.substr(0, 1));
        const std::string* unit = m_lookups.unit(lesson.codgrupo);
        noteMisses(teacher, lesson, slot != nullptr, assignment != nullptr, unit != nullptr);
        return {slot ? slot->dia : "",
                slot ? slot->coddiho : "",
                isBlank(lesson.aula) ? "" : lesson.aula,
                unit ? *unit : "",
                assignment ? assignment->claveCurso : "",
                assignment ? assignment->clave : "",
                m_period.start,
                m_period.end,
                minutes(slot ? slot->horaDesde : "", fields::HORADESDE, teacher, lesson),
                minutes(slot ? slot->horaHasta : "", fields::HORAHASTA, teacher, lesson),
                activityOf(lesson)};
    }

    void noteMisses(const Teacher& teacher, const Lesson& lesson, bool slot, bool assignment, bool unit) {
        ++m_tally.lessons;
        if (!slot)
            m_tally.slotNotFound.add(shown(teacher.abrev) + " el día " + shown(lesson.dia) +
                                     ", hora " + std::to_string(lesson.hour) + ", marco «" +
                                     shown(lesson.marco.substr(0, 1)) + "»");
        if (!assignment)
            m_tally.assignmentNotFound.add(shown(lesson.asig) + " en " + shown(lesson.codgrupo));
        if (!unit) m_tally.unitNotFound.add("«" + shown(lesson.codgrupo) + "»");
    }

    std::string activityOf(const Lesson& lesson) {
        std::string activity = lesson.tarea;
        if (isBlank(activity)) {
            if (const std::string* codtarea = m_lookups.activity(lesson.asig)) activity = *codtarea;
        }
        return isBlank(activity) ? "1" : activity;
    }

    static std::string minutes(const std::string& time, std::string_view field,
                               const Teacher& teacher, const Lesson& lesson) {
        if (const auto value = minutesFromSlotTime(time)) return std::to_string(*value);
        throw platform::RunError(
            "La hora " + quoted(time) + " de " + std::string(field) + " en " +
            std::string(exchange::tables::DIASHORAST) + " no es una hora hh:mm válida (tramo del día " +
            quoted(lesson.dia) + ", hora " + std::to_string(lesson.hour) + " del profesor " +
            quoted(teacher.abrev) + ", X_EMPLEADO " + quoted(teacher.xEmpleado) +
            "). No se ha guardado el resultado.");
    }

    xml::StreamWriter& m_result;
    const PeriodDates& m_period;
    ExchangeLookups& m_lookups;
    ImportTally& m_tally;
    TimetableCollector& m_page;
    ResultLessons* m_written;
    std::size_t m_teacherIndex = 0;  // the teacher's place in the list, for the page
};

}  // namespace

std::vector<Teacher> readTeachers(dbf::Table& proft) {
    std::vector<Teacher> teachers;
    for (proft.first(); !proft.atEnd(); proft.next())
        teachers.push_back({proft.text(fields::X_EMPLEADO), proft.text(fields::F_TOMAPOS),
                            proft.text(fields::ABREV)});
    return teachers;
}

SolutionReading readSolution(dbf::Table& soluc, const std::vector<Teacher>& teachers, ImportTally& tally,
                             bool everyUnplaced) {
    std::unordered_set<std::string> abbreviations;
    for (const auto& teacher : teachers) abbreviations.insert(teacher.abrev);
    // A solution may leave most rows without a day: most of them are only counted.
    UnplacedLessons unplaced(everyUnplaced ? UnplacedLessons::Keep::Every : UnplacedLessons::Keep::FirstFew);
    auto lessons = SolutionLessons::read(soluc, abbreviations, tally, [&](const UnplacedRow& row) { unplaced.add(row); });
    return {std::move(lessons), std::move(unplaced)};
}

void nameUnplaced(const SolutionReading& solution, ImportTables& tables, const std::vector<Teacher>& teachers,
                  ExchangeLookups& lookups, ImportTally& tally, TimetableCollector& page) {
    const UnplacedLessons& unplaced = solution.unplaced;
    LeftOut& notPlaced = tally.notPlaced;
    if (page.keepsLessons()) {
        for (const std::uint32_t place : unplaced.order())
            notPlaced.add(page.addUnplaced(unplaced.distinct()[place], lookups));
        return;
    }
    // A row that repeats one met before gets the same name: the examples are the names of the
    // distinct rows, in the order they were first met.
    std::int64_t named = 0;
    for (const auto& row : unplaced.distinct()) {
        if (notPlaced.hasAllExamples()) break;
        notPlaced.add(page.addUnplaced(row, lookups));
        ++named;
    }
    if (!notPlaced.hasAllExamples() && !unplaced.complete()) {
        // The first rows kept shared too few names: the rest are looked for in SOLUC again.
        std::unordered_set<std::string> abbreviations;
        for (const auto& teacher : teachers) abbreviations.insert(teacher.abrev);
        UnplacedLessons every(UnplacedLessons::Keep::Distinct);
        SolutionLessons::readUnplaced(tables.table(exchange::tables::SOLUC), abbreviations,
                                      [&](const UnplacedRow& row) { every.add(row); });
        for (std::size_t i = unplaced.distinct().size(); i < every.distinct().size() && !notPlaced.hasAllExamples(); ++i) {
            notPlaced.add(page.addUnplaced(every.distinct()[i], lookups));
            ++named;
        }
    }
    notPlaced.addCounted(unplaced.count() - named);
}

void appendTeacherSchedules(xml::StreamWriter& result, const std::vector<Teacher>& teachers,
                            const PeriodDates& period, const SolutionLessons& lessons, ExchangeLookups& lookups,
                            ImportTally& tally, TimetableCollector& page, ResultLessons* written) {
    ScheduleWriter writer(result, period, lookups, tally, page, written);
    std::int64_t number = 0;
    for (const auto& teacher : teachers) writer.appendTeacher(++number, teacher, lessons.of(teacher.abrev));
}

}  // namespace importrun
