// One pass over SOLUC, grouping the placed lessons by teacher.
#include "import/SolutionLessons.h"

#include "exchange/TableCatalogue.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

namespace importrun {
namespace {

namespace fields = exchange::fields;

Lesson lessonAt(dbf::Table& soluc, std::int32_t day) {
    Lesson lesson;
    lesson.day = day;
    lesson.dia = soluc.text(fields::DIA);
    lesson.hour = soluc.integer(fields::HORA);
    lesson.marco = soluc.text(fields::MARCO);
    lesson.asig = soluc.text(fields::ASIG);
    lesson.codgrupo = soluc.text(fields::CODGRUPO);
    lesson.tarea = soluc.text(fields::TAREA);
    lesson.aula = soluc.text(fields::AULA);
    return lesson;
}

}  // namespace

SolutionLessons SolutionLessons::read(dbf::Table& soluc,
                                      const std::unordered_set<std::string>& teachers,
                                      ImportTally& tally) {
    SolutionLessons lessons;
    for (soluc.first(); !soluc.atEnd(); soluc.next()) {
        std::string abrev = soluc.text(fields::PROF);
        if (!teachers.contains(abrev)) {
            tally.unknownTeacher.add("«" + text::utf8FromCp1252(text::AllTrim(abrev)) + "»");
            continue;
        }
        const std::int32_t day = soluc.integer(fields::DIA);
        if (day == 0) {
            lessons.m_unplaced.push_back({std::move(abrev), soluc.text(fields::ASIG), soluc.text(fields::CODGRUPO)});
            continue;
        }
        lessons.m_byTeacher[std::move(abrev)].push_back(lessonAt(soluc, day));
    }
    return lessons;
}

const std::vector<Lesson>& SolutionLessons::of(const std::string& abrev) const {
    static const std::vector<Lesson> none;
    const auto found = m_byTeacher.find(abrev);
    return found == m_byTeacher.end() ? none : found->second;
}

}  // namespace importrun
