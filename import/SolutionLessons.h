// Horavia's solution table, read once and grouped by teacher: for each teacher abbreviation, the
// placed lessons (rows whose DIA is not 0) in the table's stored order. This gives the rows that
// the filter "PROF= '<ABREV>'" lets through, without scanning the table once per teacher.
#pragma once

#include "dbf/Table.h"
#include "import/ImportTally.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace importrun {

struct Assignment;
struct Slot;

struct Lesson {  // a SOLUC row; texts as read
    std::string dia;         // DIA as text: the start of the slot key
    std::int32_t day = 0;    // DIA as a whole number
    std::int32_t hour = 0;   // HORA as a whole number
    std::string marco;
    std::string asig;
    std::string codgrupo;
    std::string tarea;
    std::string aula;
    // What the other exchange tables hold for it, once looked up; each nothing when not found.
    struct Found {
        const Assignment* assignment = nullptr;
        const Slot* slot = nullptr;
        const std::string* unit = nullptr;
        const std::string* activity = nullptr;  // looked up only for a blank TAREA
        bool done = false;
    } found;
};

// A SOLUC row of a known teacher whose DIA is 0, while it is the walk's current row; texts as
// read. ASIG and CODGRUPO are read only when asked: a solution may leave most of its rows
// without a day, and most of them are only counted.
class UnplacedRow {
public:
    UnplacedRow(const dbf::Table::Reader& soluc, const std::string& abrev, std::size_t teacher, int asigField,
                int codgrupoField)
        : m_soluc(soluc), m_abrev(abrev), m_teacher(teacher), m_asig(asigField), m_codgrupo(codgrupoField) {}
    const std::string& abrev() const { return m_abrev; }
    // The place of the first teacher with this abbreviation in the list the walk was given.
    std::size_t teacher() const { return m_teacher; }
    std::string asig() const { return m_soluc.text(m_asig); }
    std::string codgrupo() const { return m_soluc.text(m_codgrupo); }

private:
    const dbf::Table::Reader& m_soluc;
    const std::string& m_abrev;
    std::size_t m_teacher;
    int m_asig;
    int m_codgrupo;
};

// What names a SOLUC row left without a day: its teacher, ASIG and CODGRUPO, texts as read.
struct UnplacedKey {
    std::string abrev;
    std::string asig;
    std::string codgrupo;
    std::size_t teacher = 0;  // as UnplacedRow::teacher
    bool operator==(const UnplacedKey&) const = default;
};

// The rows of known teachers that Horavia left without a day, gathered while SOLUC is walked,
// before the school's names are known, to be named afterwards. Every row is counted; the rows
// themselves are kept as far as they will be named.
class UnplacedLessons {
public:
    enum class Keep {
        Every,     // every row, in stored order: the page lists them all
        Distinct,  // each distinct row once
        FirstFew,  // the first kFirstFew distinct rows: enough for a warning's examples
    };
    static constexpr std::size_t kFirstFew = 100;

    explicit UnplacedLessons(Keep keep) : m_keep(keep) {}
    Keep keep() const { return m_keep; }
    // A row that a walk of SolutionLessons hands over.
    void add(const UnplacedRow& row);
    // The rows gathered from the records after those gathered here.
    void append(UnplacedLessons&& later);

    std::int64_t count() const { return m_count; }
    // The distinct rows kept, in the order they were first met.
    const std::vector<UnplacedKey>& distinct() const { return m_distinct; }
    // Keep::Every: each row as its place in distinct(), in stored order.
    const std::vector<std::uint32_t>& order() const { return m_order; }
    // Whether distinct() holds every distinct row met (Keep::FirstFew may have stopped short).
    bool complete() const { return m_complete; }

private:
    struct KeyHash {
        std::size_t operator()(const UnplacedKey& key) const;
    };
    static constexpr std::uint32_t kNotKept = ~std::uint32_t{0};
    // The key's place in m_distinct, given one if it is new; kNotKept past the first few.
    std::uint32_t placeOf(UnplacedKey key);
    Keep m_keep;
    std::int64_t m_count = 0;
    bool m_complete = true;
    std::vector<UnplacedKey> m_distinct;
    std::unordered_map<UnplacedKey, std::uint32_t, KeyHash> m_places;
    std::vector<std::uint32_t> m_order;
};

