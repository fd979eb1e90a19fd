// The teacher loop and the eleven values of every activity.
#include "import/TeacherSchedules.h"

#include "exchange/TableCatalogue.h"
#include "import/ExchangeLookups.h"
#include "import/InTwo.h"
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

namespace importrun {
namespace {

namespace fields = exchange::fields;

// Views of texts that outlive the activity: the lesson's, the lookups', the period's.
using ActivityValues = std::array<std::string_view, kActivityValueNames.size()>;

// A value counts as blank when nothing is left after trimming, so a field of only spaces gives an
// empty AULA value and lets TAREA fall back to ACTIVIDADES.
bool isBlank(std::string_view value) { return text::AllTrim(value).empty(); }

// Used only in the RunError text: converted to UTF-8 but not trimmed, so the exact value that
// failed is shown inside the quotes.
std::string quoted(const std::string& cp1252) { return "\"" + text::utf8FromCp1252(cp1252) + "\""; }

// Trimmed and converted to UTF-8, for the examples kept in the tally.
std::string shown(const std::string& cp1252) { return text::utf8FromCp1252(text::AllTrim(cp1252)); }

// The slot key is DIA as read followed by HORA as a number: DIA "1" and HORA 3 give "13". Only
// MARCO's first character takes part in the slot lookup. `slotKey` is the caller's buffer, reused
// from lesson to lesson. `done` lets valuesOf use this result instead of looking up again.
Lesson::Found lookUp(const Lesson& lesson, ExchangeLookups& lookups, std::string& slotKey) {
    Lesson::Found found;
    found.assignment = lookups.assignment(lesson.asig, lesson.codgrupo);
    slotKey.assign(lesson.dia);
    slotKey += std::to_string(lesson.hour);
    found.slot = lookups.slot(slotKey, lesson.marco.substr(0, 1));
    found.unit = lookups.unit(lesson.codgrupo);
    if (isBlank(lesson.tarea)) found.activity = lookups.activity(lesson.asig);
    found.done = true;
    return found;
}

// Writes one teacher group at a time into the open result; m_slotKey and m_teacherIndex are
// per-writer state, so one writer must not be shared between threads.
class ScheduleWriter {
public:
    ScheduleWriter(xml::StreamWriter& result, const PeriodDates& period, ExchangeLookups& lookups,
                   ImportTally& tally, TimetableCollector& page, ResultLessons* written)
        : m_result(result), m_period(period), m_lookups(lookups), m_tally(tally), m_page(page),
          m_written(written) {}

