// The runs the window starts: the export and import runs themselves.
#pragma once

#include "app/model/Runs.h"

namespace app {

class CoreRuns : public Runs {
public:
    stores::RunOutcome exportRun(const RunPlaces& places, exportrun::FrontEnd& frontEnd) override;
    stores::RunOutcome importRun(const RunPlaces& places, stores::RunFrontEnd& frontEnd) override;
};

}  // namespace app
