// Horavia's side of host mode: this program makes a real top-level window, as Horavia does, and
// starts DuzezErozaraDiruzidu.exe with "<word> <its handle in hexadecimal>" from a program folder
// of its own (a copy of the program, NIVELEX.DBF and VELTRANA.chm, so that Horavia.ini lands
// there), with KTEMP naming a temporary exchange folder. It checks from its own side that the
// converter's window is its child (on Windows) or its owned pop-up over its client area (under
// Wine, which does not draw another process's child window), drives the run with window
// messages, and reads the outcome in Horavia.ini: 0 closed, -1 no document, 1 finished.
#include "app/win32/Plantihoras.h"
#include "model/support/TestFiles.h"
#include "win32/support/DialogDriver.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr DWORD kPatience = 60000;  // for the converter to answer; never reached when all goes well
const char kMainCaption[] = "Exportar e importar datos entre Horavia y Veltrana";
const char kTitle[] = "DuzezErozaraDiruzidu";

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class HoravianHost : public ::testing::Test {
protected:
    std::filesystem::path work = apptest::makeTempFolder();
    std::filesystem::path programFolder = work / "Horavia";
    std::filesystem::path exchange = work / "KTEMP";
    HWND host = nullptr;
    PROCESS_INFORMATION converter{};

    void SetUp() override {
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(exchange);
        std::filesystem::create_directories(work / "AppData");
        for (const char* file : {"DuzezErozaraDiruzidu.exe", "NIVELEX.DBF", "VELTRANA.chm"})
            std::filesystem::copy_file(std::filesystem::path(BIN_DIR) / file, programFolder / file);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
        windowClass.lpszClassName = L"HoraviaStandIn";
        RegisterClassW(&windowClass);
        host = CreateWindowExW(0, L"HoraviaStandIn", L"Horavia", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 760, 420,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        wintest::pump(100);
    }

    void TearDown() override {
        if (converter.hProcess != nullptr) {
            if (WaitForSingleObject(converter.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(converter.hProcess, 9);
            CloseHandle(converter.hProcess);
            CloseHandle(converter.hThread);
        }
        DestroyWindow(host);
    }

    void start(const std::string& word) {
        char handle[32];
        std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(host)));
        std::wstring commandLine = L"\"" + (programFolder / "DuzezErozaraDiruzidu.exe").wstring() + L"\" " +
                                   wintest::wide(word) + L" " + wintest::wide(handle);
        // This program's environment with the exchange folder and a settings folder of the test's.
        std::wstring environment;
        const std::wstring own[] = {L"KTEMP=" + exchange.wstring(), L"APPDATA=" + (work / "AppData").wstring()};
        for (const auto& variable : own) environment += variable + L'\0';
        wchar_t* inherited = GetEnvironmentStringsW();
        for (const wchar_t* v = inherited; *v != L'\0'; v += wcslen(v) + 1)
            if (_wcsnicmp(v, L"KTEMP=", 6) != 0 && _wcsnicmp(v, L"APPDATA=", 8) != 0) environment += std::wstring(v) + L'\0';
        FreeEnvironmentStringsW(inherited);
        environment += L'\0';
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                                   environment.data(), programFolder.c_str(), &startup, &converter))
            << GetLastError();
    }

    // Pumps this window's messages until the converter has ended; its exit status.
    DWORD waitForEnd() {
        const ULONGLONG end = GetTickCount64() + kPatience;
        while (WaitForSingleObject(converter.hProcess, 0) == WAIT_TIMEOUT && GetTickCount64() < end) wintest::pump(50);
        DWORD status = STILL_ACTIVE;
        GetExitCodeProcess(converter.hProcess, &status);
        return status;
    }

    std::string outcome() const { return apptest::readFile(programFolder / "Horavia.ini"); }

    static std::string expectedIni(const char* code) {
        return std::string("[Transformadores]\r\nTransformado=") + code + "\r\n";
    }
};