class SolutionLessons {
public:
    // Walks SOLUC once, in pieces of about `pieceRecords` records taken two at a time (one
    // walker on a thread of its own). Only the rows of `teachers` (PROF texts, compared exactly
    // as read; a text may come more than once) are looked at further; their DIA, and for placed
    // rows the other fields, are read as the lessons need them, so a DIA or HORA that is no
    // number fails here with the table's error; what is wrong in an earlier piece is told before
    // what is wrong in a later one. Rows of other teachers are counted in `tally`; rows not
    // placed (DIA 0) go to `unplaced` as if one after the other in stored order. Until a row is
    // known to be placed, no text is made for it.
    static constexpr std::size_t kPieceRecords = 16384;
    static SolutionLessons readInPieces(dbf::Table& soluc, const std::vector<std::string>& teachers,
                                        ImportTally& tally, UnplacedLessons& unplaced,
                                        std::size_t pieceRecords = kPieceRecords);

    // One walk, on this thread, for the rows not placed only, each handed to `unplaced` in
    // stored order: nothing is counted, no lesson kept.
    static void readUnplaced(dbf::Table& soluc, const std::vector<std::string>& teachers,
                             const std::function<void(const UnplacedRow&)>& unplaced);

    // The placed lessons of one teacher, in stored order.
    class Lessons {
    public:
        class Iterator {
        public:
            explicit Iterator(const Lesson* const* place) : m_place(place) {}
            const Lesson& operator*() const { return **m_place; }
            Iterator& operator++() {
                ++m_place;
                return *this;
            }
            bool operator==(const Iterator& other) const { return m_place == other.m_place; }

        private:
            const Lesson* const* m_place;
        };
        Lessons(const Lesson* const* first, const Lesson* const* last) : m_first(first), m_last(last) {}
        Iterator begin() const { return Iterator(m_first); }
        Iterator end() const { return Iterator(m_last); }
        std::size_t size() const { return static_cast<std::size_t>(m_last - m_first); }

    private:
        const Lesson* const* m_first;
        const Lesson* const* m_last;
    };

    // The placed lessons in blocks, in stored order: the blocks may be visited at once on
    // several threads.
    std::size_t blockCount() const { return m_blocks.size(); }
    void forEachIn(std::size_t block, const std::function<void(Lesson&)>& visit);

    // Whether any row of a known teacher was placed.
    bool any() const { return !m_grouped.empty(); }
    // SOLUC's rows, deleted ones left out.
    std::int64_t rows() const { return m_rows; }
    // The placed lessons of the teacher at this place in the list the walk was given; empty when
    // there are none.
    Lessons of(std::size_t teacher) const;

private:
    struct Groups;
    struct Part;
    struct Fields;
    static void walk(dbf::Table::Reader& rows, const Fields& f, const Groups& groups, LeftOut* unknown, Part* part,
                     const std::function<void(const UnplacedRow&)>& unplaced);
    void keep(std::vector<Part>& parts, Groups& groups);
    std::int64_t m_rows = 0;
    // Every placed lesson, in stored order, in blocks that never move once filled.
    std::vector<std::vector<Lesson>> m_blocks;
    std::vector<const Lesson*> m_grouped;  // one teacher's lessons after another's
    std::vector<std::uint32_t> m_starts;   // where each distinct teacher text starts in m_grouped; one more at the end
    std::vector<std::uint32_t> m_groupOf;  // each teacher's distinct text, by the teacher's place
};

}  // namespace importrun
