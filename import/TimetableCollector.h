// Gathers, while the import run writes its result, what the printable timetable page shows: every
// lesson exactly as it went into the result, and the lessons Horavia left without a day, named
// the way the school names things.
#pragma once

#include "import/ExchangeLookups.h"
#include "import/SchoolNames.h"
#include "import/SolutionLessons.h"
#include "import/TimetableContent.h"

#include "dbf/Table.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace importrun {

struct Teacher;

class TimetableCollector {
public:
    // `keepLessons` false: only the names are wanted (for the warnings), not the page.
    TimetableCollector(SchoolNames names, bool keepLessons);

    // The teachers of the result, in order; every one gets a timetable. They are named here
    // only for the page; the list must outlive the collector.
    void setTeachers(const std::vector<Teacher>& teachers);
    // The rows of the grids: the distinct clock times of DIASHORAST. Times that are no hh:mm
    // are left out (the run stops on them if a lesson uses them).
    void readSlots(dbf::Table& diashorast);

    // A lesson of the result: `values` are its eleven values, in the result's order.
    void addLesson(std::size_t teacher, const Lesson& lesson, const std::array<std::string_view, 11>& values);
    // A SOLUC row of a known teacher without a day. Returns how the run's warning names it:
    // "Matemáticas de 3º ESO A (García López, Ana)".
    std::string addUnplaced(const UnplacedKey& row, ExchangeLookups& lookups);
    // Whether the lessons are kept for the page (else only names are wanted).
    bool keepsLessons() const { return m_keepLessons; }
    const SchoolNames& names() const { return m_names; }

    // The page's content; the collector is spent.
    TimetableContent take(std::string schoolYear, std::string documentName, std::string runDate);

private:
    std::string subjectName(const std::string& xMateriaomg, const std::string& asig) const;
    std::string teacherName(std::size_t teacher) const;
    std::size_t ownerIndex(std::vector<TimetableOwner>& owners,
                           std::unordered_map<std::string, std::size_t>& index, const std::string& key,
                           const std::string* name);

    SchoolNames m_names;
    bool m_keepLessons;
    TimetableContent m_content;
    const std::vector<Teacher>* m_teachers = nullptr;
    std::unordered_map<std::string, std::size_t> m_groupIndex;
    std::unordered_map<std::string, std::size_t> m_roomIndex;
};

}  // namespace importrun
