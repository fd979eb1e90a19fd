// The main window: its controls as the form lays them out, its events handed to the model, and
// the model's requests carried out with the Windows dialogs, cursor and window operations.
#include "app/win32/MainForm.h"

#include "app/model/WindowTexts.h"
#include "app/win32/DialogPrompts.h"
#include "app/win32/Plantihoras.h"
#include "app/win32/WinControls.h"

#include <climits>
#include <cstdio>

namespace app::win32 {
namespace {

// The client size is set at WM_INITDIALOG and reused by embedIn and followHost, so the form keeps
// the same size inside the host.
constexpr int kWidth = 632, kHeight = 266;
// This timer id polls the host through followHost every 250 ms. Only embedIn starts it.
constexpr UINT_PTR kHostTimer = 1;
constexpr UINT kHostTimerMilliseconds = 250;

// The panels Draw3D1 .. Draw3D3 in the window's client area; each control's place below is its
// panel's origin plus its place in the panel.
constexpr POINT kDraw3D1{0, 168}, kDraw3D2{1, 0}, kDraw3D3{316, 0};
const COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// Prints the handle in uppercase hex with no prefix, for example 6699 gives "1A2B". Sixteen chars
// hold the most a 32-bit value needs: eight digits and the terminator.
std::string hex(std::uint32_t handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle);
    return text;
}

}  // namespace

// m_model receives m_services.runs and m_services.setup from the already-moved m_services, so
// m_services must be declared before m_model for those members to exist when used.
MForm::MForm(std::vector<std::string> arguments, FormServices services)
    : m_services(std::move(services)),
      m_model(*this, m_services.runs, std::move(arguments), m_services.setup) {
    // Each entry maps a key to a command id that command() dispatches. The keys are F1, Ctrl+K,
    // Ctrl+N and Ctrl+H, and preTranslate applies this table.
    ACCEL keys[] = {{FVIRTKEY, VK_F1, HelpKey},
                    {FVIRTKEY | FCONTROL, 'K', ExchangeFolderKey},
                    {FVIRTKEY | FCONTROL, 'N', ReferenceTableKey},
                    {FVIRTKEY | FCONTROL, 'H', HistoryKey}};
    // The count 4 must match the number of entries in keys.
    m_keys = CreateAcceleratorTableW(keys, 4);
    // `this` travels as the init parameter and arrives in WM_INITDIALOG, where procedure stores
    // it.
    createEmptyDialog(nullptr, wide(kMainCaption).c_str(), procedure, reinterpret_cast<LPARAM>(this));
}

MForm::~MForm() {
    // Set before DestroyWindow so that WM_DESTROY knows the form itself is closing and does not
    // report a lost host to the model.
    m_destroying = true;
    if (m_window != nullptr) DestroyWindow(m_window);
    // The fonts and icons belong to the form and are released only after the window and its
    // controls are gone.
    for (HFONT font : {m_boldFont, m_labelFont}) DeleteObject(font);
    for (HICON icon : {m_check, m_cross, m_iconSmall, m_iconLarge})
        if (icon != nullptr) DestroyIcon(icon);
    DestroyAcceleratorTable(m_keys);
}

// Messages that come before WM_INITDIALOG find no pointer in DWLP_USER and get FALSE, which means
// default handling. m_window is set here, before handle runs, because handle uses it.
INT_PTR CALLBACK MForm::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<MForm*>(lParam)->m_window = window;
    }
    auto* self = reinterpret_cast<MForm*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->handle(message, wParam, lParam) : FALSE;
}

