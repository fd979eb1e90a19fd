// Turns the keys of every lesson into the school's names, once per key.
#include "import/TimetableCollector.h"

#include "exchange/TableCatalogue.h"
#include "import/SlotTime.h"
#include "import/TeacherSchedules.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace importrun {
namespace {

// Trims before converting, so every key and name the page gets is UTF-8 with no padding at either
// end.
std::string shown(const std::string& cp1252) { return text::utf8FromCp1252(text::AllTrim(cp1252)); }

// Reads a whole field as an int after trimming. An empty field, trailing text ("3a") or a value
// outside int's range all give 0, and " 3 " gives 3.
int number(std::string_view text) {
    const std::string trimmed = text::AllTrim(text);
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    return error == std::errc() && end == trimmed.data() + trimmed.size() ? value : 0;
}

}  // namespace

TimetableCollector::TimetableCollector(SchoolNames names, bool keepLessons)
    : m_names(std::move(names)), m_keepLessons(keepLessons) {
    // Without lessons the group and room lists stay empty; only names are looked up then.
    if (!m_keepLessons) return;
    // The school's own class units and rooms come first, in its order, lessons or not.
    for (const auto& unit : m_names.units()) ownerIndex(m_content.groups, m_groupIndex, unit.key, &unit.name);
    for (const auto& room : m_names.rooms()) ownerIndex(m_content.rooms, m_roomIndex, room.key, &room.name);
}

void TimetableCollector::setTeachers(const std::vector<Teacher>& teachers) {
    // Kept even without lessons, because teacherName reads it for addUnplaced's warning text.
    m_teachers = &teachers;
    if (!m_keepLessons) return;
    // Teacher i becomes content.teachers[i], so the index addLesson gets means the same in both
    // lists. teacherName(i) runs while the list holds only i entries, so it works the name out
    // instead of reading it back.
    for (std::size_t i = 0; i < teachers.size(); ++i)
        m_content.teachers.push_back({shown(teachers[i].xEmpleado), teacherName(i)});
}

std::string TimetableCollector::teacherName(std::size_t index) const {
    // Once setTeachers has filled the page's list, the name is read from it. Otherwise it is
    // worked out on each call, and an index past the teachers (or any index before setTeachers)
    // gives an empty name.
    if (index < m_content.teachers.size()) return m_content.teachers[index].name;
    if (m_teachers == nullptr || index >= m_teachers->size()) return {};
    const Teacher& teacher = (*m_teachers)[index];
    const std::string* name = m_names.teacher(teacher.xEmpleado);
    // Without a record in the document, Horavia's abbreviation is what people know.
    std::string shownName = name ? *name : shown(teacher.abrev);
    if (shownName.empty()) shownName = shown(teacher.xEmpleado);
    return shownName;
}

void TimetableCollector::readSlots(dbf::Table& diashorast) {
    namespace fields = exchange::fields;
    // The set drops repeats (the same times on every day give one row) and orders by start, then
    // end, the order TimetableContent::slots promises.
    std::set<std::pair<int, int>> times;
    for (diashorast.first(); !diashorast.atEnd(); diashorast.next()) {
        const auto start = minutesFromSlotTime(diashorast.text(fields::HORADESDE));
        const auto end = minutesFromSlotTime(diashorast.text(fields::HORAHASTA));
        if (start && end) times.insert({*start, *end});
    }
    for (const auto& [start, end] : times) m_content.slots.push_back({start, end});
}

void TimetableCollector::addLesson(std::size_t teacher, const Lesson& lesson,
                                   const std::array<std::string_view, 11>& values) {
    if (!m_keepLessons) return;
    PlacedLesson placed;
    // Day and slot go through number(), so a blank or malformed value becomes 0. The page then
    // lists the lesson among those without a grid row, since rows match only the exact start and
    // end minutes that readSlots read.
    placed.day = number(values[0]);
    placed.slot = {number(values[8]), number(values[9])};
    placed.teacher = teacher;
    const std::string unit(values[3]), room(values[2]);
    // Blank keys leave group or room at kNobody. The index matches the trimmed key, so padding
    // does not make a second owner.
    if (!text::AllTrim(unit).empty())
        placed.group = ownerIndex(m_content.groups, m_groupIndex, text::AllTrim(unit), m_names.unit(unit));
    if (!text::AllTrim(room).empty())
        placed.room = ownerIndex(m_content.rooms, m_roomIndex, text::AllTrim(room), m_names.room(room));
    placed.subject = subjectName(std::string(values[5]), lesson.asig);
    m_content.lessons.push_back(std::move(placed));
}

std::string TimetableCollector::addUnplaced(const UnplacedKey& row, ExchangeLookups& lookups) {
    UnplacedLesson lesson;
    const std::string& asig = row.asig;
    const std::string& codgrupo = row.codgrupo;
    lesson.teacher = teacherName(row.teacher);
    const Assignment* assignment = lookups.assignment(asig, codgrupo);
    lesson.subject = subjectName(assignment ? assignment->clave : "", asig);
    const std::string* unit = lookups.unit(codgrupo);
    // The SOLUC group code is first turned into a class unit key; only a unit that the school
    // document names replaces the trimmed code.
    const std::string* unitName = unit ? m_names.unit(*unit) : nullptr;
    lesson.group = unitName ? *unitName : shown(codgrupo);

    std::string named = lesson.subject;
    // Pieces are joined only when present: subject and group give "S de G (T)", a group alone "G
    // (T)", a subject alone "S (T)", and with neither only the teacher's name is returned.
    if (!lesson.group.empty()) named += (named.empty() ? "" : " de ") + lesson.group;
    named = named.empty() ? lesson.teacher : named + " (" + lesson.teacher + ")";
    // The warning text is built either way; the row is stored only for the page.
    if (m_keepLessons) m_content.unplaced.push_back(std::move(lesson));
    return named;
}

TimetableContent TimetableCollector::take(std::string schoolYear, std::string documentName,
                                          std::string runDate) {
    m_content.schoolYear = std::move(schoolYear);
    m_content.documentName = std::move(documentName);
    m_content.runDate = std::move(runDate);
    return std::move(m_content);
}

// The subject's name in the school document; an activity's, for lessons of one; Horavia's code
// when the document names neither.
std::string TimetableCollector::subjectName(const std::string& xMateriaomg, const std::string& asig) const {
    if (const std::string* name = m_names.subject(xMateriaomg)) return *name;
    if (const std::string* name = m_names.activity(asig)) return *name;
    return shown(asig);
}

std::size_t TimetableCollector::ownerIndex(std::vector<TimetableOwner>& owners,
                                           std::unordered_map<std::string, std::size_t>& index,
                                           const std::string& key, const std::string* name) {
    // try_emplace inserts only a new key, with the list's size before push_back, which is exactly
    // the index the new owner takes. A known key keeps its first index and name, whatever name
    // later calls pass.
    const auto [found, added] = index.try_emplace(key, owners.size());
    if (added) owners.push_back({shown(key), name ? *name : shown(key)});
    return found->second;
}

}  // namespace importrun
