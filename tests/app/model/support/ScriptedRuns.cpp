// The runs of ScriptedRuns.h.
#include "ScriptedRuns.h"

#include "stores/RunError.h"

namespace apptest {

stores::RunOutcome ScriptedRuns::exportRun(const std::filesystem::path& document, exportrun::FrontEnd& frontEnd) {
    exports.push_back(document);
    if (whenStarted) whenStarted();
    return (onExport ? onExport : endsWith(stores::RunOutcome::Finished, "Proceso finalizado"))(document, frontEnd);
}

stores::RunOutcome ScriptedRuns::importRun(const std::filesystem::path& document, stores::RunFrontEnd& frontEnd) {
    imports.push_back(document);
    if (whenStarted) whenStarted();
    return (onImport ? onImport : endsWith(stores::RunOutcome::Finished, "Proceso finalizado"))(document, frontEnd);
}

ScriptedRuns::Script endsWith(stores::RunOutcome outcome, std::string message) {
    return [outcome, message](const std::filesystem::path&, stores::RunFrontEnd& frontEnd) {
        if (!message.empty()) frontEnd.showMessage(message);
        return outcome;
    };
}

ScriptedRuns::Script failsWith(std::string text) {
    return [text](const std::filesystem::path&, stores::RunFrontEnd& frontEnd) -> stores::RunOutcome {
        frontEnd.setBusy(true);
        throw stores::RunError(text);
    };
}

}  // namespace apptest
