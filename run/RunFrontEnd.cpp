// The default ending of a finished run, and the messages both runs give alike.
#include "run/RunFrontEnd.h"

#include "exchange/ExchangeFolder.h"
#include "platform/System.h"

#include <system_error>

namespace run {

std::string noDocumentMessage(const std::filesystem::path& document) {
    std::string text(messages::kNoExisteArchivo);
    if (!document.empty()) text += "\n" + platform::pathText(document);
    return text;
}

std::optional<std::filesystem::path> usableExchangeFolder(std::filesystem::path dir, RunFrontEnd& frontEnd,
                                                          const std::string& ending) {
    for (;;) {
        const std::string problem = exchange::exchangeFolderProblem(dir);
        if (problem.empty()) return dir;
        auto chosen = frontEnd.chooseExchangeFolder(problem + ".");
        // The question asks the user to create the folder: the one chosen may well be the
        // missing folder itself, made in the folder dialog, so it is looked at again.
        if (chosen && exchange::exchangeFolderProblem(*chosen).empty()) return chosen;
        if (!chosen || *chosen == dir) {
            frontEnd.showMessage(problem + ending);
            return std::nullopt;
        }
        dir = std::move(*chosen);
    }
}

std::optional<std::filesystem::path> RunFrontEnd::chooseExchangeFolder(const std::string&) {
    return std::nullopt;
}

std::string finishedMessage(const RunSummary& summary, bool withDetails, std::string_view bullet) {
    std::string text(messages::kProcesoFinalizado);
    if (withDetails) {
        const auto details = summary.detailLines();
        if (!details.empty()) text += "\n";
        for (const auto& line : details) text += "\n" + line;
    }
    const auto changes = summary.changeLines(kShortChangeExamples, std::string(bullet));
    if (!changes.empty()) text += "\n";
    for (const auto& line : changes) text += "\n" + line;
    const auto warnings = summary.warningLines();
    if (!warnings.empty()) text += "\n\nAvisos:";
    for (const auto& line : warnings) text += "\n" + std::string(bullet) + line;
    return text;
}

void RunFrontEnd::showFinished(const RunSummary& summary) {
    showMessage(finishedMessage(summary, false));
}

}  // namespace run
