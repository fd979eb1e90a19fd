// DuzezErozaraDiruzidu.exe: the converter's window on Windows, stand-alone or inside a Horavia
// window.
#include "app/model/CommandLine.h"
#include "app/model/CoreRuns.h"
#include "app/model/WindowTexts.h"
#include "app/win32/HelpViewer.h"
#include "app/win32/MainForm.h"
#include "app/win32/WinControls.h"
#include "platform/FileNames.h"
#include "platform/System.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

namespace {

// A window program has no console of its own: the text goes where its output was sent, else to
// the console it was started from, else into a message box.
void tellInformation(const std::string& text) {
    const auto usable = [](HANDLE handle) {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
    };
    bool printed = usable(GetStdHandle(STD_OUTPUT_HANDLE));
    if (!printed && AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (usable(console)) {
            SetStdHandle(STD_OUTPUT_HANDLE, console);
            printed = true;
        }
    }
    if (printed)
        platform::printText(false, text);
    else
        MessageBoxW(nullptr, app::win32::wide(text).c_str(), app::win32::wide(app::kApplicationTitle).c_str(),
                    MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    if (const auto information = app::programInformation(arguments)) {
        tellInformation(*information);
        return 0;
    }
    platform::installInterruptCleanup();
    // The folder dialog needs COM in this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    int status = 0;
    {
        app::win32::HtmlHelpViewer help(platform::programFolder() / "VELTRANA.chm");
        app::CoreRuns runs;
        app::win32::MForm form(arguments, {runs, help, app::ModelSetup::forThisProgram(), [] { PostQuitMessage(0); }});
        // A run started by the direction word ends before the window shows; when it closed the
        // window, the quit message is already waiting.
        form.show();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (form.preTranslate(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        status = static_cast<int>(message.wParam);
    }
    CoUninitialize();
    return status;
}
