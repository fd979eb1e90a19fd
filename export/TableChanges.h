// What an export changes in Horavia's tables: the new set against the set it replaces, kind by
// kind (teachers, subjects, rooms, courses, groups, assignments, time slots), each thing found by
// the key Veltrana gives it, so that a renamed group is one change and not a group gone and another
// come.
#pragma once

#include "run/ChangeReport.h"

#include <filesystem>

namespace exportrun {

// The tables in `before` (the exchange folder, still holding the set to be replaced) against those
// in `after` (the new set). Nothing to compare when `before` holds none of the compared tables. A
// table that cannot be read leaves its kind "not compared", with the reason: the report informs,
// and it never stops the export that replaces a damaged table with a good one.
run::ChangeReport compareTableSets(const std::filesystem::path& before, const std::filesystem::path& after);

}  // namespace exportrun
