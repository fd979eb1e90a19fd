// Plantillas, the time-frame dialog, as a Win32 dialog: lists the document's frames, shows the
// details of the one clicked last, and on closing checks that one or two frames are selected.
#pragma once

#include "app/win32/HelpViewer.h"
#include "export/ExportRun.h"
#include "export/FrameChoice.h"

#include <windows.h>

#include <filesystem>
#include <memory>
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

    // `document` is ArchivoXML; the dialog reads its own copy when it is shown. F1 asks `help`
    // (may be null).
    TPlantillas(std::filesystem::path document, HelpViewer* help);
    ~TPlantillas();
    TPlantillas(const TPlantillas&) = delete;
    TPlantillas& operator=(const TPlantillas&) = delete;

    // Shows the dialog once, modally, over `owner`'s window.
    void exec(HWND owner);

    // Set by the closing check.
    bool EleccionValida() const { return m_eleccionValida; }
    const std::string& MarcosElegidos() const { return m_marcosElegidos; }
    // The user closed the dialog (close box or Escape) instead of pressing Continuar, or the
    // document offered nothing to choose: the export run stops without touching a table.
    bool cancelled() const { return m_cancelled; }
    exportrun::FrameAnswer answer() const;

private:
    static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void buildControls();
    void FormActivate();
    void ComboBoxPlantillaChange();
    void ListBox2Click();
    void FormClose();
    void setLabel(int id, const std::string& cp1252);
    COLORREF labelColour(int id) const;

    std::filesystem::path m_document;
    HelpViewer* m_help;
    HWND m_dialog = nullptr;
    HWND m_owner = nullptr;
    std::unique_ptr<exportrun::FrameChoice> m_choice;  // DocPlantillas, read when shown
    std::vector<std::string> m_items;                  // ListBox2's codes, cp1252
    bool m_cancelled = true;  // until Continuar closes it
    bool m_eleccionValida = false;
    std::string m_marcosElegidos;
    std::vector<std::size_t> m_positions;
    std::vector<HFONT> m_fonts;
    HICON m_glyph = nullptr;
};

}  // namespace app::win32
