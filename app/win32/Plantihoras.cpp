// The time-frame dialog over exportrun::FrameQuestion, laid out as the form places its controls.
#include "app/win32/Plantihoras.h"

#include "app/model/WindowTexts.h"
#include "app/win32/DialogPrompts.h"
#include "app/win32/WinControls.h"
#include "text/Cp1252.h"

namespace app::win32 {
namespace {

constexpr COLORREF kMaroon = RGB(0x80, 0x00, 0x00);

std::wstring fromCp1252(const std::string& s) { return wide(text::utf8FromCp1252(s)); }

}  // namespace

TPlantillas::TPlantillas(exportrun::FrameQuestion& question, HelpViewer* help)
    : m_question(question), m_help(help) {}

TPlantillas::~TPlantillas() {
    for (HFONT font : m_fonts) DeleteObject(font);
    if (m_glyph != nullptr) DestroyIcon(m_glyph);
}

void TPlantillas::exec(HWND owner) {
    m_owner = owner;
    showEmptyDialog(owner, wide(kPlantillasCaption).c_str(), procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK TPlantillas::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<TPlantillas*>(lParam)->m_dialog = dialog;
    }
    auto* self = reinterpret_cast<TPlantillas*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->handle(message, wParam, lParam) : FALSE;
}

INT_PTR TPlantillas::handle(UINT windowMessage, WPARAM wParam, LPARAM lParam) {
    switch (windowMessage) {
    case WM_INITDIALOG:
        // The client size matches the gradient painted in WM_ERASEBKGND, which spans 0..369 by
        // 0..281. The template gave the dialog no size at all, so this call is what gives it its
        // size.
        setClientSize(m_dialog, 370, 282);
        buildControls();
        // Over the main window, wholly on its screen; before the main window shows (a run started
        // by Horavia), in the middle of the screen.
        placeOver(m_dialog, m_owner != nullptr ? GetAncestor(m_owner, GA_ROOT) : nullptr);
        // The lists are filled and the first frame is drawn before the dialog shows. Returning
        // TRUE lets the dialog manager set the first focus.
        FormActivate();
        SendMessageW(m_dialog, DM_SETDEFID, BitBtnContinuar, 0);
        return TRUE;
    // The face colour is laid first, then the gradient over the client area. DWLP_MSGRESULT TRUE
    // reports the background as erased, so nothing repaints it afterwards.
    case WM_ERASEBKGND: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        GetClientRect(m_dialog, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        // Sky blue through white to the inactive caption colour.
        paintGradient(dc, {0, 0, 369, 281}, RGB(0xA6, 0xCA, 0xF0), RGB(0xFF, 0xFF, 0xFF), RGB(0xBF, 0xCD, 0xDB));
        SetWindowLongPtrW(m_dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    // The static labels get a NULL_BRUSH and a transparent mode so the gradient shows through
    // them. That is why setLabel must erase and repaint the area under a label when its text
    // changes.
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, labelColour(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    case WM_COMMAND:
        // A selection change does two things. It copies the whole selection into the question,
        // then shows the frame at the caret, even if that frame was just unselected.
        if (LOWORD(wParam) == ListBox2 && HIWORD(wParam) == LBN_SELCHANGE) {
            ListBox2SelectionChange();
            ListBox2Click();
        } else if (LOWORD(wParam) == BitBtnContinuar || LOWORD(wParam) == IDOK) {
            FormClose();
            EndDialog(m_dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            // Escape and the close box give the choice up.
            m_question.giveUp();
            EndDialog(m_dialog, IDCANCEL);
        }
        // Every WM_COMMAND counts as handled, including ones no branch matches.
        return TRUE;
    // F1 arrives as WM_HELP. Any problem text from the help viewer is shown over this dialog.
    case WM_HELP:
        if (m_help != nullptr)
            if (const std::string problem = m_help->showContext(m_dialog, kHelpContextFrameDialog); !problem.empty())
                message(m_dialog, problem);
        return TRUE;
    default:
        return FALSE;
    }
}

void TPlantillas::buildControls() {
    // Every font made here is kept in m_fonts, and the destructor deletes it once the modal dialog
    // has closed. The lambda returns the font it just stored.
    const auto font = [this](const wchar_t* face, int pixels, bool bold, bool italic = false, bool underline = false) {
        m_fonts.push_back(makeFont(face, pixels, bold, italic, underline));
        return m_fonts.back();
    };
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    const HFONT small = font(L"Arial", 13, true);
    createControl(m_dialog, LabelPlantillas, L"STATIC",
                  "Seleccione 1, o los 2 Marcos Horarios que quiere aplicar a su Horario en Horavia.", label, 16, 2,
                  321, 33, small);
    createControl(m_dialog, LabelSelec, L"STATIC",
                  "Para seleccionar mas de un Marco Horario, mantenga (Ctrl) pulsado y seleccione cada marco con 1 "
                  "click del botón izquierdo del ratón.",
                  label, 16, 36, 321, 50, font(L"Arial", 13, true, true));
    const HFONT heading = font(L"Arial", 16, true);
    createControl(m_dialog, LabelMarcos, L"STATIC", "MARCOS", label, 40, 86, 74, 16, heading);
    createControl(m_dialog, Label1, L"STATIC", "HORAS", label, 215, 86, 67, 18, heading);

    // The list boxes use the dialog's own font, the 8 pt MS Sans Serif the empty template asks
    // for.
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(m_dialog, WM_GETFONT, 0, 0));
    const DWORD list = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    // A click selects one frame; Ctrl-click adds or removes one.
    createControl(m_dialog, ListBox2, L"LISTBOX", "", list | LBS_EXTENDEDSEL, 16, 103, 127, 45, dialogFont,
                  WS_EX_CLIENTEDGE);
    // ListBox1 holds single-selection rows. It is refilled with the slot captions of the frame
    // being shown.
    createControl(m_dialog, ListBox1, L"LISTBOX", "", list, 152, 103, 193, 146, dialogFont, WS_EX_CLIENTEDGE);

    // The "-" is a placeholder until ComboBoxPlantillaChange writes the shown frame's name and
    // dates.
    createControl(m_dialog, LabelNombre, L"STATIC", "-", label, 9, 151, 120, 41, font(L"Arial", 16, true, false, true));
    createControl(m_dialog, LabelPlanFec1, L"STATIC", "-", label, 9, 196, 120, 23, heading);
    createControl(m_dialog, LabelPlanFec2, L"STATIC", "-", label, 9, 226, 120, 23, heading);

    const HFONT boldSmall = font(L"MS Sans Serif", 11, true);
    // The combo box gets the same items as ListBox2 and follows the shown item through
    // CB_SETCURSEL, but it is hidden at once and never shown.
    HWND combo = createControl(m_dialog, ComboBoxPlantilla, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 150, 254,
                               81, 200, boldSmall);
    ShowWindow(combo, SW_HIDE);

    HWND continuar = createControl(m_dialog, BitBtnContinuar, L"BUTTON", "Continuar", BS_DEFPUSHBUTTON | WS_TABSTOP,
                                   255, 253, 89, 25, boldSmall);
    // A size of 16 gives a glyph scale of 1. The button does not own the icon, so it stays in
    // m_glyph until the destructor.
    m_glyph = makeGlyph(Glyph::Check, 16);
    SendMessageW(continuar, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_glyph));
}

// LabelPlantillas is black and LabelSelec is red. The headings, the name and both dates fall to
// the default maroon.
COLORREF TPlantillas::labelColour(int id) const {
    switch (id) {
    case LabelPlantillas: return RGB(0, 0, 0);
    case LabelSelec: return RGB(0xFF, 0, 0);
    default: return kMaroon;
    }
}

void TPlantillas::FormActivate() {
    // The question is opened before its items are read. Both lists are cleared and refilled in the
    // question's order, so index i in ListBox2 is item i of the question. ListBox2Click and
    // ListBox2SelectionChange rely on this.
    m_question.open();
    HWND list = GetDlgItem(m_dialog, ListBox2);
    HWND combo = GetDlgItem(m_dialog, ComboBoxPlantilla);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& code : m_question.items()) {
        const std::wstring item = fromCp1252(code);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    ComboBoxPlantillaChange();
}

// Draws the frame the question shows.
void TPlantillas::ComboBoxPlantillaChange() {
    // The hidden combo box's selection follows the question's shown item. The labels and the slot
    // list are then rebuilt from that item's details.
    SendDlgItemMessageW(m_dialog, ComboBoxPlantilla, CB_SETCURSEL, static_cast<WPARAM>(m_question.shownItem()), 0);
    const exportrun::FrameDetails& details = m_question.details();
    setLabel(LabelNombre, details.name);
    setLabel(LabelPlanFec1, details.startDate);
    setLabel(LabelPlanFec2, details.endDate);
    HWND list = GetDlgItem(m_dialog, ListBox1);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& caption : m_question.slotCaptions())
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fromCp1252(caption).c_str()));
}

