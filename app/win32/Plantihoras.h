// Plantillas, the time-frame dialog, as a Win32 dialog: draws the frame question (the frames, the
// details of the one clicked last) and forwards the clicks, the selection and the closing to it.
#pragma once

#include "app/win32/HelpViewer.h"
#include "export/FrameQuestion.h"

#include <windows.h>

#include <string>
#include <vector>

namespace app::win32 {

inline constexpr char kPlantillasCaption[] = "Planillas, Marcos o Jornadas Horarias";

class TPlantillas {
public:
    // The controls' identifiers, for whoever drives the dialog.
    enum Control : int {
        LabelPlantillas = 301, LabelSelec, LabelMarcos, Label1, ListBox2, ListBox1, LabelNombre,
        LabelPlanFec1, LabelPlanFec2, ComboBoxPlantilla, BitBtnContinuar
    };

    // Opens `question` when shown and leaves the user's closing in it: Continuar runs its check,
    // Escape and the close box give the choice up. F1 asks `help` (may be null).
    TPlantillas(exportrun::FrameQuestion& question, HelpViewer* help);
    ~TPlantillas();
    TPlantillas(const TPlantillas&) = delete;
    TPlantillas& operator=(const TPlantillas&) = delete;

    // Shows the dialog once, modally, over `owner`'s window.
    void exec(HWND owner);

private:
    static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void buildControls();
    void FormActivate();
    void ComboBoxPlantillaChange();
    void ListBox2Click();
    void ListBox2SelectionChange();
    void FormClose();
    void setLabel(int id, const std::string& cp1252);
    COLORREF labelColour(int id) const;

    exportrun::FrameQuestion& m_question;
    HelpViewer* m_help;
    HWND m_dialog = nullptr;
    HWND m_owner = nullptr;
    std::vector<HFONT> m_fonts;
    HICON m_glyph = nullptr;
};

}  // namespace app::win32
