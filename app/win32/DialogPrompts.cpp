// The prompts of the main window with the dialogs Windows itself provides.
#include "app/win32/DialogPrompts.h"

#include "app/model/WindowTexts.h"
#include "app/win32/WinControls.h"
#include "run/RunFrontEnd.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace app::win32 {
namespace {

// The caption of every box below, converted to wide text once.
const std::wstring kTitle = wide(kApplicationTitle);
// Room a push button leaves around its text, and a caption bar around its title (icon, buttons).
constexpr int kButtonTextMargin = 16;
constexpr int kCaptionExtras = 120;

// `name` is the dialog's in/out buffer of 32768 units. It is zero-filled, so a copied start name
// is already terminated, and a start name too long to fit is left out. OFN_NOCHANGEDIR keeps the
// process's current folder as it was.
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
    // An empty folder passes null, so the dialog chooses where to start.
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING | flags;
    // Both a cancel and a dialog error return zero, and both give nothing.
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    return std::filesystem::path(name.data());
}

// Measures `text` in pixels with `font` selected into the window's device context. The previous
// font is restored before the context is released.
int textWidth(HWND window, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

HFONT fontOf(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

std::wstring textOf(HWND window) {
    // The buffer has room for the terminator and is then cut to the count GetWindowTextW actually
    // copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// `control`'s place in its parent's client area.
RECT placeOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // Converting two points maps both corners of the rectangle from screen coordinates to the
    // parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// EnumChildWindows visits descendants at every depth. Class names are compared ignoring case and
// cut to 31 units. The lambda captures nothing, so it converts to the plain callback and reaches
// `search` through the LPARAM.
std::vector<HWND> childrenOfClass(HWND window, const wchar_t* windowClass) {
    struct Search { const wchar_t* windowClass; std::vector<HWND> found; } search{windowClass, {}};
    EnumChildWindows(window, [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        // The dialog itself may not show yet: the control's own style says whether it will.
        if (lstrcmpiW(name, s->windowClass) == 0 && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0)
            s->found.push_back(child);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The task dialog sizes its buttons for Windows' own short words; under Wine "Elegir carpeta…"
// ran over its button's edges. Each button gets the width its text needs, growing to the left so
// that the row keeps its right edge.
void fitButtons(HWND dialog) {
    std::vector<HWND> buttons = childrenOfClass(dialog, L"Button");
    // Buttons are sorted from right to left, so each one moves left by as much as the buttons to
    // its right have grown.
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) { return placeOf(a).left > placeOf(b).left; });
    int shift = 0;
    for (HWND button : buttons) {
        const RECT place = placeOf(button);
        const int width = place.right - place.left;
        const int needed = textWidth(button, fontOf(button), textOf(button)) + kButtonTextMargin;
        const int newWidth = std::max(width, needed);
        // Example: the right button is 80 wide but needs 100, so it moves 20 left and becomes 100
        // wide, keeping its right edge, and shift becomes 20. A button left of it that needs only
        // 80 keeps its width and moves 20 left.
        SetWindowPos(button, nullptr, place.left - shift - (newWidth - width), place.top, newWidth,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        shift += newWidth - width;
    }
}

HRESULT CALLBACK questionEvent(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    // TDN_CREATED arrives once the dialog's controls exist. Only this notification is handled, and
    // S_OK is returned for every one.
    if (notification == TDN_CREATED) fitButtons(dialog);
    return S_OK;
}

// The folder browser is laid out for its own short caption; "Carpeta de intercambio de Horavia"
// was cut in the middle above the tree. The dialog grows until the caption and that line fit.
void fitFolderDialogTitle(HWND dialog, const std::wstring& title) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // The caption font comes from the system's non-client metrics and is deleted as soon as it has
    // been measured. Example: a 300-pixel title plus 120 in a 380-pixel frame gives a grow of 40.
    HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    int grow = textWidth(dialog, captionFont, title) + kCaptionExtras - (frame.right - frame.left);
    DeleteObject(captionFont);
    HWND label = nullptr;
    // The label is the visible Static control whose text equals the title, which
    // SHBrowseForFolderW shows above the tree. When there are several, the last one found wins.
    for (HWND control : childrenOfClass(dialog, L"Static"))
        if (textOf(control) == title) label = control;
    int labelNeeds = 0;
    if (label != nullptr) {
        const RECT place = placeOf(label);
        labelNeeds = textWidth(label, fontOf(label), title) + 4;
        // The dialog grows by whichever is larger: what the caption lacks or what the label lacks.
        // Four pixels beyond the measured text are added for the label.
        grow = std::max(grow, labelNeeds - static_cast<int>(place.right - place.left));
    }
    // The dialog only ever widens. SWP_NOMOVE keeps its top-left corner, so it grows to the right.
    if (grow > 0)
        SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + grow, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (label != nullptr) {  // where the dialog does not stretch the line with itself
        const RECT place = placeOf(label);
        if (place.right - place.left < labelNeeds)
            SetWindowPos(label, nullptr, 0, 0, labelNeeds, place.bottom - place.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int CALLBACK folderDialogStarted(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        // `data` is the pair chooseFolder passes: the title first, the start folder second. It
        // lives on chooseFolder's stack, which holds for as long as SHBrowseForFolderW runs.
        const auto* start = reinterpret_cast<const std::pair<std::wstring, std::wstring>*>(data);
        fitFolderDialogTitle(dialog, start->first);
        SetWindowTextW(dialog, start->first.c_str());
        // TRUE tells BFFM_SETSELECTIONW that the LPARAM is a path string rather than an ID list.
        // An empty start leaves the dialog's own selection.
        if (!start->second.empty())
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->second.c_str()));
    }
    return 0;
}

}  // namespace

// No OFN_FILEMUSTEXIST: a typed name that does not exist comes back, and the run then says so.
std::optional<std::filesystem::path> openXmlFile(HWND owner, const std::string& title,
                                                 const std::filesystem::path& current,
                                                 const std::filesystem::path& folder) {
    // With a current document, the dialog opens in that document's folder with its name filled in.
    // Otherwise it starts in `folder`.
    std::filesystem::path start = current.empty() ? folder : current.parent_path();
    // documentsFolder itself may come back empty, and then openDialog lets the dialog pick its own
    // start.
    if (start.empty()) start = documentsFolder();
    // The filter is one description and pattern pair ended by a double NUL. "xml" is added to a
    // typed name that has no extension.
    return openDialog(owner, wide(title), L"*.xml\0*.xml\0", L"xml", current, start, 0);
}

std::filesystem::path documentsFolder() {
    PWSTR path = nullptr;
    std::filesystem::path folder;
    // On failure the folder stays empty. CoTaskMemFree runs in both cases.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

void message(HWND owner, const std::string& text) {
    MessageBoxW(owner, wide(text).c_str(), kTitle.c_str(), MB_OK);
}

void error(HWND owner, const std::string& text) {
    MessageBoxW(owner, wide(text).c_str(), kTitle.c_str(), MB_OK | MB_ICONERROR);
}

// "Proceso finalizado" first, what the run did under it, the warnings after that with the warning
// icon, never behind a button. A message box's text can be copied with Ctrl+C. With something to
// open, a task dialog carries the offers as buttons beside OK.
FinishedChoice finished(HWND owner, const run::RunSummary& summary) {
    // Warnings choose the warning icon over the information icon in both kinds of box.
    const bool warned = !summary.warningLines().empty();
    if (summary.timetableFile.empty() && summary.resultFile.empty()) {
        MessageBoxW(owner, wide(run::finishedMessage(summary, true, "• ")).c_str(), kTitle.c_str(),
                    MB_OK | (warned ? MB_ICONWARNING : MB_ICONINFORMATION));
        return FinishedChoice::Close;
    }
    const std::wstring content = wide(run::finishedMessage(summary, true, "• "));
    std::vector<TASKDIALOG_BUTTON> buttons;
    // "Ver el horario" appears only when a timetable page is named. "Abrir la carpeta" appears
    // whenever this branch is reached, which means a timetable or a result is named.
    if (!summary.timetableFile.empty()) buttons.push_back({kFinishedTimetable, L"Ver el horario"});
    buttons.push_back({kFinishedFolder, L"Abrir la carpeta"});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    // TDF_ALLOW_DIALOG_CANCELLATION lets Escape and the close box end the dialog without a custom
    // button, which falls through to Close. TDF_USE_HICON_MAIN is needed because hMainIcon is an
    // icon handle.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kTitle.c_str();
    config.hMainIcon = LoadIconW(nullptr, warned ? IDI_WARNING : IDI_INFORMATION);
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = IDOK;
    int pressed = 0;
    // If the task dialog cannot be created, the same text appears in a message box without the
    // offers.
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        MessageBoxW(owner, content.c_str(), kTitle.c_str(), MB_OK | (warned ? MB_ICONWARNING : MB_ICONINFORMATION));
        return FinishedChoice::Close;
    }
    if (pressed == kFinishedTimetable) return FinishedChoice::OpenTimetable;
    if (pressed == kFinishedFolder) return FinishedChoice::OpenFolder;
    return FinishedChoice::Close;
}

namespace {

// Returns the id of the button pressed. Escape or a close gives an id that is neither button's, so
// question and confirm both return false, and a failed dialog counts as the second answer.
int askTwo(HWND owner, const std::string& text, const std::string& yes, const std::string& no, int byDefault,
           PCWSTR icon) {
    const std::wstring content = wide(text), yesText = wide(yes), noText = wide(no);
    const TASKDIALOG_BUTTON buttons[] = {{kQuestionYes, yesText.c_str()}, {kQuestionNo, noText.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
    config.pszWindowTitle = kTitle.c_str();
    config.hMainIcon = LoadIconW(nullptr, icon);
    config.pszContent = content.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = byDefault;
    // questionEvent widens the buttons to fit their texts once the dialog exists.
    config.pfCallback = questionEvent;
    int pressed = 0;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return kQuestionNo;
    return pressed;
}

}  // namespace

// A task dialog is the Windows message box whose buttons can carry any text.
bool question(HWND owner, const std::string& text, const std::string& yes, const std::string& no) {
    // The first answer is the default and the icon is the question mark.
    return askTwo(owner, text, yes, no, kQuestionYes, IDI_QUESTION) == kQuestionYes;
}

bool confirm(HWND owner, const std::string& text, const std::string& yes, const std::string& no) {
    // The second answer is the default and the icon is a warning, so Enter picks the harmless
    // answer.
    return askTwo(owner, text, yes, no, kQuestionNo, IDI_WARNING) == kQuestionYes;
}

// The entries are the task dialog's radio buttons: none is chosen at first, and Restaurar…
// without a choice restores nothing.
std::optional<std::size_t> history(HWND owner, const std::string& intro, const std::vector<std::string>& entries) {
    const std::wstring content = wide(intro), title = wide(std::string(kApplicationTitle) + " - Historial");
    std::vector<std::wstring> texts;
    // The wide texts are kept in `texts` for the whole dialog, because each TASKDIALOG_BUTTON
    // holds only a pointer into them.
    for (const auto& entry : entries) texts.push_back(wide(entry));
    std::vector<TASKDIALOG_BUTTON> radios;
    for (std::size_t i = 0; i < texts.size(); ++i)
        radios.push_back({kHistoryFirstEntry + static_cast<int>(i), texts[i].c_str()});
    const TASKDIALOG_BUTTON buttons[] = {{kHistoryRestore, L"Restaurar…"}, {kHistoryClose, L"Cerrar"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_NO_DEFAULT_RADIO_BUTTON | TDF_SIZE_TO_CONTENT;
    config.pszWindowTitle = title.c_str();
    config.pszContent = content.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = kHistoryClose;
    config.cRadioButtons = static_cast<UINT>(radios.size());
    config.pRadioButtons = radios.data();
    int pressed = 0, radio = 0;
    // Anything but Restaurar…, including Cerrar, Escape or a failed dialog, gives nothing.
    if (FAILED(TaskDialogIndirect(&config, &pressed, &radio, nullptr)) || pressed != kHistoryRestore)
        return std::nullopt;
    // The range check accepts only ids that belong to an entry before turning one back into an
    // index.
    if (radio < kHistoryFirstEntry || radio >= kHistoryFirstEntry + static_cast<int>(radios.size()))
        return std::nullopt;
    return static_cast<std::size_t>(radio - kHistoryFirstEntry);
}

std::optional<std::filesystem::path> chooseFolder(HWND owner, const std::string& title,
                                                  const std::filesystem::path& start) {
    // The pair outlives the dialog because SHBrowseForFolderW returns only after the dialog has
    // closed, and folderDialogStarted reads it through lParam.
    const std::pair<std::wstring, std::wstring> startWith{wide(title), start.wstring()};
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = startWith.first.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = folderDialogStarted;
    browse.lParam = reinterpret_cast<LPARAM>(&startWith);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (chosen == nullptr) return std::nullopt;
    // The buffer holds MAX_PATH units plus the terminator. A chosen item without a file-system
    // path fails here and gives nothing, and the ID list is freed either way.
    std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
    const bool named = SHGetPathFromIDListW(chosen, path.data());
    CoTaskMemFree(chosen);
    if (!named) return std::nullopt;
    return std::filesystem::path(path.data());
}

std::optional<std::filesystem::path> chooseTable(HWND owner, const std::string& title,
                                                 const std::filesystem::path& start) {
    // `start` serves as both the filled-in name and, through its parent, the starting folder. The
    // must-exist flags mean only an existing table comes back, unlike openXmlFile.
    return openDialog(owner, wide(title), L"Tablas dBase (*.dbf)\0*.dbf\0", L"dbf", start, start.parent_path(),
                      OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
}

}  // namespace app::win32