// As a dialog procedure this returns TRUE for a handled message. Where a message needs a real
// result, that result goes in DWLP_MSGRESULT.
INT_PTR MForm::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        setClientSize(m_window, kWidth, kHeight);
        buildControls();
        m_model.FormCreate();
        return FALSE;  // the focus goes to BExportar when the window shows
    case WM_ERASEBKGND:
        paintPanels(reinterpret_cast<HDC>(wParam));
        // A nonzero result says the background is erased, so the dialog's default brush does not
        // paint over the panels.
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        // Only Label1 is drawn red. Every other static is black, and the null brush with
        // transparent mode lets the gradient show behind the text.
        const bool red = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == Label1;
        SetTextColor(dc, red ? RGB(0xFF, 0, 0) : RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    case WM_COMMAND:
        // Buttons and accelerator keys both arrive here, with the id in the low word.
        command(LOWORD(wParam));
        return TRUE;
    case WM_SETCURSOR:
        // When the form is not busy, FALSE lets Windows set the usual cursor. When busy, the wait
        // cursor stays over the whole window, and the TRUE result stops further cursor processing.
        if (!m_busy) return FALSE;
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_TIMER:
        if (wParam == kHostTimer) followHost();
        return TRUE;
    case WM_CLOSE:
        // The model decides whether the window may close. When FormClose returns false, the window
        // stays open.
        if (m_model.FormClose()) DestroyWindow(m_window);
        return TRUE;
    case WM_DESTROY:
        // Windows destroys a child window with its parent: the host window went away.
        if (!m_destroying) m_model.hostWindowDestroyed();
        return TRUE;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message. Clearing m_window here makes show,
        // preTranslate and the destructor see that there is no window.
        m_window = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

void MForm::buildControls() {
    // The buttons use the dialog's own font. The two fonts made here are for the labels.
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    m_boldFont = makeFont(L"MS Sans Serif", 11, true);
    m_labelFont = makeFont(L"Arial", 16, true);
    m_check = makeGlyph(Glyph::Check, 16);
    m_cross = makeGlyph(Glyph::Cross, 16);
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    const auto withGlyph = [](HWND control, HICON glyph) {
        SendMessageW(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
    };

    // Created in the order the form's focus goes round with Tab.
    createControl(m_window, Label1, L"STATIC", "DuzezErozaraDiruzidu v1.0", label, kDraw3D1.x + 8, kDraw3D1.y + 72,
                  230, 13, m_boldFont);
    withGlyph(createControl(m_window, BClose, L"BUTTON", "&Salir", button, kDraw3D1.x + 256, kDraw3D1.y + 32, 89, 25,
                            dialogFont),
              m_cross);
    createControl(m_window, Button1, L"BUTTON", "F1 Ayuda", button, kDraw3D1.x + 264, kDraw3D1.y + 64, 75, 25,
                  dialogFont);
    createControl(m_window, Label3, L"STATIC", "Transformar datos desde Veltrana hacia Horavia ", label,
                  kDraw3D2.x + 24, kDraw3D2.y + 24, 265, 57, m_labelFont);
    withGlyph(createControl(m_window, BExportar, L"BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, kDraw3D2.x + 96,
                            kDraw3D2.y + 120, 89, 25, dialogFont),
              m_check);
    createControl(m_window, Label4, L"STATIC", "Transformar datos desde Horavia hacia Veltrana", label,
                  kDraw3D3.x + 8, kDraw3D3.y + 24, 305, 57, m_labelFont);
    withGlyph(createControl(m_window, BImportar, L"BUTTON", "OK", button, kDraw3D3.x + 96, kDraw3D3.y + 120, 89, 25,
                            dialogFont),
              m_check);
    // Enter right after the start exports, as the default button promises.
    SendMessageW(m_window, DM_SETDEFID, BExportar, 0);

    // Resource icon 1 is loaded once at the small size and once at the large size, so each slot
    // gets a matching image. A missing icon leaves the default in place.
    const HINSTANCE program = GetModuleHandleW(nullptr);
    m_iconSmall = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    m_iconLarge = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    if (m_iconSmall != nullptr) SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_iconSmall));
    if (m_iconLarge != nullptr) SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_iconLarge));
}

