// The main window's modal prompts with the Windows dialogs: OpenDialogXML, the message and error
// boxes titled with the application title, the finished run's box, the question with two named
// buttons, the folder dialog and the table dialog.
#pragma once

#include "app/model/MainWindowView.h"
#include "run/RunSummary.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app::win32 {

// The buttons of the question, for whoever drives it.
inline constexpr int kQuestionYes = 100;
inline constexpr int kQuestionNo = 101;
// The finished box's offers, beside its OK.
inline constexpr int kFinishedTimetable = 102;
inline constexpr int kFinishedFolder = 103;
// The history dialog's buttons, and its first entry's radio button (the others follow).
inline constexpr int kHistoryRestore = 104;
inline constexpr int kHistoryClose = 105;
inline constexpr int kHistoryFirstEntry = 1000;

// Without `current` and `folder`, the dialog starts in the user's Documents folder (Windows would
// otherwise start in the program's own folder, where no school keeps its documents).
std::optional<std::filesystem::path> openXmlFile(HWND owner, const std::string& title,
                                                 const std::filesystem::path& current,
                                                 const std::filesystem::path& folder);
// The user's Documents folder; empty when the system names none.
std::filesystem::path documentsFolder();
void message(HWND owner, const std::string& text);
void error(HWND owner, const std::string& text);
// With the offers of MainWindowView::showFinished as buttons of the box; the user's choice.
FinishedChoice finished(HWND owner, const run::RunSummary& summary);
bool question(HWND owner, const std::string& text, const std::string& yes, const std::string& no);
// The same question with `no` as its default answer (Enter and Escape give false).
bool confirm(HWND owner, const std::string& text, const std::string& yes, const std::string& no);
// The history: `intro` above one choice per entry; the entry chosen to restore, nothing when the
// dialog was closed or nothing was chosen.
std::optional<std::size_t> history(HWND owner, const std::string& intro, const std::vector<std::string>& entries);
std::optional<std::filesystem::path> chooseFolder(HWND owner, const std::string& title,
                                                  const std::filesystem::path& start);
std::optional<std::filesystem::path> chooseTable(HWND owner, const std::string& title,
                                                 const std::filesystem::path& start);

// The finished box's text: "Proceso finalizado", what the run did, and its warnings set apart.
std::string finishedText(const run::RunSummary& summary);

}  // namespace app::win32
