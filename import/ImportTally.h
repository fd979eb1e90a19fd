// What the import run could not carry over to the result, counted as it works, for the run's
// summary: lessons left out and lessons written without some of their keys.
#pragma once

#include "run/RunSummary.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace importrun {

using LeftOut = run::Tally;

struct ImportTally {
    LeftOut notPlaced;           // SOLUC rows of a known teacher whose DIA is 0: not in the result
    LeftOut unknownTeacher;      // SOLUC rows whose PROF is no PROFT abbreviation: not in the result
    LeftOut slotNotFound;        // lessons written without day and slot
    LeftOut assignmentNotFound;  // lessons written without subject and course-offer keys
    LeftOut unitNotFound;        // lessons written without unit key
    std::int64_t lessons = 0;    // activities written

    // The counted things as summary warnings, those with a count only.
    std::vector<run::SummaryWarning> warnings() const;
};

}  // namespace importrun
