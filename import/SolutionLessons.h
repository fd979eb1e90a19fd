// Horavia's solution table, read once and grouped by teacher: for each teacher abbreviation, the
// placed lessons (rows whose DIA is not 0) in the table's stored order. This gives the rows that
// the filter "PROF= '<ABREV>'" lets through, without scanning the table once per teacher.
#pragma once

#include "dbf/Table.h"
#include "import/ImportTally.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace importrun {

struct Lesson {  // a SOLUC row; texts as read
    std::string dia;         // DIA as text: the start of the slot key
    std::int32_t day = 0;    // DIA as a whole number
    std::int32_t hour = 0;   // HORA as a whole number
    std::string marco;
    std::string asig;
    std::string codgrupo;
    std::string tarea;
    std::string aula;
};

// A SOLUC row of a known teacher whose DIA is 0, while it is SOLUC's current row; texts as
// read. ASIG and CODGRUPO are read only when asked: a solution may leave most of its rows
// without a day, and most of them are only counted.
class UnplacedRow {
public:
    UnplacedRow(const dbf::Table& soluc, const std::string& abrev, int asigField, int codgrupoField)
        : m_soluc(soluc), m_abrev(abrev), m_asig(asigField), m_codgrupo(codgrupoField) {}
    const std::string& abrev() const { return m_abrev; }
    std::string asig() const { return m_soluc.text(m_asig); }
    std::string codgrupo() const { return m_soluc.text(m_codgrupo); }

private:
    const dbf::Table& m_soluc;
    const std::string& m_abrev;
    int m_asig;
    int m_codgrupo;
};

class SolutionLessons {
public:
    // Walks SOLUC once. Only the rows of `teachers` (PROF texts, compared exactly as read) are
    // looked at further; their DIA, and for placed rows the other fields, are read as the
    // lessons need them, so a DIA or HORA that is no number fails here with the table's error.
    // Rows of other teachers are counted in `tally`; rows not placed (DIA 0) go to `unplaced`,
    // in stored order, as they are met (a solution holds many, and they are not kept). Until a
    // row is known to be placed, no text is made for it.
    static SolutionLessons read(dbf::Table& soluc, const std::unordered_set<std::string>& teachers,
                                ImportTally& tally, const std::function<void(const UnplacedRow&)>& unplaced);

    // The placed lessons of the teacher with this abbreviation; empty when there are none.
    const std::vector<Lesson>& of(const std::string& abrev) const;
private:
    std::unordered_map<std::string, std::vector<Lesson>> m_byTeacher;
};

}  // namespace importrun
