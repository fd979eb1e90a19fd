// VELTRANA.chm in HTML Help (hhctrl), the Windows help viewer.
#include "app/win32/HelpViewer.h"

#include "platform/System.h"

#include <htmlhelp.h>

namespace app::win32 {

// HH_CLOSE_ALL is sent only when show has reached HtmlHelpW at least once, so a viewer that never
// tried to show a page leaves HTML Help untouched when it is destroyed.
HtmlHelpViewer::~HtmlHelpViewer() {
    if (m_opened) HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

std::string HtmlHelpViewer::showContents(HWND caller) {
    return show(caller, HH_DISPLAY_TOC, 0);
}

std::string HtmlHelpViewer::showContext(HWND caller, int context) {
    return show(caller, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
}

// Both public calls end here. The file is checked first so that a missing file gives the reinstall
// message rather than a failed viewer call, and the error_code overload keeps is_regular_file from
// throwing.
std::string HtmlHelpViewer::show(HWND caller, unsigned command, DWORD_PTR data) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_helpFile, error))
        return "No se encuentra el archivo de ayuda " + platform::pathText(m_helpFile) +
               ". Vuelva a instalar DuzezErozaraDiruzidu para recuperarlo.";
    // This is set before the call, so a failed open still gets HH_CLOSE_ALL on destruction.
    m_opened = true;
    if (HtmlHelpW(caller, m_helpFile.wstring().c_str(), command, data) == nullptr)
        return "No se puede abrir la ayuda " + platform::pathText(m_helpFile) + " con el visor de ayuda de Windows.";
    return {};
}

}  // namespace app::win32
