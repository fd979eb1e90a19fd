// Runs whose outcome the test chooses, for the window tests with and without a toolkit.
#pragma once

#include "app/model/Runs.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

class ScriptedRuns : public app::Runs {
public:
    using Script = std::function<run::RunOutcome(const app::RunPlaces&, run::RunFrontEnd&)>;
    Script onExport, onImport;  // unset: the run shows "Proceso finalizado" and finishes
    std::vector<std::filesystem::path> exports, imports;  // the documents of the runs
    std::vector<app::RunPlaces> places;                   // where every run worked
    std::function<void()> whenStarted;  // called as a run starts

    run::RunOutcome exportRun(const app::RunPlaces& at, exportrun::FrontEnd& frontEnd) override;
    run::RunOutcome importRun(const app::RunPlaces& at, run::RunFrontEnd& frontEnd) override;
};

// A run script: shows `message` (unless empty) and ends with `outcome`.
ScriptedRuns::Script endsWith(run::RunOutcome outcome, std::string message = {});
// A run script that works (busy) and then fails with a RunError of `text`.
ScriptedRuns::Script failsWith(std::string text);

}  // namespace apptest
