// The scripted window of ScriptedView.h.
#include "ScriptedView.h"

#include <cstdio>

namespace apptest {

namespace {

// Pops the front of a queue of scripted answers. An empty queue gives nullopt, which callers
// either turn into a default or pass on as a cancelled dialog.
template <class T>
std::optional<T> next(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

// "open CURRENT", and " in FOLDER" when the dialog starts in a folder of its own.
std::optional<std::filesystem::path> ScriptedView::openXmlFile(const std::string& title,
                                                               const std::filesystem::path& current,
                                                               const std::filesystem::path& folder) {
    openTitles.push_back(title);
    // A " in FOLDER" suffix appears only for a non-empty folder, so "open " with nothing after it
    // means the dialog was given no current file and no folder.
    calls.push_back("open " + current.string() + (folder.empty() ? "" : " in " + folder.string()));
    return next(files);
}

app::FinishedChoice ScriptedView::showFinished(const run::RunSummary& summary) {
    std::string line = "finished";
    // Each detail line is appended after " | ", and each warning after " | aviso: ". For example,
    // one detail "Carpeta de intercambio: X" records "finished | Carpeta de intercambio: X".
    for (const auto& detail : summary.detailLines()) line += " | " + detail;
    for (const auto& warning : summary.warningLines()) line += " | aviso: " + warning;
    calls.push_back(line);
    // With no choice scripted, the finished dialog answers Close.
    return next(finishedChoices).value_or(app::FinishedChoice::Close);
}

bool ScriptedView::askYesNo(const std::string& text, const std::string& yes, const std::string& no) {
    calls.push_back("ask " + text + " [" + yes + "/" + no + "]");
    // An unscripted question is answered with the "no" button.
    return next(answers).value_or(false);
}

std::optional<std::filesystem::path> ScriptedView::chooseFolder(const std::string& title,
                                                                const std::filesystem::path& start) {
    calls.push_back("folder " + title + " at " + start.string());
    auto answer = next(folders);
    // inFolderDialog runs only when a folder is answered, and before it is returned. This lets a
    // test create the folder while the dialog is open, as a user could.
    if (answer && inFolderDialog) inFolderDialog(*answer);
    return answer;
}

std::optional<std::filesystem::path> ScriptedView::chooseTable(const std::string& title,
                                                               const std::filesystem::path& start) {
    calls.push_back("table " + title + " at " + start.string());
    return next(tables);
}

void ScriptedView::showMessage(const std::string& text) {
    calls.push_back("message " + text);
}

void ScriptedView::showError(const std::string& text) {
    calls.push_back("error " + text);
}

void ScriptedView::askFrames(exportrun::FrameQuestion& question) {
    calls.push_back("frames " + question.documentFile().string());
    // With no frames scripted, the question is given up and returns without close().
    if (frames.empty()) return question.giveUp();
    // Marks each item of the front set as selected, consumes that set, then closes the question.
    for (const auto item : frames.front()) question.setSelected(item, true);
    frames.pop_front();
    question.close();
}

void ScriptedView::setBusy(bool busy) {
    calls.push_back(busy ? "busy" : "not busy");
}

std::string ScriptedView::embedIn(std::uint32_t handle) {
    char hex[16];
    // %X of a 32-bit value gives at most eight hex digits plus the terminator, so 16 bytes
    // suffice. For example, handle 255 records "embed FF".
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(handle));
    calls.push_back(std::string("embed ") + hex);
    return embedProblem;
}

void ScriptedView::centreOnScreen() {
    calls.push_back("centre");
}

void ScriptedView::setRunButtonsEnabled(bool enabled) {
    calls.push_back(enabled ? "buttons on" : "buttons off");
}

void ScriptedView::closeWindow() {
    calls.push_back("close");
    // The window counts as closed only when the model's FormClose agrees. The model can be null
    // when the view is used without one.
    if (model != nullptr && model->FormClose()) closed = true;
}

void ScriptedView::endProgram() {
    calls.push_back("end");
}

std::string ScriptedView::showHelpContents() {
    calls.push_back("help contents");
    return helpProblem;
}

std::string ScriptedView::showHelpContext(int context) {
    calls.push_back("help context " + std::to_string(context));
    return helpProblem;
}

std::optional<std::size_t> ScriptedView::chooseFromHistory(const std::string& intro,
                                                           const std::vector<std::string>& entries) {
    calls.push_back("history " + std::to_string(entries.size()));
    // historyShown is replaced on each call and holds the intro followed by every entry.
    historyShown = {intro};
    historyShown.insert(historyShown.end(), entries.begin(), entries.end());
    return next(historyChoices);
}

bool ScriptedView::confirm(const std::string& text, const std::string& yes, const std::string& no) {
    calls.push_back("confirm " + text + " [" + yes + "/" + no + "]");
    // confirm shares the answers queue with askYesNo, so scripted answers are taken in the order
    // the questions of either kind arrive.
    return next(answers).value_or(false);
}

}  // namespace apptest
