// The prompts of the main window with the dialogs Windows itself provides.
#include "app/win32/DialogPrompts.h"

#include "app/model/WindowTexts.h"
#include "app/win32/WinControls.h"
#include "run/RunFrontEnd.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <vector>

namespace app::win32 {
namespace {

const std::wstring kTitle = wide(kApplicationTitle);

std::optional<std::filesystem::path> openDialog(HWND owner, const std::wstring& title, const wchar_t* filter,
                                                const wchar_t* defaultExtension, const std::filesystem::path& file,
                                                const std::filesystem::path& folder, DWORD flags) {
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring start = file.wstring();
    if (start.size() < name.size()) start.copy(name.data(), start.size());
    const std::wstring initialFolder = folder.wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING | flags;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    return std::filesystem::path(name.data());
}

int CALLBACK folderDialogStarted(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        const auto* start = reinterpret_cast<const std::pair<std::wstring, std::wstring>*>(data);
        SetWindowTextW(dialog, start->first.c_str());
        if (!start->second.empty())
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->second.c_str()));
    }
    return 0;
}

}  // namespace

// No OFN_FILEMUSTEXIST: a typed name that does not exist comes back, and the run then says so.
std::optional<std::filesystem::path> openXmlFile(HWND owner, const std::filesystem::path& current,
                                                 const std::filesystem::path& folder) {
    return openDialog(owner, L"Archivo XML", L"*.xml\0*.xml\0", L"xml", current,
                      current.empty() ? folder : current.parent_path(), 0);
}

void message(HWND owner, const std::string& text) {
    MessageBoxW(owner, wide(text).c_str(), kTitle.c_str(), MB_OK);
}

void error(HWND owner, const std::string& text) {
    MessageBoxW(owner, wide(text).c_str(), kTitle.c_str(), MB_OK | MB_ICONERROR);
}

std::string finishedText(const run::RunSummary& summary) {
    std::string text(run::messages::kProcesoFinalizado);
    const auto details = summary.detailLines();
    if (!details.empty()) text += "\n";
    for (const auto& line : details) text += "\n" + line;
    const auto warnings = summary.warningLines();
    if (!warnings.empty()) text += "\n\nAvisos:";
    for (const auto& line : warnings) text += "\n• " + line;
    return text;
}

// "Proceso finalizado" first, what the run did under it, the warnings after that with the warning
// icon, never behind a button. A message box's text can be copied with Ctrl+C. With something to
// open, a task dialog carries the offers as buttons beside OK.
FinishedChoice finished(HWND owner, const run::RunSummary& summary) {
    const bool warned = !summary.warningLines().empty();
    if (summary.timetableFile.empty() && summary.resultFile.empty()) {
        MessageBoxW(owner, wide(finishedText(summary)).c_str(), kTitle.c_str(),
                    MB_OK | (warned ? MB_ICONWARNING : MB_ICONINFORMATION));
        return FinishedChoice::Close;
    }
    const std::wstring content = wide(finishedText(summary));
    std::vector<TASKDIALOG_BUTTON> buttons;
    if (!summary.timetableFile.empty()) buttons.push_back({kFinishedTimetable, L"Ver el horario"});
    buttons.push_back({kFinishedFolder, L"Abrir la carpeta"});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kTitle.c_str();
    config.hMainIcon = LoadIconW(nullptr, warned ? IDI_WARNING : IDI_INFORMATION);
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = IDOK;
    int pressed = 0;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        MessageBoxW(owner, content.c_str(), kTitle.c_str(), MB_OK | (warned ? MB_ICONWARNING : MB_ICONINFORMATION));
        return FinishedChoice::Close;
    }
    if (pressed == kFinishedTimetable) return FinishedChoice::OpenTimetable;
    if (pressed == kFinishedFolder) return FinishedChoice::OpenFolder;
    return FinishedChoice::Close;
}

// A task dialog is the Windows message box whose buttons can carry any text.
bool question(HWND owner, const std::string& text, const std::string& yes, const std::string& no) {
    const std::wstring content = wide(text), yesText = wide(yes), noText = wide(no);
    const TASKDIALOG_BUTTON buttons[] = {{kQuestionYes, yesText.c_str()}, {kQuestionNo, noText.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
    config.pszWindowTitle = kTitle.c_str();
    config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
    config.pszContent = content.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = kQuestionYes;
    int pressed = 0;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return false;
    return pressed == kQuestionYes;
}

std::optional<std::filesystem::path> chooseFolder(HWND owner, const std::string& title,
                                                  const std::filesystem::path& start) {
    const std::pair<std::wstring, std::wstring> startWith{wide(title), start.wstring()};
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = startWith.first.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = folderDialogStarted;
    browse.lParam = reinterpret_cast<LPARAM>(&startWith);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (chosen == nullptr) return std::nullopt;
    std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
    const bool named = SHGetPathFromIDListW(chosen, path.data());
    CoTaskMemFree(chosen);
    if (!named) return std::nullopt;
    return std::filesystem::path(path.data());
}

std::optional<std::filesystem::path> chooseTable(HWND owner, const std::string& title,
                                                 const std::filesystem::path& start) {
    return openDialog(owner, wide(title), L"Tablas dBase (*.dbf)\0*.dbf\0", L"dbf", start, start.parent_path(),
                      OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
}

}  // namespace app::win32
