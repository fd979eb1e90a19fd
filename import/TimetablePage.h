// The printable timetable page: one self-contained HTML file (UTF-8, its style sheet inside, no
// scripts, no links out) with an index, one timetable per teacher, class unit and room, and the
// lessons Horavia did not place. Printed, each timetable takes one landscape A4 page.
//
// Others read the markup: every timetable is a <section data-tipo="profesor|grupo|aula"
// data-clave="KEY"> whose <h2> names it, holding a <table> with th header cells (the days' th
// carry data-dia, the slots' th data-inicio and data-fin in minutes), and each lesson in a cell is
// one element of class "clase" with the spans asignatura, grupo, aula and profesor.
#pragma once

#include "import/TimetableContent.h"

#include <filesystem>
#include <string>

namespace platform {
class DiskFaults;
}

namespace importrun {

std::string timetablePageHtml(const TimetableContent& content);

// Writes the page so that it appears whole or not at all; a RunError names the file.
void writeTimetablePage(const TimetableContent& content, const std::filesystem::path& file,
                        platform::DiskFaults* faults = nullptr);

// Where the window puts the page: beside the result, under the result's name with "-horario.html"
// in place of its extension (ZuzezivedOvivizuinstituto.xml gives
// ZuzezivedOvivizuinstituto-horario.html).
std::filesystem::path timetablePagePathFor(const std::filesystem::path& resultFile);

}  // namespace importrun
