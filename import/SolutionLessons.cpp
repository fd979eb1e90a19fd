// One pass over SOLUC, grouping the placed lessons by teacher.
#include "import/SolutionLessons.h"

#include "exchange/TableCatalogue.h"
#include "import/InTwo.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <algorithm>
#include <string_view>

namespace importrun {
namespace {

namespace fields = exchange::fields;

constexpr std::size_t kBlockLessons = 4096;
// SOLUC is walked in no more pieces than this.
constexpr std::size_t kMostPieces = 64;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

// SOLUC's fields by their place, found once for all its rows.
struct SolutionLessons::Fields {
    explicit Fields(const dbf::Table& soluc)
        : prof(soluc.fieldIndex(fields::PROF)), dia(soluc.fieldIndex(fields::DIA)), hora(soluc.fieldIndex(fields::HORA)),
          marco(soluc.fieldIndex(fields::MARCO)), asig(soluc.fieldIndex(fields::ASIG)),
          codgrupo(soluc.fieldIndex(fields::CODGRUPO)), tarea(soluc.fieldIndex(fields::TAREA)),
          aula(soluc.fieldIndex(fields::AULA)) {}
    int prof, dia, hora, marco, asig, codgrupo, tarea, aula;
};

// Each distinct teacher text gets a number, its group: the lessons of a group are the lessons of
// every teacher with that text.
struct SolutionLessons::Groups {
    explicit Groups(const std::vector<std::string>& teachers) {
        byText.reserve(teachers.size());
        groupOf.reserve(teachers.size());
        for (std::size_t i = 0; i < teachers.size(); ++i) {
            const auto [found, added] = byText.try_emplace(teachers[i], static_cast<std::uint32_t>(byText.size()));
            if (added) firstTeacher.push_back(i);
            groupOf.push_back(found->second);
        }
    }
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> byText;
    std::vector<std::uint32_t> groupOf;     // by the teacher's place in the list
    std::vector<std::size_t> firstTeacher;  // by group: the place of its first teacher
};

// What a walk over some of SOLUC's records keeps.
struct SolutionLessons::Part {
    std::vector<std::vector<Lesson>> blocks;  // the placed lessons, in blocks that never move
    std::vector<std::uint32_t> groups;        // the group of every lesson, in the same order
    std::int64_t rows = 0;
};

namespace {

constexpr std::uint32_t kUnknown = ~std::uint32_t{0};

}  // namespace

void SolutionLessons::walk(dbf::Table::Reader& rows, const Fields& f, const Groups& groups, LeftOut* unknown,
                           Part* part, const std::function<void(const UnplacedRow&)>& unplaced) {
    // A row is looked up once for a run of rows of the same text, as a solution may list a
    // teacher's rows one after another.
    std::string previous;
    bool anyPrevious = false;
    std::uint32_t group = kUnknown;
    std::string scratch;
    while (rows.next()) {
        if (part) ++part->rows;
        const std::string_view abrev = rows.textView(f.prof, scratch);
        if (!anyPrevious || abrev != previous) {
            previous.assign(abrev);
            anyPrevious = true;
            const auto found = groups.byText.find(abrev);
            group = found == groups.byText.end() ? kUnknown : found->second;
        }
        if (group == kUnknown) {
            if (unknown) unknown->add("«" + text::utf8FromCp1252(text::AllTrim(previous)) + "»");
            continue;
        }
        const std::int32_t day = rows.integer(f.dia);
        if (day == 0) {
            unplaced(UnplacedRow(rows, previous, groups.firstTeacher[group], f.asig, f.codgrupo));
            continue;
        }
        if (!part) continue;
        auto& blocks = part->blocks;
        if (blocks.empty() || blocks.back().size() == kBlockLessons) blocks.emplace_back().reserve(kBlockLessons);
        Lesson& lesson = blocks.back().emplace_back();
        lesson.day = day;
        lesson.dia = rows.textView(f.dia, scratch);
        lesson.hour = rows.integer(f.hora);
        lesson.marco = rows.textView(f.marco, scratch);
        lesson.asig = rows.textView(f.asig, scratch);
        lesson.codgrupo = rows.textView(f.codgrupo, scratch);
        lesson.tarea = rows.textView(f.tarea, scratch);
        lesson.aula = rows.textView(f.aula, scratch);
        part->groups.push_back(group);
    }
}

void SolutionLessons::keep(std::vector<Part>& parts, Groups& groups) {
    std::vector<const Lesson*> lessons;
    std::vector<std::uint32_t> lessonGroups;
    for (auto& part : parts) {
        m_rows += part.rows;
        for (auto& block : part.blocks) {
            for (const auto& lesson : block) lessons.push_back(&lesson);
            m_blocks.push_back(std::move(block));  // its lessons stay where they are
        }
        lessonGroups.insert(lessonGroups.end(), part.groups.begin(), part.groups.end());
    }
    // Every teacher's lessons together, in stored order: counted, then placed.
    m_starts.assign(groups.byText.size() + 1, 0);
    for (const std::uint32_t g : lessonGroups) ++m_starts[g + 1];
    for (std::size_t g = 1; g < m_starts.size(); ++g) m_starts[g] += m_starts[g - 1];
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    m_grouped.resize(lessons.size());
    for (std::size_t i = 0; i < lessons.size(); ++i) m_grouped[next[lessonGroups[i]]++] = lessons[i];
    m_groupOf = std::move(groups.groupOf);
}

SolutionLessons SolutionLessons::readInPieces(dbf::Table& soluc, const std::vector<std::string>& teachers,
                                              ImportTally& tally, UnplacedLessons& unplaced,
                                              std::size_t pieceRecords) {
    const Fields f(soluc);
    Groups groups(teachers);
    const auto records = static_cast<std::size_t>(soluc.recordCount());
    // Pieces of about equal size, taken one after the other by whichever walker is free: a
    // solution may hold its placed rows (which take longer) together.
    const std::size_t pieceCount = std::clamp<std::size_t>(records / std::max<std::size_t>(pieceRecords, 1), 1, kMostPieces);
    struct Piece {
        Part part;
        LeftOut unknown;
        UnplacedLessons unplaced;
    };
    std::vector<Piece> pieces;
    pieces.reserve(pieceCount);
    for (std::size_t i = 0; i < pieceCount; ++i) pieces.push_back({{}, {}, UnplacedLessons(unplaced.keep())});
    // What is wrong earlier in the table is told first.
    inTwo(pieceCount, [&](std::size_t i) {
        Piece& piece = pieces[i];
        auto rows = soluc.reader(records * i / pieceCount, records * (i + 1) / pieceCount);
        walk(rows, f, groups, &piece.unknown, &piece.part, [&](const UnplacedRow& row) { piece.unplaced.add(row); });
    });
    // The pieces join in stored order.
    std::vector<Part> parts;
    parts.reserve(pieceCount);
    for (auto& piece : pieces) {
        tally.unknownTeacher.append(piece.unknown);
        unplaced.append(std::move(piece.unplaced));
        parts.push_back(std::move(piece.part));
    }
    SolutionLessons lessons;
    lessons.keep(parts, groups);
    return lessons;
}

void SolutionLessons::readUnplaced(dbf::Table& soluc, const std::vector<std::string>& teachers,
                                   const std::function<void(const UnplacedRow&)>& unplaced) {
    const Fields f(soluc);
    const Groups groups(teachers);
    auto rows = soluc.reader();
    walk(rows, f, groups, nullptr, nullptr, unplaced);
}

void SolutionLessons::forEachIn(std::size_t block, const std::function<void(Lesson&)>& visit) {
    for (auto& lesson : m_blocks.at(block)) visit(lesson);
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

std::uint32_t UnplacedLessons::placeOf(UnplacedKey key) {
    const auto found = m_places.find(key);
    if (found != m_places.end()) return found->second;
    if (m_keep == Keep::FirstFew && m_distinct.size() >= kFirstFew) {
        m_complete = false;
        return kNotKept;
    }
    const auto place = static_cast<std::uint32_t>(m_distinct.size());
    m_places.emplace(key, place);
    m_distinct.push_back(std::move(key));
    return place;
}

void UnplacedLessons::append(UnplacedLessons&& later) {
    m_count += later.m_count;
    if (m_keep == Keep::FirstFew && !m_complete) return;
    // The rows met later that were met before take their earlier places.
    std::vector<std::uint32_t> places;
    places.reserve(later.m_distinct.size());
    for (auto& key : later.m_distinct) {
        places.push_back(placeOf(std::move(key)));
        if (!m_complete) return;
    }
    if (!later.m_complete) m_complete = false;
    for (const std::uint32_t place : later.m_order) m_order.push_back(places[place]);
}

void UnplacedLessons::add(const UnplacedRow& row) {
    ++m_count;
    if (m_keep == Keep::FirstFew && !m_complete) return;
    const std::uint32_t place = placeOf({row.abrev(), row.asig(), row.codgrupo(), row.teacher()});
    if (m_keep == Keep::Every) m_order.push_back(place);
}


}  // namespace importrun