// A label drawn over the gradient has no background of its own: the gradient under it is
// painted again before the new text.
void TPlantillas::setLabel(int id, const std::string& cp1252) {
    HWND label = GetDlgItem(m_dialog, id);
    SetWindowTextW(label, fromCp1252(cp1252).c_str());
    RECT area{};
    GetWindowRect(label, &area);
    // The label's screen rectangle is mapped into the dialog's client coordinates as two points.
    // Erasing it there repaints the gradient under the old text.
    MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(m_dialog, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The frame shown is the one clicked last (the list's caret), selected or not.
void TPlantillas::ListBox2Click() {
    m_question.show(static_cast<int>(SendDlgItemMessageW(m_dialog, ListBox2, LB_GETCARETINDEX, 0, 0)));
    ComboBoxPlantillaChange();
}

void TPlantillas::ListBox2SelectionChange() {
    // LB_GETSEL returns LB_ERR (-1) for an index out of range. The > 0 test counts that as not
    // selected.
    for (std::size_t i = 0; i < m_question.items().size(); ++i)
        m_question.setSelected(i, SendDlgItemMessageW(m_dialog, ListBox2, LB_GETSEL, i, 0) > 0);
}

// The closing check of Continuar. The dialog closes in every case; the run shows a new one while
// the question refuses the selection. The selection is read again first: a list changed from
// outside (LB_SETSEL) sends no notification.
void TPlantillas::FormClose() {
    // The selection is copied into the question again before close() checks it. Any refusal text
    // is shown over the dialog before the dialog ends.
    ListBox2SelectionChange();
    if (const std::string problem = m_question.close(); !problem.empty()) message(m_dialog, problem);
}

}  // namespace app::win32