// Shown inside the host, and closed by the host: 0.
TEST_F(HoravianHost, AbrirShowsTheConverterInsideTheHostAndAClosedWindowLeavesZero) {
    start("abrir");
    HWND shown = nullptr;
    wintest::DialogDriver driver(converter.dwProcessId);
    const ULONGLONG end = GetTickCount64() + kPatience;
    while (shown == nullptr && GetTickCount64() < end) {
        wintest::pump(50);
        if (underWine()) {
            const auto found = wintest::windowsWithCaption(converter.dwProcessId, wintest::wide(kMainCaption));
            if (!found.empty()) shown = found.front();
        } else {
            shown = FindWindowExW(host, nullptr, nullptr, wintest::wide(kMainCaption).c_str());
            if (shown != nullptr && !IsWindowVisible(shown)) shown = nullptr;
        }
    }
    ASSERT_NE(shown, nullptr) << "the converter's window did not show";

    const LONG_PTR style = GetWindowLongPtrW(shown, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0) << "frameless";
    RECT own{}, client{};
    GetWindowRect(shown, &own);
    GetClientRect(host, &client);
    MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(own.left, client.left);
    EXPECT_EQ(own.top, client.top);
    EXPECT_EQ(own.right - own.left, 632);
    EXPECT_EQ(own.bottom - own.top, 266);
    if (underWine()) {
        EXPECT_EQ(GetWindow(shown, GW_OWNER), host);
        EXPECT_NE(style & WS_POPUP, 0);
        // The pop-up goes where the host goes.
        SetWindowPos(host, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        POINT origin{0, 0};
        ClientToScreen(host, &origin);
        const ULONGLONG until = GetTickCount64() + kPatience;
        RECT moved{};
        do {
            wintest::pump(50);
            GetWindowRect(shown, &moved);
        } while ((moved.left != origin.x || moved.top != origin.y) && GetTickCount64() < until);
        EXPECT_EQ(moved.left, origin.x);
        EXPECT_EQ(moved.top, origin.y);
    } else {
        EXPECT_EQ(GetParent(shown), host);
        EXPECT_EQ(GetAncestor(shown, GA_ROOT), host);
        EXPECT_NE(style & WS_CHILD, 0);
    }

    PostMessageW(shown, WM_CLOSE, 0, 0);
    EXPECT_EQ(waitForEnd(), 0u);
    EXPECT_EQ(outcome(), expectedIni("0"));
}

// The import's open dialog comes first; cancelling it ("No existe archivo") leaves -1 and closes
// the converter.
TEST_F(HoravianHost, ImportarWithTheOpenDialogCancelledLeavesMinusOne) {
    start("importar");
    wintest::DialogDriver driver(converter.dwProcessId);
    driver.then("Archivo XML para importar", [](HWND dialog) { wintest::press(dialog, IDCANCEL); })
        .then(kTitle, wintest::acknowledge);
    EXPECT_TRUE(driver.waitUntilDone(kPatience)) << ::testing::PrintToString(driver.seen());
    EXPECT_EQ(driver.seen().back(), std::string(kTitle) + " | No existe archivo");
    EXPECT_EQ(waitForEnd(), 0u);
    EXPECT_EQ(outcome(), expectedIni("-1"));
    EXPECT_FALSE(std::filesystem::exists(exchange / "SOLUC.DBF"));
}

// The whole export: the example school's document typed into the open dialog, the ordinary
// frame chosen in the frame dialog, "Proceso finalizado" acknowledged: 1, and the tables in KTEMP.
TEST_F(HoravianHost, ExportarThroughTheFrameDialogLeavesOneAndTheTables) {
    const std::filesystem::path document = (std::filesystem::path(EXAMPLES_DIR) / "instituto.xml").make_preferred();
    start("exportar");
    wintest::DialogDriver driver(converter.dwProcessId);
    driver.then("Archivo XML para exportar", [&document](HWND dialog) { wintest::openFile(dialog, document.wstring()); })
        .then("Planillas, Marcos o Jornadas Horarias", [](HWND dialog) {
            HWND list = GetDlgItem(dialog, app::win32::TPlantillas::ListBox2);
            const auto ord = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(L"ORD"));
            SendMessageW(list, LB_SETSEL, TRUE, ord);
            wintest::press(dialog, app::win32::TPlantillas::BitBtnContinuar);
        })
        .then(kTitle, wintest::acknowledge);
    EXPECT_TRUE(driver.waitUntilDone(kPatience)) << ::testing::PrintToString(driver.seen());
    EXPECT_EQ(waitForEnd(), 0u);

    ASSERT_EQ(driver.seen().size(), 3u);
    EXPECT_EQ(driver.seen()[2].rfind(std::string(kTitle) + " | Proceso finalizado\n\nCarpeta de intercambio: ", 0), 0u)
        << driver.seen()[2];
    EXPECT_EQ(outcome(), expectedIni("1"));
    for (const char* table : {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "CURSOST.DBF", "GRUPOST.DBF", "ASIGT.DBF",
                              "DIASHORAST.DBF", "DIASHORAST2.DBF", "PERIODOS.DBF"})
        EXPECT_TRUE(std::filesystem::is_regular_file(exchange / table)) << table;
}

// Horavia closing its window takes the converter with it, and the outcome is still left.
TEST_F(HoravianHost, TheHostWindowGoingAwayEndsTheConverterWithItsOutcome) {
    start("abrir");
    const ULONGLONG end = GetTickCount64() + kPatience;
    while (wintest::windowsWithCaption(converter.dwProcessId, wintest::wide(kMainCaption)).empty() &&
           FindWindowExW(host, nullptr, nullptr, wintest::wide(kMainCaption).c_str()) == nullptr &&
           GetTickCount64() < end)
        wintest::pump(50);
    DestroyWindow(host);
    host = nullptr;
    EXPECT_EQ(waitForEnd(), 0u);
    EXPECT_EQ(outcome(), expectedIni("0"));
}

}  // namespace
