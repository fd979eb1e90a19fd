// The help file VELTRANA.chm in the Windows help viewer (HTML Help), at its contents or at a
// context number; a test may put another viewer in its place.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace app::win32 {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Empty when the viewer shows the page, otherwise what to tell the user. `caller`: the
    // window the viewer belongs to.
    virtual std::string showContents(HWND caller) = 0;
    virtual std::string showContext(HWND caller, int context) = 0;
};

// HTML Help keeps one viewer per help file by itself: asking again brings it to the front.
class HtmlHelpViewer : public HelpViewer {
public:
    explicit HtmlHelpViewer(std::filesystem::path helpFile) : m_helpFile(std::move(helpFile)) {}
    ~HtmlHelpViewer() override;

    std::string showContents(HWND caller) override;
    std::string showContext(HWND caller, int context) override;

private:
    std::string show(HWND caller, unsigned command, DWORD_PTR data);
    std::filesystem::path m_helpFile;
    bool m_opened = false;
};

}  // namespace app::win32
