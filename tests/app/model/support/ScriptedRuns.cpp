// The runs of ScriptedRuns.h.
#include "ScriptedRuns.h"

#include "platform/RunError.h"

namespace apptest {

// The document and all places are recorded before the script runs, so the call is on record even
// when the script throws. whenStarted lets a test act at the moment a run begins.
run::RunOutcome ScriptedRuns::exportRun(const app::RunPlaces& at, exportrun::FrontEnd& frontEnd) {
    exports.push_back(at.document);
    places.push_back(at);
    if (whenStarted) whenStarted();
    return (onExport ? onExport : endsWith(run::RunOutcome::Finished, "Proceso finalizado"))(at, frontEnd);
}

run::RunOutcome ScriptedRuns::importRun(const app::RunPlaces& at, run::RunFrontEnd& frontEnd) {
    imports.push_back(at.document);
    places.push_back(at);
    if (whenStarted) whenStarted();
    return (onImport ? onImport : endsWith(run::RunOutcome::Finished, "Proceso finalizado"))(at, frontEnd);
}

// outcome and message are captured by value, so the script outlives the caller's arguments.
ScriptedRuns::Script endsWith(run::RunOutcome outcome, std::string message) {
    return [outcome, message](const app::RunPlaces&, run::RunFrontEnd& frontEnd) {
        if (!message.empty()) frontEnd.showMessage(message);
        return outcome;
    };
}

ScriptedRuns::Script failsWith(std::string text) {
    // The lambda has no return statement, so without the explicit return type it would return void
    // and not fit Script. Busy is switched on first, so the RunError escapes while the front end
    // is still busy.
    return [text](const app::RunPlaces&, run::RunFrontEnd& frontEnd) -> run::RunOutcome {
        frontEnd.setBusy(true);
        throw platform::RunError(text);
    };
}

}  // namespace apptest
