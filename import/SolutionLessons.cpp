// One pass over SOLUC, grouping the placed lessons by teacher.
#include "import/SolutionLessons.h"

#include "exchange/TableCatalogue.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <string_view>

namespace importrun {
namespace {

namespace fields = exchange::fields;

// SOLUC's fields by their place, found once for all its rows.
struct SolucFields {
    explicit SolucFields(const dbf::Table& soluc)
        : prof(soluc.fieldIndex(fields::PROF)), dia(soluc.fieldIndex(fields::DIA)), hora(soluc.fieldIndex(fields::HORA)),
          marco(soluc.fieldIndex(fields::MARCO)), asig(soluc.fieldIndex(fields::ASIG)),
          codgrupo(soluc.fieldIndex(fields::CODGRUPO)), tarea(soluc.fieldIndex(fields::TAREA)),
          aula(soluc.fieldIndex(fields::AULA)) {}
    int prof, dia, hora, marco, asig, codgrupo, tarea, aula;
};

Lesson lessonAt(dbf::Table& soluc, const SolucFields& f, std::int32_t day) {
    Lesson lesson;
    lesson.day = day;
    lesson.dia = soluc.text(f.dia);
    lesson.hour = soluc.integer(f.hora);
    lesson.marco = soluc.text(f.marco);
    lesson.asig = soluc.text(f.asig);
    lesson.codgrupo = soluc.text(f.codgrupo);
    lesson.tarea = soluc.text(f.tarea);
    lesson.aula = soluc.text(f.aula);
    return lesson;
}

}  // namespace

SolutionLessons SolutionLessons::read(dbf::Table& soluc, const std::unordered_set<std::string>& teachers,
                                      ImportTally& tally,
                                      const std::function<void(const UnplacedRow&)>& unplaced) {
    SolutionLessons lessons;
    const SolucFields f(soluc);
    // A solution lists a teacher's rows one after another: the teacher of the row before is
    // looked up once for all of them.
    std::string previous;
    bool anyPrevious = false;
    std::vector<Lesson>* previousLessons = nullptr;  // none when the teacher is not known
    std::string scratch;
    for (soluc.first(); !soluc.atEnd(); soluc.next()) {
        const std::string_view abrev = soluc.textView(f.prof, scratch);
        if (!anyPrevious || abrev != previous) {
            previous.assign(abrev);
            anyPrevious = true;
            previousLessons = teachers.contains(previous) ? &lessons.m_byTeacher[previous] : nullptr;
        }
        if (previousLessons == nullptr) {
            tally.unknownTeacher.add("«" + text::utf8FromCp1252(text::AllTrim(previous)) + "»");
            continue;
        }
        const std::int32_t day = soluc.integer(f.dia);
        if (day == 0) {
            unplaced(UnplacedRow(soluc, previous, f.asig, f.codgrupo));
            continue;
        }
        previousLessons->push_back(lessonAt(soluc, f, day));
    }
    return lessons;
}

const std::vector<Lesson>& SolutionLessons::of(const std::string& abrev) const {
    static const std::vector<Lesson> none;
    const auto found = m_byTeacher.find(abrev);
    return found == m_byTeacher.end() ? none : found->second;
}

}  // namespace importrun
