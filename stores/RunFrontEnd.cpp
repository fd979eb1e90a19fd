// The default ending of a finished run.
#include "stores/RunFrontEnd.h"

namespace stores {

// Starts with the fixed finished line; only when withDetails is set and there are details, a blank
// line and one line per detail follow; any warnings come last, after a blank line, under "Avisos:"
// as "- " lines.
std::string finishedMessage(const RunSummary& summary, bool withDetails) {
    std::string text(messages::kProcesoFinalizado);
    if (withDetails) {
        const auto details = summary.detailLines();
        if (!details.empty()) text += "\n";
        for (const auto& line : details) text += "\n" + line;
    }
    const auto warnings = summary.warningLines();
    if (!warnings.empty()) text += "\n\nAvisos:";
    for (const auto& line : warnings) text += "\n- " + line;
    return text;
}

void RunFrontEnd::showFinished(const RunSummary& summary) {
    // Here details are left out; warnings still show.
    showMessage(finishedMessage(summary, false));
}

}  // namespace stores