// The labels have no background of their own: they are drawn over what is painted here.
void MForm::paintPanels(HDC dc) {
    // The whole client area is filled with the button face colour first, then each panel's
    // gradient goes over it. For example, Draw3D1 covers (0,168)-(633,265), and the two upper
    // panels meet at x 316.
    RECT client{};
    GetClientRect(m_window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    paintGradient(dc, {kDraw3D1.x, kDraw3D1.y, kDraw3D1.x + 633, kDraw3D1.y + 97}, RGB(0xC2, 0xCD, 0xFE),
                  RGB(0xCF, 0xF2, 0xFE), RGB(0xCC, 0xD8, 0xE6));
    paintGradient(dc, {kDraw3D2.x, kDraw3D2.y, kDraw3D2.x + 315, kDraw3D2.y + 169}, RGB(0xF9, 0xD3, 0x7D), kWhite,
                  RGB(0xFF, 0xEE, 0xDD));
    paintGradient(dc, {kDraw3D3.x, kDraw3D3.y, kDraw3D3.x + 317, kDraw3D3.y + 169}, RGB(0xF9, 0xD3, 0x7D), kWhite,
                  RGB(0xFF, 0xEE, 0xDD));
}

void MForm::command(int id) {
    switch (id) {
    case BExportar: m_model.BExportarClick(); break;
    case BImportar: m_model.BImportarClick(); break;
    // Salir goes through WM_CLOSE so that it takes the same path as the title-bar close, including
    // the model's FormClose.
    case BClose: SendMessageW(m_window, WM_CLOSE, 0, 0); break;
    case Button1: m_model.Button1Click(); break;
    case IDOK: m_model.enterPressed(); break;  // Enter where no button takes it
    case HelpKey: m_model.helpOnContext(); break;
    case ExchangeFolderKey: m_model.changeExchangeFolder(); break;
    case ReferenceTableKey: m_model.changeReferenceTable(); break;
    case HistoryKey: m_model.showHistory(); break;
    default: break;  // Escape does not close the main window
    }
}

bool MForm::show() {
    // If the model refuses in FormShow, the window stays hidden and the caller gets false.
    if (m_window == nullptr || !m_model.FormShow()) return false;
    ShowWindow(m_window, SW_SHOW);
    HWND first = GetDlgItem(m_window, BExportar);
    // The focus starts on BExportar, or on BClose when exporting is disabled. WM_NEXTDLGCTL with
    // TRUE takes that handle directly and keeps the default button in step.
    if (!IsWindowEnabled(first)) first = GetDlgItem(m_window, BClose);
    SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    return true;
}

bool MForm::preTranslate(MSG& message) {
    // Only messages aimed at the form or one of its controls are taken. Accelerators are tried
    // before IsDialogMessage so that the F1 and Ctrl keys reach command(). A true result means the
    // message was handled and the caller must not dispatch it.
    if (m_window == nullptr || (message.hwnd != m_window && !IsChild(m_window, message.hwnd))) return false;
    return TranslateAcceleratorW(m_window, m_keys, &message) != 0 || IsDialogMessageW(m_window, &message) != 0;
}

std::optional<std::filesystem::path> MForm::openXmlFile(const std::string& title,
                                                        const std::filesystem::path& current,
                                                        const std::filesystem::path& folder) {
    // These calls hand the prompts in DialogPrompts to the form's window, which becomes their
    // owner and so is blocked while they are open.
    return win32::openXmlFile(m_window, title, current, folder);
}

void MForm::showMessage(const std::string& text) { message(m_window, text); }

void MForm::showError(const std::string& text) { error(m_window, text); }

FinishedChoice MForm::showFinished(const run::RunSummary& summary) { return finished(m_window, summary); }

bool MForm::askYesNo(const std::string& text, const std::string& yes, const std::string& no) {
    return question(m_window, text, yes, no);
}

std::optional<std::size_t> MForm::chooseFromHistory(const std::string& intro, const std::vector<std::string>& entries) {
    return history(m_window, intro, entries);
}

bool MForm::confirm(const std::string& text, const std::string& yes, const std::string& no) {
    return win32::confirm(m_window, text, yes, no);
}

std::optional<std::filesystem::path> MForm::chooseFolder(const std::string& title, const std::filesystem::path& start) {
    return win32::chooseFolder(m_window, title, start);
}

std::optional<std::filesystem::path> MForm::chooseTable(const std::string& title, const std::filesystem::path& start) {
    return win32::chooseTable(m_window, title, start);
}

void MForm::askFrames(exportrun::FrameQuestion& question) {
    // The frames dialog runs over the form's window with the same help viewer the form uses.
    TPlantillas(question, &m_services.help).exec(m_window);
}

void MForm::setBusy(bool busy) {
    // SetCursor changes the cursor at once, and m_busy makes WM_SETCURSOR keep the wait cursor as
    // the mouse moves.
    m_busy = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

// On Windows the window becomes the host's child. Wine does not draw a child window that belongs
// to another process, so there it becomes a pop-up owned by the host, kept over the host's
// client area.
std::string MForm::embedIn(std::uint32_t handle) {
    HWND host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    // The desktop is checked before IsWindow because the desktop is a real window. In either
    // failure the returned text explains it and the form stays a separate window. An empty result
    // means it was embedded.
    if (host == GetDesktopWindow())
        return "El identificador " + hex(handle) +
               " es el fondo de la pantalla, no una ventana de Horavia. El convertidor se abre como ventana "
               "independiente.";
    if (handle == 0 || !IsWindow(host))
        return "No existe ninguna ventana con el identificador " + hex(handle) +
               ", así que el convertidor no puede colocarse dentro de Horavia. Se abre como ventana independiente.";
    m_host = host;
    m_ownedByHost = runningUnderWine();
    // Every frame and top-level style is cleared, then exactly one of WS_POPUP or WS_CHILD is
    // added back.
    const LONG_PTR frame = WS_POPUP | WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE) & ~frame;
    // WS_EX_APPWINDOW is removed so the embedded form does not force a taskbar button of its own.
    const LONG_PTR exStyle = GetWindowLongPtrW(m_window, GWL_EXSTYLE) &
                             ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_APPWINDOW);
    SetWindowLongPtrW(m_window, GWL_STYLE, style | (m_ownedByHost ? WS_POPUP : WS_CHILD));
    SetWindowLongPtrW(m_window, GWL_EXSTYLE, exStyle);
    if (m_ownedByHost) {
        // For a pop-up, GWLP_HWNDPARENT sets the owner rather than the parent, so the form stays
        // above the host.
        SetWindowLongPtrW(m_window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(host));
        // LONG_MIN can never equal a real origin, so the first followHost always positions the
        // pop-up.
        m_hostOrigin = {LONG_MIN, LONG_MIN};
        followHost();
    } else {
        SetParent(m_window, host);
        // As a child, the form sits at the top-left of the host's client area. SWP_FRAMECHANGED
        // makes the new styles take effect.
        SetWindowPos(m_window, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // The timer runs in both modes because the host's disappearance is watched either way.
    // Following the host's position only matters for the pop-up.
    SetTimer(m_window, kHostTimer, kHostTimerMilliseconds, nullptr);
    return {};
}

// The host is watched: when it goes, the outcome is left and the program ends; under Wine the
// pop-up moves with the host's client area.
void MForm::followHost() {
    if (m_host == nullptr) return;
    // The timer is stopped and m_host cleared before the model is told, so later ticks return at
    // once and the host loss is reported once.
    if (!IsWindow(m_host)) {
        KillTimer(m_window, kHostTimer);
        m_host = nullptr;
        ShowWindow(m_window, SW_HIDE);
        m_model.hostWindowDestroyed();
        return;
    }
    if (!m_ownedByHost) return;
    POINT origin{0, 0};
    ClientToScreen(m_host, &origin);
    // When the origin has not moved, the tick does nothing, so there is no SetWindowPos every 250
    // ms.
    if (origin.x == m_hostOrigin.x && origin.y == m_hostOrigin.y) return;
    m_hostOrigin = origin;
    SetWindowPos(m_window, nullptr, origin.x, origin.y, kWidth, kHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void MForm::centreOnScreen() { placeOver(m_window, nullptr); }

void MForm::setRunButtonsEnabled(bool enabled) {
    // The focus is read before the buttons are disabled. If one of them held it, the focus moves
    // to BClose so the keyboard still works.
    HWND focus = GetFocus();
    for (int id : {BExportar, BImportar}) EnableWindow(GetDlgItem(m_window, id), enabled);
    if (!enabled && (focus == GetDlgItem(m_window, BExportar) || focus == GetDlgItem(m_window, BImportar)))
        SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_window, BClose)), TRUE);
}

// Going through WM_CLOSE means the model's FormClose is consulted, as with Salir.
void MForm::closeWindow() { SendMessageW(m_window, WM_CLOSE, 0, 0); }

void MForm::endProgram() {
    // When no endProgram callback was given, this does nothing.
    if (m_services.endProgram) m_services.endProgram();
}

// An empty string means the viewer showed the page. Otherwise the string is the text to show the
// user.
std::string MForm::showHelpContents() { return m_services.help.showContents(m_window); }

std::string MForm::showHelpContext(int context) { return m_services.help.showContext(m_window, context); }

}  // namespace app::win32
