// What an import changes in the document's result: its lessons against those of the earlier
// result, teacher by teacher. A lesson is its teacher, day, slot, class unit, subject, room and
// activity; a lesson moved to another room is one lesson removed and one added, and its teacher's
// timetable has changed.
#pragma once

#include "import/SchoolNames.h"
#include "run/ChangeReport.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace importrun {

// The lessons of one result by teacher, each value kept once however many lessons share it, so
// that a district's result costs a few dozen bytes a lesson.
class ResultLessons {
public:
    // Reads a result file as it streams by, without holding its tree. Throws platform::RunError
    // when it cannot be read or holds no teacher timetables (it is no result of this program).
    static ResultLessons read(const std::filesystem::path& file);

    // A teacher group, by its X_EMPLEADO (cp1252); the lessons that follow are its own.
    void addTeacher(const std::string& xEmpleado);
    // A lesson of the teacher last added: the eleven values of its activity group, in the
    // result's order (N_DIASEMANA ... X_ACTIVIDAD), cp1252.
    void addLesson(const std::array<std::string_view, 11>& values);

    struct Lesson {
        // Indices into texts(): day, slot, unit, subject, room, activity, and then the start time,
        // which only names the lesson.
        std::array<std::uint32_t, 7> values{};
        // By the values that make the lesson, not by its start time.
        bool operator<(const Lesson& other) const;
    };
    struct TeacherLessons {
        std::string xEmpleado;  // trimmed
        std::vector<Lesson> lessons;
    };
    const std::vector<TeacherLessons>& teachers() const { return m_teachers; }
    const std::vector<std::string>& texts() const { return m_texts; }
    // The index of this text among texts(); nothing when it is not there.
    std::optional<std::uint32_t> find(const std::string& text) const;

private:
    std::uint32_t intern(const std::string& text);

    std::vector<TeacherLessons> m_teachers;
    std::unordered_map<std::string, std::uint32_t> m_index;
    std::vector<std::string> m_texts;
};

// The lessons added and removed, and the teachers added, removed or whose timetable changed, from
// `earlier` to `now`, named as the school names them.
run::ChangeReport compareResults(const ResultLessons& earlier, const ResultLessons& now, const SchoolNames& names);

// The report of an import whose result is `resultFile`, from the lessons it wrote: against the
// file still there before it is replaced, or saying why there is nothing to compare with.
// The earlier result is read before the save replaces it, and compared after; hence two steps.
class EarlierResult {
public:
    explicit EarlierResult(const std::filesystem::path& resultFile);
    // Whether there is a result to compare with; without one, compareWith() only says why.
    bool comparable() const { return m_lessons.has_value(); }
    run::ChangeReport compareWith(const ResultLessons& now, const SchoolNames& names) const;

private:
    std::optional<ResultLessons> m_lessons;
    std::string m_why;  // when there are none
};

}  // namespace importrun
