// The runs the window starts: the export and import runs themselves.
#pragma once

#include "app/model/Runs.h"

namespace app {

class CoreRuns : public Runs {
public:
    run::RunOutcome exportRun(const RunPlaces& places, exportrun::FrontEnd& frontEnd) override;
    run::RunOutcome importRun(const RunPlaces& places, run::RunFrontEnd& frontEnd) override;
};

}  // namespace app
