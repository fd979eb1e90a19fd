// For scripts/screenshots-windows.sh: the Win32 window taken through the moments the README shows,
// each read from the screen into a BMP file: the main window, the frame dialog over a document's
// frames, the first open dialog, "Proceso finalizado" after a real export of the example school,
// the question when the exchange folder is missing and the folder dialog it leads to. The runs
// work in a folder of the caller's.
// Usage: win32_preview OUT_FOLDER FRAMES_DOCUMENT SCHOOL_DOCUMENT WORK_FOLDER
#include "app/model/CoreRuns.h"
#include "app/win32/MainForm.h"
#include "app/win32/Plantihoras.h"
#include "platform/FileNames.h"
#include "support/FrameDocuments.h"
#include "win32/support/DialogDriver.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using app::win32::MForm;
using app::win32::TPlantillas;

// The screen under `area` as a 24-bit BMP file.
void capture(const RECT& area, const fs::path& file) {
    // The screen area is copied into a compatible bitmap in memory. The bitmap is taken back out
    // of the memory DC before GetDIBits, because GetDIBits needs a bitmap that no DC has selected.
    const int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A positive height gives bottom-up rows, which is how BMP files store them.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Each row is padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to
    // 304.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;
    // A 24-bit image has no colour table, so the pixels start right after the two headers.
    fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(header);
    fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

RECT rectOf(HWND window) {
    // The rectangle is in screen coordinates and includes the window frame; if the call fails, the
    // rectangle stays all zero.
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT unionOf(HWND a, HWND b) {
    RECT both{};
    const RECT ra = rectOf(a), rb = rectOf(b);
    // The smallest rectangle that covers both windows, so a message box and the main window behind
    // it appear in one picture.
    UnionRect(&both, &ra, &rb);
    return both;
}

// Lets a window paint itself before it is read from the screen.
void settle() { Sleep(700); }

void selectFrames(HWND dialog, std::initializer_list<int> items, int clickedLast) {
    HWND list = GetDlgItem(dialog, TPlantillas::ListBox2);
    // Each listed index is selected in the multiple-selection list, and the caret goes to
    // `clickedLast`.
    for (int i : items) SendMessageW(list, LB_SETSEL, TRUE, i);
    SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(clickedLast), FALSE);
    // Selecting by message sends no notification, so LBN_SELCHANGE is sent by hand and the dialog
    // reacts as it would to a click.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(TPlantillas::ListBox2, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void runUntilDone(MForm& form, wintest::DialogDriver& driver) {
    // The loop runs at most 1500 rounds of 20 ms, about 30 s plus done()'s own waits. Messages for
    // which preTranslate returns true are not dispatched.
    for (int i = 0; i < 1500 && !driver.done(); ++i)
        wintest::pump(20, [&form](MSG& message) { return form.preTranslate(message); });
}

// Each run keeps its ini and settings files in the work folder. The exchange folder is chosen by
// the caller: KTEMP is created in main, while "sin-KTEMP" never is, so the second export finds no
// exchange folder.
app::ModelSetup setupIn(const fs::path& work, const fs::path& exchange) {
    app::ModelSetup setup;
    setup.iniFile = work / "Horavia.ini";
    setup.bundledReferenceTable = platform::programFolder() / "NIVELEX.DBF";
    setup.horaviaExchangeFolder = exchange;
    setup.settingsFile = work / "settings.ini";
    return setup;
}

}  // namespace

int main(int argc, char** argv) {
    // With a wrong number of arguments, the usage line goes to stderr and the program exits with
    // status 2.
    if (argc != 5) {
        std::fprintf(stderr, "Uso: win32_preview CARPETA_CAPTURAS MARCOS.xml CENTRO.xml CARPETA_TRABAJO\n");
        return 2;
    }
    const fs::path out = argv[1], frames = argv[2], school = argv[3], work = argv[4];
    // COM is set up single-threaded for this thread, which shows every dialog, and is released
    // only after both forms are gone.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // create_directories also creates the work folder itself if it is missing.
    fs::create_directories(work / "KTEMP");
    app::CoreRuns runs;
    app::win32::HtmlHelpViewer help(platform::programFolder() / "VELTRANA.chm");
    const auto ended = [] {};

    {
        // Each form lives in its own block and is destroyed before the next run starts.
        MForm form({}, {runs, help, setupIn(work, work / "KTEMP"), ended});
        form.show();
        // Pumping for 700 ms lets the main window paint before the screen is read.
        wintest::pump(700);
        capture(rectOf(form.handle()), out / "main-window.bmp");

        wintest::DialogDriver driver;
        // The step must be given before exec, because exec shows the dialog modally and returns
        // only after the driver's thread has cancelled it.
        driver.then("Planillas, Marcos o Jornadas Horarias", [&out](HWND dialog) {
            selectFrames(dialog, {0, 1}, 0);  // the first clicked last: its dates show
            settle();
            capture(rectOf(dialog), out / "frame-dialog.bmp");
            wintest::press(dialog, IDCANCEL);
        });
        auto question = apptest::questionOf(frames);
        TPlantillas(question, &help).exec(form.handle());

        HWND window = form.handle();
        // The steps follow the order in which the export shows its windows: the file dialog, then
        // the frame dialog, then the final message box.
        driver.then("Archivo XML para exportar", [&out, &school](HWND dialog) {
                  settle();
                  capture(rectOf(dialog), out / "open-dialog.bmp");
                  wintest::openFile(dialog, school.wstring());
              })
            .then("Planillas, Marcos o Jornadas Horarias", [](HWND dialog) {
                selectFrames(dialog, {0}, 0);
                wintest::press(dialog, TPlantillas::BitBtnContinuar);
            })
            .then("DuzezErozaraDiruzidu", [&out, window](HWND box) {
                settle();
                capture(unionOf(window, box), out / "finished-export.bmp");
                wintest::acknowledge(box);
            });
        // The click is posted, so the export runs inside runUntilDone's pumping, where the
        // preTranslate filter applies.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(MForm::BExportar, BN_CLICKED), 0);
        runUntilDone(form, driver);
    }
    {
        MForm form({}, {runs, help, setupIn(work, work / "sin-KTEMP"), ended});
        form.show();
        HWND window = form.handle();
        wintest::DialogDriver driver;
        // The message-box caption is used by two steps. Because answered windows are remembered,
        // the last step waits for the second box instead of taking the first one again.
        driver.then("Archivo XML para exportar", [&school](HWND dialog) { wintest::openFile(dialog, school.wstring()); })
            .then("DuzezErozaraDiruzidu", [&out, window](HWND box) {
                settle();
                capture(unionOf(window, box), out / "exchange-folder-question.bmp");
                wintest::click(box, L"Elegir carpeta…");
            })
            .then("Carpeta de intercambio de Horavia", [&out](HWND dialog) {
                settle();
                capture(rectOf(dialog), out / "folder-dialog.bmp");
                wintest::press(dialog, IDCANCEL);
            })
            .then("DuzezErozaraDiruzidu", wintest::acknowledge);
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(MForm::BExportar, BN_CLICKED), 0);
        runUntilDone(form, driver);
    }
    // Reached only after both forms and drivers are destroyed, so no dialog is left using COM.
    CoUninitialize();
    return 0;
}
