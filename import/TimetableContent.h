// What the printable timetable page shows, already in the names the school uses (UTF-8): who has
// a timetable, the week's slots, and every lesson by indices into those lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace importrun {

inline constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

struct TimetableOwner {
    std::string key;   // X_EMPLEADO, X_UNIDAD or X_DEPENDENCIA, trimmed (UTF-8)
    std::string name;  // the school's name for it; the key when the document has none
};

struct TimetableSlot {  // one row of every grid: a slot's clock times, in minutes from midnight
    int start = 0;
    int end = 0;
    friend bool operator==(const TimetableSlot&, const TimetableSlot&) = default;
};

struct PlacedLesson {
    int day = 0;  // N_DIASEMANA, 1 (Monday) to 7; 0 when the lesson has no slot
    TimetableSlot slot;
    std::size_t teacher = kNobody;  // index into TimetableContent::teachers
    std::size_t group = kNobody;    // into groups; kNobody when the lesson has no class unit
    std::size_t room = kNobody;     // into rooms; kNobody when it has no room
    std::string subject;
};

struct UnplacedLesson {  // a SOLUC row Horavia left without a day
    std::string teacher;
    std::string subject;
    std::string group;
};

struct TimetableContent {
    std::string schoolYear;
    std::string documentName;  // the school document's file name
    std::string runDate;       // when the import ran, as the result's "fecha"
    std::vector<TimetableOwner> teachers;
    std::vector<TimetableOwner> groups;
    std::vector<TimetableOwner> rooms;
    std::vector<TimetableSlot> slots;  // in order of start, then end
    std::vector<PlacedLesson> lessons;
    std::vector<UnplacedLesson> unplaced;
};

}  // namespace importrun
