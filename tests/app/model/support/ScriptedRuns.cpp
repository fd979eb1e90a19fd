// The runs of ScriptedRuns.h.
#include "ScriptedRuns.h"

#include "stores/RunError.h"

namespace apptest {

stores::RunOutcome ScriptedRuns::exportRun(const app::RunPlaces& at, exportrun::FrontEnd& frontEnd) {
    exports.push_back(at.document);
    places.push_back(at);
    if (whenStarted) whenStarted();
    return (onExport ? onExport : endsWith(stores::RunOutcome::Finished, "Proceso finalizado"))(at, frontEnd);
}

stores::RunOutcome ScriptedRuns::importRun(const app::RunPlaces& at, stores::RunFrontEnd& frontEnd) {
    imports.push_back(at.document);
    places.push_back(at);
    if (whenStarted) whenStarted();
    return (onImport ? onImport : endsWith(stores::RunOutcome::Finished, "Proceso finalizado"))(at, frontEnd);
}

ScriptedRuns::Script endsWith(stores::RunOutcome outcome, std::string message) {
    return [outcome, message](const app::RunPlaces&, stores::RunFrontEnd& frontEnd) {
        if (!message.empty()) frontEnd.showMessage(message);
        return outcome;
    };
}

ScriptedRuns::Script failsWith(std::string text) {
    return [text](const app::RunPlaces&, stores::RunFrontEnd& frontEnd) -> stores::RunOutcome {
        frontEnd.setBusy(true);
        throw stores::RunError(text);
    };
}

}  // namespace apptest
