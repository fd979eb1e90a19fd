// The test doubles of Scripted.h.
#include "support/Scripted.h"

#include <QWidget>

namespace apptest {

// Records the current file text at every call, even with no answer left; an empty queue and a null
// QString entry both read as cancelled, so a test can script a cancel ahead of later answers.
std::optional<QString> ScriptedPrompts::openXmlFile(QWidget*, const QString&, const QString& current,
                                                    const QString&) {
    dialogsOpened << current;
    if (files.empty()) return std::nullopt;
    const QString answer = files.front();
    files.pop_front();
    if (answer.isNull()) return std::nullopt;
    return answer;
}

void ScriptedPrompts::message(QWidget*, const QString& text) {
    messages << text;
    if (onMessage) onMessage(text);
}

void ScriptedPrompts::error(QWidget*, const QString& text) {
    errors << text;
}

// Passes "Proceso finalizado" through message, so `messages` and `onMessage` also see finished
// runs; with no choice left it answers Close.
app::FinishedChoice ScriptedPrompts::finished(QWidget* parent, const run::RunSummary& summary) {
    summaries.push_back(summary);
    message(parent, "Proceso finalizado");
    if (finishedChoices.empty()) return app::FinishedChoice::Close;
    const auto choice = finishedChoices.front();
    finishedChoices.pop_front();
    return choice;
}

// question and confirm take from the same `answers` queue, so the scripted answers are used in the
// order the window asks either one.
bool ScriptedPrompts::question(QWidget*, const QString& text, const QString&, const QString&) {
    messages << text;
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

// Keeps the entries shown even when no choice is scripted; the nullopt then reads as the dialog
// closed.
std::optional<std::size_t> ScriptedPrompts::history(QWidget*, const QString&, const QStringList& entries) {
    historyShown = entries;
    if (historyChoices.empty()) return std::nullopt;
    const std::size_t choice = historyChoices.front();
    historyChoices.pop_front();
    return choice;
}

bool ScriptedPrompts::confirm(QWidget*, const QString& text, const QString& yes, const QString& no) {
    confirmations << text + " [" + yes + "/" + no + "]";
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {

// Unlike openXmlFile, a null QString queued here is returned as an answer, not as a cancel.
std::optional<QString> next(std::deque<QString>& answers) {
    if (answers.empty()) return std::nullopt;
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

std::optional<QString> ScriptedPrompts::folder(QWidget*, const QString&, const QString&) {
    return next(folders);
}

std::optional<QString> ScriptedPrompts::table(QWidget*, const QString&, const QString&) {
    return next(tables);
}

// Each call uses up one entry of `frames`: it selects those item indexes and then closes the
// question; with no entry left it gives up instead.
void ScriptedPrompts::askFrames(QWidget*, exportrun::FrameQuestion& question) {
    framesAsked.push_back(question.documentFile());
    if (frames.empty()) return question.giveUp();
    for (const auto item : frames.front()) question.setSelected(item, true);
    frames.pop_front();
    question.close();
}

QString RecordingHelp::showContents() {
    calls << "contents";
    return problem;
}

QString RecordingHelp::showContext(int context) {
    calls << QString("context %1").arg(context);
    return problem;
}

// A non-empty problem fails before the window is touched; otherwise the handle and `gone` are
// kept, so a test can call hostGone to act as the host going away.
QString FakeHost::embed(QWidget& window, std::uint32_t handle, std::function<void()> gone) {
    if (!problem.isEmpty()) return problem;
    embedded = handle;
    hostGone = std::move(gone);
    app::makeFrameless(window);
    return {};
}

// `folder` is declared before `iniFile`, so it is built first and iniFile can be placed inside it.
FormKit::FormKit() : folder(makeTempFolder()), iniFile(folder / "Horavia.ini") {
    setup.iniFile = iniFile;
    setup.bundledReferenceTable = folder / "NIVELEX.DBF";
    setup.horaviaExchangeFolder = folder / "KTEMP";
    setup.settingsFile = folder / "ajustes" / "DuzezErozaraDiruzidu.ini";
    setup.keptResults = folder / "datos";
}

// Deletes the whole temporary folder, passing an error_code so that a failure cannot throw from
// the destructor.
FormKit::~FormKit() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

app::FormServices FormKit::services() {
    // The end-program callback only counts calls in programEnds, so a test can check that the form
    // asked to end without the test process ending.
    return {prompts, runs, help, &host, setup, [this] { ++programEnds; }};
}

}  // namespace apptest
