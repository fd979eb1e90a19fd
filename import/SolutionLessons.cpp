// One pass over SOLUC, grouping the placed lessons by teacher.
#include "import/SolutionLessons.h"

#include "exchange/TableCatalogue.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <string_view>

namespace importrun {
namespace {

namespace fields = exchange::fields;

constexpr std::size_t kBlockLessons = 4096;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// SOLUC's fields by their place, found once for all its rows.
struct SolucFields {
    explicit SolucFields(const dbf::Table& soluc)
        : prof(soluc.fieldIndex(fields::PROF)), dia(soluc.fieldIndex(fields::DIA)), hora(soluc.fieldIndex(fields::HORA)),
          marco(soluc.fieldIndex(fields::MARCO)), asig(soluc.fieldIndex(fields::ASIG)),
          codgrupo(soluc.fieldIndex(fields::CODGRUPO)), tarea(soluc.fieldIndex(fields::TAREA)),
          aula(soluc.fieldIndex(fields::AULA)) {}
    int prof, dia, hora, marco, asig, codgrupo, tarea, aula;
};

void readLesson(const dbf::Table::Reader& soluc, const SolucFields& f, std::int32_t day, Lesson& lesson,
                std::string& scratch) {
    lesson.day = day;
    lesson.dia = soluc.textView(f.dia, scratch);
    lesson.hour = soluc.integer(f.hora);
    lesson.marco = soluc.textView(f.marco, scratch);
    lesson.asig = soluc.textView(f.asig, scratch);
    lesson.codgrupo = soluc.textView(f.codgrupo, scratch);
    lesson.tarea = soluc.textView(f.tarea, scratch);
    lesson.aula = soluc.textView(f.aula, scratch);
}

}  // namespace

SolutionLessons SolutionLessons::read(dbf::Table& soluc, const std::vector<std::string>& teachers, ImportTally& tally,
                                      const std::function<void(const UnplacedRow&)>& unplaced) {
    SolutionLessons lessons;
    walk(soluc, teachers, &tally, &lessons, unplaced);
    return lessons;
}

void SolutionLessons::readUnplaced(dbf::Table& soluc, const std::vector<std::string>& teachers,
                                   const std::function<void(const UnplacedRow&)>& unplaced) {
    walk(soluc, teachers, nullptr, nullptr, unplaced);
}

void SolutionLessons::walk(dbf::Table& soluc, const std::vector<std::string>& teachers, ImportTally* tally,
                           SolutionLessons* lessons, const std::function<void(const UnplacedRow&)>& unplaced) {
    const SolucFields f(soluc);
    // Each distinct teacher text gets a number; a row is looked up once for a run of rows of
    // the same text, as a solution may list a teacher's rows one after another.
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> groups;
    groups.reserve(teachers.size());
    std::vector<std::uint32_t> groupOf;
    groupOf.reserve(teachers.size());
    std::vector<std::size_t> firstTeacher;  // of every group
    for (std::size_t i = 0; i < teachers.size(); ++i) {
        const auto [found, added] = groups.try_emplace(teachers[i], static_cast<std::uint32_t>(groups.size()));
        if (added) firstTeacher.push_back(i);
        groupOf.push_back(found->second);
    }
    constexpr std::uint32_t kUnknown = ~std::uint32_t{0};
    // The group of every lesson kept. A table holds fewer rows than a number of 32 bits counts.
    std::vector<std::uint32_t> lessonGroups;
    std::string previous;
    bool anyPrevious = false;
    std::uint32_t group = kUnknown;
    std::string scratch;
    std::int64_t rows = 0;
    for (auto row = soluc.reader(); row.next();) {
        ++rows;
        const std::string_view abrev = row.textView(f.prof, scratch);
        if (!anyPrevious || abrev != previous) {
            previous.assign(abrev);
            anyPrevious = true;
            const auto found = groups.find(abrev);
            group = found == groups.end() ? kUnknown : found->second;
        }
        if (group == kUnknown) {
            if (tally) tally->unknownTeacher.add("«" + text::utf8FromCp1252(text::AllTrim(previous)) + "»");
            continue;
        }
        const std::int32_t day = row.integer(f.dia);
        if (day == 0) {
            unplaced(UnplacedRow(row, previous, firstTeacher[group], f.asig, f.codgrupo));
            continue;
        }
        if (!lessons) continue;
        auto& blocks = lessons->m_blocks;
        if (blocks.empty() || blocks.back().size() == kBlockLessons) blocks.emplace_back().reserve(kBlockLessons);
        readLesson(row, f, day, blocks.back().emplace_back(), scratch);
        lessonGroups.push_back(group);
    }
    if (!lessons) return;
    lessons->m_rows = rows;
    // Every teacher's lessons together, in stored order: counted, then placed.
    std::vector<std::uint32_t>& starts = lessons->m_starts;
    starts.assign(groups.size() + 1, 0);
    for (const std::uint32_t g : lessonGroups) ++starts[g + 1];
    for (std::size_t g = 1; g < starts.size(); ++g) starts[g] += starts[g - 1];
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    lessons->m_grouped.resize(lessonGroups.size());
    for (std::size_t i = 0; i < lessonGroups.size(); ++i)
        lessons->m_grouped[next[lessonGroups[i]]++] = &lessons->m_blocks[i / kBlockLessons][i % kBlockLessons];
    lessons->m_groupOf = std::move(groupOf);
}

void SolutionLessons::forEach(const std::function<void(Lesson&)>& visit) {
    for (auto& block : m_blocks)
        for (auto& lesson : block) visit(lesson);
}

SolutionLessons::Lessons SolutionLessons::of(std::size_t teacher) const {
    if (teacher >= m_groupOf.size() || m_grouped.empty()) return {nullptr, nullptr};
    const std::uint32_t group = m_groupOf[teacher];
    const Lesson* const* base = m_grouped.data();
    return {base + m_starts[group], base + m_starts[group + 1]};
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
    UnplacedKey key{row.abrev(), row.asig(), row.codgrupo(), row.teacher()};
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


}  // namespace importrun
