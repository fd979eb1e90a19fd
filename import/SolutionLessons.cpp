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
    walk(soluc, teachers, &tally, &lessons, unplaced);
    return lessons;
}

void SolutionLessons::readUnplaced(dbf::Table& soluc, const std::unordered_set<std::string>& teachers,
                                   const std::function<void(const UnplacedRow&)>& unplaced) {
    walk(soluc, teachers, nullptr, nullptr, unplaced);
}

void SolutionLessons::walk(dbf::Table& soluc, const std::unordered_set<std::string>& teachers, ImportTally* tally,
                           SolutionLessons* lessons, const std::function<void(const UnplacedRow&)>& unplaced) {
    const SolucFields f(soluc);
    ByTeacher byTeacher;  // every teacher's list, looked up once for a run of rows by the row's PROF
    byTeacher.reserve(teachers.size());
    for (const auto& abrev : teachers) byTeacher.try_emplace(abrev);
    // A solution may list a teacher's rows one after another: the teacher of the row before is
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
            const auto found = byTeacher.find(abrev);
            previousLessons = found == byTeacher.end() ? nullptr : &found->second;
        }
        if (previousLessons == nullptr) {
            if (tally) tally->unknownTeacher.add("«" + text::utf8FromCp1252(text::AllTrim(previous)) + "»");
            continue;
        }
        const std::int32_t day = soluc.integer(f.dia);
        if (day == 0) {
            unplaced(UnplacedRow(soluc, previous, f.asig, f.codgrupo));
            continue;
        }
        if (lessons) previousLessons->push_back(lessonAt(soluc, f, day));
    }
    if (!lessons) return;
    // A teacher with no placed row has no list.
    std::erase_if(byTeacher, [](const auto& entry) { return entry.second.empty(); });
    lessons->m_byTeacher = std::move(byTeacher);
}

std::size_t UnplacedLessons::KeyHash::operator()(const UnplacedKey& key) const {
    const std::hash<std::string> hash;
    std::size_t h = hash(key.abrev);
    for (const std::string* part : {&key.asig, &key.codgrupo})
        h ^= hash(*part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

void UnplacedLessons::add(const UnplacedRow& row) {
    ++m_count;
    if (m_keep == Keep::FirstFew && !m_complete) return;
    UnplacedKey key{row.abrev(), row.asig(), row.codgrupo()};
    const auto found = m_places.find(key);
    if (found != m_places.end()) {
        if (m_keep == Keep::Every) m_order.push_back(found->second);
        return;
    }
    if (m_keep == Keep::FirstFew && m_distinct.size() >= kFirstFew) {
        m_complete = false;
        return;
    }
    const auto place = static_cast<std::uint32_t>(m_distinct.size());
    m_places.emplace(key, place);
    m_distinct.push_back(std::move(key));
    if (m_keep == Keep::Every) m_order.push_back(place);
}

const std::vector<Lesson>& SolutionLessons::of(const std::string& abrev) const {
    static const std::vector<Lesson> none;
    const auto found = m_byTeacher.find(std::string_view(abrev));
    return found == m_byTeacher.end() ? none : found->second;
}

}  // namespace importrun