    // `number` starts at 1 and names the group; the page gets `number - 1`, the teacher's place in
    // the list. That place must be set before the activities are written, since appendActivity
    // reads it.
    void appendTeacher(std::int64_t number, const Teacher& teacher, const SolutionLessons::Lessons& lessons) {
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
    // The values are made once and go to the page, to `written` and to the result, in the order of
    // kActivityValueNames.
    void appendActivity(std::int64_t number, const Teacher& teacher, const Lesson& lesson) {
        const ActivityValues values = valuesOf(teacher, lesson);
        m_page.addLesson(m_teacherIndex, lesson, values);
        if (m_written) m_written->addLesson(values);
        startGroup(m_result, "ACTIVIDAD_" + std::to_string(number));
        for (std::size_t i = 0; i < values.size(); ++i) appendValue(m_result, kActivityValueNames[i], values[i]);
        m_result.endElement();
    }

    // Uses what lookUpLessons stored when it ran, otherwise looks up now. A missing slot,
    // assignment or unit leaves its values empty, or "0" for the minutes. The views point into the
    // lesson, the lookups and the period, so those must outlive the returned array. The list must
    // stay in kActivityValueNames' order.
    ActivityValues valuesOf(const Teacher& teacher, const Lesson& lesson) {
        const Lesson::Found found = lesson.found.done ? lesson.found : lookUp(lesson, m_lookups, m_slotKey);
        const Assignment* assignment = found.assignment;
        const Slot* slot = found.slot;
        const std::string* unit = found.unit;
        noteMisses(teacher, lesson, slot != nullptr, assignment != nullptr, unit != nullptr);
        return {slot ? std::string_view(slot->dia) : "",
                slot ? std::string_view(slot->coddiho) : "",
                isBlank(lesson.aula) ? "" : std::string_view(lesson.aula),
                unit ? std::string_view(*unit) : "",
                assignment ? std::string_view(assignment->claveCurso) : "",
                assignment ? std::string_view(assignment->clave) : "",
                m_period.start,
                m_period.end,
                minutes(slot, true, teacher, lesson),
                minutes(slot, false, teacher, lesson),
                activityOf(lesson, found)};
    }

    // Every lesson is counted. Each lookup that found nothing adds one example naming the trimmed
    // texts that failed to match.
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

    // TAREA when not blank (untrimmed). Otherwise the ACTIVIDADES entry found for ASIG. When both
    // are blank, "1".
    static std::string_view activityOf(const Lesson& lesson, const Lesson::Found& found) {
        std::string_view activity = lesson.tarea;
        if (isBlank(activity) && found.activity) activity = *found.activity;
        return isBlank(activity) ? "1" : activity;
    }

    // The start (or end) of the lesson's slot in minutes; without a slot, an empty time: 0.
    static std::string_view minutes(const Slot* slot, bool start, const Teacher& teacher, const Lesson& lesson) {
        if (slot == nullptr) return "0";
        // An absent precomputed value is taken as a time that is no valid hh:mm, and the whole run
        // stops rather than writing the lesson.
        const std::optional<std::string>& value = start ? slot->startMinutes : slot->endMinutes;
        if (value) return *value;
        const std::string& time = start ? slot->horaDesde : slot->horaHasta;
        const std::string_view field = start ? fields::HORADESDE : fields::HORAHASTA;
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
    std::string m_slotKey;  // DIA and HORA of the lesson being written, DIASHORAST's DIHO
    std::size_t m_teacherIndex = 0;  // the teacher's place in the list, for the page
};

}  // namespace

// The order must match `teachers`: SolutionLessons::of(i) and UnplacedRow::teacher() are places in
// this list.
std::vector<std::string> abbreviationsOf(const std::vector<Teacher>& teachers) {
    std::vector<std::string> abbreviations;
    abbreviations.reserve(teachers.size());
    for (const auto& teacher : teachers) abbreviations.push_back(teacher.abrev);
    return abbreviations;
}

// Starts from the table's first row, so the cursor's earlier position does not matter. The place
// of each row here becomes the teacher's index everywhere after.
std::vector<Teacher> readTeachers(dbf::Table& proft) {
    std::vector<Teacher> teachers;
    for (proft.first(); !proft.atEnd(); proft.next())
        teachers.push_back({proft.text(fields::X_EMPLEADO), proft.text(fields::F_TOMAPOS),
                            proft.text(fields::ABREV)});
    return teachers;
}

// FirstFew keeps only the first kFirstFew distinct rows without a day; every row is still counted.
SolutionReading readSolution(dbf::Table& soluc, const std::vector<Teacher>& teachers, ImportTally& tally,
                             bool everyUnplaced) {
    // A solution may leave most rows without a day: most of them are only counted.
    UnplacedLessons unplaced(everyUnplaced ? UnplacedLessons::Keep::Every : UnplacedLessons::Keep::FirstFew);
    auto lessons = SolutionLessons::readInPieces(soluc, abbreviationsOf(teachers), tally, unplaced);
    return {std::move(lessons), std::move(unplaced)};
}

// The result is stored in each lesson. Each block worker has its own slot key buffer, as two
// blocks are visited at once.
void lookUpLessons(SolutionReading& solution, ExchangeLookups& lookups) {
    SolutionLessons& lessons = solution.lessons;
    // The lookups are read and only read here: the blocks go two at a time.
    inTwo(lessons.blockCount(), [&](std::size_t block) {
        std::string slotKey;
        lessons.forEachIn(block, [&](Lesson& lesson) { lesson.found = lookUp(lesson, lookups, slotKey); });
    });
}

void nameUnplaced(const SolutionReading& solution, ImportTables& tables, const std::vector<Teacher>& teachers,
                  ExchangeLookups& lookups, ImportTally& tally, TimetableCollector& page) {
    const UnplacedLessons& unplaced = solution.unplaced;
    LeftOut& notPlaced = tally.notPlaced;
    // order() is filled only under Keep::Every, so a page that keeps lessons needs readSolution
    // called with everyUnplaced; each stored row is named, repeats included.
    if (page.keepsLessons()) {
        for (const std::uint32_t place : unplaced.order())
            notPlaced.add(page.addUnplaced(unplaced.distinct()[place], lookups));
        return;
    }
    // A row that repeats one met before gets the same name: the examples are the names of the
    // distinct rows, in the order they were first met.
    std::int64_t named = 0;
    // Stops as soon as the warning has all the examples it takes, so further rows are only
    // counted.
    for (const auto& row : unplaced.distinct()) {
        if (notPlaced.hasAllExamples()) break;
        notPlaced.add(page.addUnplaced(row, lookups));
        ++named;
    }
    // The full walk meets distinct rows in the same stored order, so its first entries are the
    // ones already kept. With 100 kept, naming resumes at index 100 of `every`.
    if (!notPlaced.hasAllExamples() && !unplaced.complete()) {
        // The first rows kept shared too few names: the rest are looked for in SOLUC again.
        UnplacedLessons every(UnplacedLessons::Keep::Distinct);
        SolutionLessons::readUnplaced(tables.table(exchange::tables::SOLUC), abbreviationsOf(teachers),
                                      [&](const UnplacedRow& row) { every.add(row); });
        for (std::size_t i = unplaced.distinct().size(); i < every.distinct().size() && !notPlaced.hasAllExamples(); ++i) {
            notPlaced.add(page.addUnplaced(every.distinct()[i], lookups));
            ++named;
        }
    }
    // Rows not named are counted only: 250 rows without a day and 40 named add 210 counted.
    notPlaced.addCounted(unplaced.count() - named);
}

// Teachers are written in list order, numbered from 1. A teacher without placed lessons still gets
// a group with registros 0.
void appendTeacherSchedules(xml::StreamWriter& result, const std::vector<Teacher>& teachers,
                            const PeriodDates& period, const SolutionLessons& lessons, ExchangeLookups& lookups,
                            ImportTally& tally, TimetableCollector& page, ResultLessons* written) {
    ScheduleWriter writer(result, period, lookups, tally, page, written);
    for (std::size_t i = 0; i < teachers.size(); ++i)
        writer.appendTeacher(static_cast<std::int64_t>(i + 1), teachers[i], lessons.of(i));
}

}  // namespace importrun
