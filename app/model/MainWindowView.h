// What the main window model asks of a window: its dialogs, its buttons, the cursor, embedding in
// the host's window, help and its own close. A window toolkit implements it without decisions of
// its own; texts are UTF-8.
#pragma once

#include "export/ExportRun.h"
#include "run/RunSummary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the user chose in the box that ends a finished run.
enum class FinishedChoice {
    Close,          // the box's OK, or its close box
    OpenTimetable,  // open the printable timetable page the import wrote
    OpenFolder,     // open the folder that holds the result
};

class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // The open dialog OpenDialogXML ("*.xml") titled `title` (which run it is for), at `current`
    // (ArchivoXML), or in `folder` when `current` is empty; with both empty, in the user's
    // documents folder. A typed name that does not exist is returned too; nothing when it was
    // cancelled.
    virtual std::optional<std::filesystem::path> openXmlFile(const std::string& title,
                                                             const std::filesystem::path& current,
                                                             const std::filesystem::path& folder) = 0;
    // A modal message box titled with the application title.
    virtual void showMessage(const std::string& text) = 0;
    // The standard error box, with the error's own text.
    virtual void showError(const std::string& text) = 0;
    // "Proceso finalizado" with what the run did under it, and its warnings, if any, set apart.
    // It offers to open the timetable page when the summary names one (summary.timetableFile),
    // and the result's folder when it names a result; the user's choice comes back.
    virtual FinishedChoice showFinished(const run::RunSummary& summary) = 0;
    // A question with two answers; true for the first (`yes`), false for the other or a close.
    virtual bool askYesNo(const std::string& text, const std::string& yes, const std::string& no) = 0;
    // A folder dialog titled `title`, starting at `start`; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseFolder(const std::string& title,
                                                              const std::filesystem::path& start) = 0;
    // An open dialog for a dBase table ("*.dbf"), starting at `start`; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseTable(const std::string& title,
                                                             const std::filesystem::path& start) = 0;
    // The time-frame dialog over `question`, shown once: it draws the question and forwards the
    // user's clicks, selection and closing to it.
    virtual void askFrames(exportrun::FrameQuestion& question) = 0;
    // The hourglass cursor on (true) or back to the default; calls alternate.
    virtual void setBusy(bool busy) = 0;

    // Before the window is first shown: makes it a frameless child of the host window `handle`
    // at 0,0. Empty when done, otherwise what to tell the user (then nothing changed). When the
    // host window later goes away with ours, the window tells MainWindowModel::hostWindowDestroyed.
    virtual std::string embedIn(std::uint32_t handle) = 0;
    // Before the window is first shown, stand-alone only.
    virtual void centreOnScreen() = 0;

    virtual void setRunButtonsEnabled(bool enabled) = 0;
    // Closes the window the way its close box does: the request comes back to
    // MainWindowModel::FormClose, which may refuse it.
    virtual void closeWindow() = 0;
    // The window has closed for good, or went with its host: end the program.
    virtual void endProgram() = 0;

    // Start the help viewer on VELTRANA.chm at its contents or at a context number, or bring the
    // one already open to the front. Each returns an empty text when done, otherwise what to tell
    // the user.
    virtual std::string showHelpContents() = 0;
    virtual std::string showHelpContext(int context) = 0;

    // The history dialog: `intro` above the list of `entries` (one line each); the entry the
    // user chose to restore, nothing when the dialog was closed.
    virtual std::optional<std::size_t> chooseFromHistory(const std::string& intro,
                                                         const std::vector<std::string>& entries) = 0;
    // A question with two answers whose default is the second (`no`): what Enter or a close
    // answers is the harmless one. True for `yes`.
    virtual bool confirm(const std::string& text, const std::string& yes, const std::string& no) = 0;
};

}  // namespace app
