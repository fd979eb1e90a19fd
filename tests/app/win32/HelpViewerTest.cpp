// VELTRANA.chm in the Windows help viewer: a missing file is told in Spanish; the built file
// opens the viewer at its contents and at the main window's context. (Wine shows the viewer and
// its contents but not the pages, which need a Gecko engine Debian does not package; the pages
// are checked on the Linux side.)
#include "app/win32/HelpViewer.h"
#include "model/support/TestFiles.h"
#include "win32/support/DialogDriver.h"

#include <gtest/gtest.h>

namespace {

bool helpViewerShown() {
    bool shown = false;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (lstrcmpW(name, L"HH Parent") == 0 && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

TEST(Win32HelpViewer, AMissingHelpFileIsToldInSpanish) {
    const auto missing = apptest::makeTempFolder() / "VELTRANA.chm";
    app::win32::HtmlHelpViewer help(missing);
    const std::string expected = "No se encuentra el archivo de ayuda " + missing.string() +
                                 ". Vuelva a instalar DuzezErozaraDiruzidu para recuperarlo.";
    EXPECT_EQ(help.showContents(nullptr), expected);
    EXPECT_EQ(help.showContext(nullptr, 3), expected);
    EXPECT_FALSE(helpViewerShown());
}

TEST(Win32HelpViewer, OpensTheViewerAtTheContentsAndAtAContext) {
    for (const int context : {0, 3, 5}) {
        SCOPED_TRACE(context);
        app::win32::HtmlHelpViewer help(std::filesystem::path(BIN_DIR) / "VELTRANA.chm");
        EXPECT_EQ(context == 0 ? help.showContents(nullptr) : help.showContext(nullptr, context), "");
        wintest::pump(300);
        EXPECT_TRUE(helpViewerShown());
    }
}

}  // namespace
