// The default ending of a finished run, and the messages both runs give alike.
#include "run/RunFrontEnd.h"

#include "exchange/ExchangeFolder.h"
#include "platform/System.h"

#include <system_error>

namespace run {

std::string noDocumentMessage(const std::filesystem::path& document) {
    std::string text(messages::kNoExisteArchivo);
    // An empty path adds no line, leaving the bare message.
    if (!document.empty()) text += "\n" + platform::pathText(document);
    return text;
}

// Loops until a folder has no problem or the user gives up: each pass asks the front end about the
// current problem, and a different chosen folder that still has one becomes the next dir, so its
// own problem is asked about.
std::optional<std::filesystem::path> usableExchangeFolder(std::filesystem::path dir, RunFrontEnd& frontEnd,
                                                          const std::string& ending) {
    for (;;) {
        const std::string problem = exchange::exchangeFolderProblem(dir);
        if (problem.empty()) return dir;
        auto chosen = frontEnd.chooseExchangeFolder(problem + ".");
        // The question asks the user to create the folder: the one chosen may well be the
        // missing folder itself, made in the folder dialog, so it is looked at again.
        if (chosen && exchange::exchangeFolderProblem(*chosen).empty()) return chosen;
        // No choice, or the same failing folder chosen again, ends the loop: the last problem with
        // `ending` is shown and nothing is returned; without the equality check the same folder
        // would be asked about forever.
        if (!chosen || *chosen == dir) {
            frontEnd.showMessage(problem + ending);
            return std::nullopt;
        }
        dir = std::move(*chosen);
    }
}

// Offering no choice, the default makes usableExchangeFolder show the problem and stop at once.
std::optional<std::filesystem::path> RunFrontEnd::chooseExchangeFolder(const std::string&) {
    return std::nullopt;
}

// Sections are set apart by a blank line: details only with withDetails, then the change report
// with kShortChangeExamples names per sort, then the warnings under "Avisos:", each after
// `bullet`.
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

namespace {

bool isImport(const Doubts& doubts) { return doubts.run == "importar"; }

// "sustituir el resultado anterior, /datos/Zuzezi…xml," or "escribir el resultado /datos/…xml".
std::string whatIsReplaced(const Doubts& doubts) {
    std::error_code error;
    const std::string path = platform::pathText(doubts.replaced);
    // symlink_status counts a link as existing even when its target is gone; an existing path
    // gives "sustituir …," with a trailing comma, any other "escribir …" without one.
    if (std::filesystem::exists(std::filesystem::symlink_status(doubts.replaced, error)))
        return "sustituir " + std::string(isImport(doubts) ? "el resultado anterior, " : "") + path + ",";
    return "escribir " + std::string(isImport(doubts) ? "el resultado " : "") + path;
}

}  // namespace

std::string doubtLines(const Doubts& doubts) {
    std::string text;
    for (const auto& reason : doubts.reasons) {
        std::string line = reason.text;
        // Each reason is closed with a period unless it has one; an empty reason stays empty,
        // giving a bare "- ".
        if (!line.empty() && line.back() != '.') line += '.';
        text += (text.empty() ? "- " : "\n- ") + line;
    }
    return text;
}

std::string stoppedByDoubtsMessage(const Doubts& doubts) {
    return std::string(isImport(doubts) ? "Importación detenida" : "Proceso detenido") + " antes de " +
           whatIsReplaced(doubts) + " porque:\n" + doubtLines(doubts) + "\nNo se ha modificado nada.";
}

std::string doubtsQuestion(const Doubts& doubts) {
    std::string what = whatIsReplaced(doubts);
    // Adds the comma the "escribir" form lacks, so both read "Antes de …, revise esto";
    // whatIsReplaced never returns empty text, so back() is valid.
    if (what.back() != ',') what += ',';
    return "Antes de " + what + " revise esto:\n\n" + doubtLines(doubts) + "\n\n¿Quiere " +
           (isImport(doubts) ? "importar" : "continuar") + " de todos modos?";
}

// Shows why the run stopped and answers false, so nothing is replaced.
bool RunFrontEnd::goOnDespite(const Doubts& doubts) {
    showMessage(stoppedByDoubtsMessage(doubts));
    return false;
}

// The default ending leaves out the details: only the message, the change report and the warnings.
void RunFrontEnd::showFinished(const RunSummary& summary) {
    showMessage(finishedMessage(summary, false));
}

}  // namespace run
