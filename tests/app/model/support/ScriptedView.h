// A window for the model's tests: it answers from a script and writes down every request of the
// model, in order, as one line of text each ("open /datos/a.xml", "message Proceso finalizado").
#pragma once

#include "app/model/MainWindowModel.h"
#include "app/model/MainWindowView.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

class ScriptedView : public app::MainWindowView {
public:
    std::deque<std::filesystem::path> files;   // the open dialog's answers; none left: cancelled
    std::deque<std::vector<std::size_t>> frames;  // items selected before Continuar; none left: given up
    std::deque<bool> answers;                   // askYesNo's; none left: the second button
    std::deque<std::filesystem::path> folders;  // the folder dialog's; none left: cancelled
    // What the user does in the folder dialog before answering (makes the folder, say).
    std::function<void(const std::filesystem::path& answer)> inFolderDialog;
    std::deque<std::filesystem::path> tables;   // the table dialog's; none left: cancelled
    std::deque<app::FinishedChoice> finishedChoices;  // the finished box's; none left: OK
    std::string embedProblem;                   // embedIn's answer; empty: embedded
    std::string helpProblem;                    // the help viewer's answer; empty: started
    std::vector<std::string> calls;
    std::vector<std::string> openTitles;  // the open dialog's title at each call
    // A close request goes back to the model, as a window's close does; `closed` tells whether
    // the model let the window close.
    app::MainWindowModel* model = nullptr;
    bool closed = false;

    std::optional<std::filesystem::path> openXmlFile(const std::string& title, const std::filesystem::path& current,
                                                     const std::filesystem::path& folder) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    app::FinishedChoice showFinished(const run::RunSummary& summary) override;
    bool askYesNo(const std::string& text, const std::string& yes, const std::string& no) override;
    std::optional<std::filesystem::path> chooseFolder(const std::string& title,
                                                      const std::filesystem::path& start) override;
    std::optional<std::filesystem::path> chooseTable(const std::string& title,
                                                     const std::filesystem::path& start) override;
    void askFrames(exportrun::FrameQuestion& question) override;
    void setBusy(bool busy) override;
    std::string embedIn(std::uint32_t handle) override;
    void centreOnScreen() override;
    void setRunButtonsEnabled(bool enabled) override;
    void closeWindow() override;
    void endProgram() override;
    std::string showHelpContents() override;
    std::string showHelpContext(int context) override;
    std::optional<std::size_t> chooseFromHistory(const std::string& intro,
                                                 const std::vector<std::string>& entries) override;
    bool confirm(const std::string& text, const std::string& yes, const std::string& no) override;

    std::deque<std::size_t> historyChoices;  // the history dialog's; none left: closed
    std::vector<std::string> historyShown;   // the intro, then the entries, of the last history dialog
};

}  // namespace apptest
