// The Win32 main window in this process: its controls where the form puts them, Enter, the keys,
// the run's ends, the finished box and a host handle that names no window. Modal dialogs are
// answered by a DialogDriver while their loops run.
#include "app/win32/DialogPrompts.h"
#include "app/win32/MainForm.h"
#include "exchange/ResultHistory.h"
#include "model/support/ScriptedRuns.h"
#include "model/support/TestFiles.h"
#include "platform/RunError.h"
#include "win32/support/DialogDriver.h"
#include "win32/support/RecordingHelp.h"

#include <commdlg.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

namespace {

using app::win32::MForm;

// The value is in milliseconds, since runLoop adds it to GetTickCount64, so a stuck dialog ends
// the loop after 20 s and the following ASSERT prints the captions seen instead of hanging the
// test.
constexpr DWORD kPatience = 20000;  // for a dialog to show and be answered; never reached when all goes well

// Each test gets a fresh temporary folder for every file the form touches, a ScriptedRuns that
// records the runs the form starts, and a RecordingHelp that records the help contexts asked for.
class Win32MainForm : public ::testing::Test {
protected:
    std::filesystem::path folder = apptest::makeTempFolder();
    // Tests read runs.exports to see what an export was given, and set runs.onImport to script
    // what an import does.
    apptest::ScriptedRuns runs;
    wintest::RecordingHelp help;
    // Set to true only by the callback that makeForm hands to the form.
    bool ended = false;

    // Every ModelSetup path points inside `folder`, so a test reads and writes only its own files.
    // Arguments are the form's command line, for example {"abrir", "7FFFFFF0"} for a host handle.
    // ktemp, when given, is the folder the KTEMP variable would name.
    std::unique_ptr<MForm> makeForm(std::vector<std::string> arguments = {},
                                    std::optional<std::filesystem::path> ktemp = std::nullopt) {
        app::ModelSetup setup;
        setup.iniFile = folder / "Horavia.ini";
        setup.bundledReferenceTable = folder / "NIVELEX.DBF";
        setup.horaviaExchangeFolder = folder / "KTEMP";
        setup.ktemp = std::move(ktemp);
        setup.settingsFile = folder / "settings.ini";
        setup.keptResults = folder / "datos";
        // The form's window already exists once construction returns: a message raised during
        // construction is shown before makeForm returns, which is why some tests set up their
        // DialogDriver before calling it.
        return std::make_unique<MForm>(std::move(arguments),
                                       app::win32::FormServices{runs, help, setup, [this] { ended = true; }});
    }

    // The program's loop, until `done` or the patience runs out.
    static void runLoop(MForm& form, const std::function<bool()>& done) {
        // The deadline is computed once, so the whole wait is bounded by kPatience however many
        // rounds the loop takes.
        const ULONGLONG end = GetTickCount64() + kPatience;
        // `done` is checked before each round. Every message goes through form.preTranslate, as in
        // the program's own loop, so keys such as Enter, F1 and the Ctrl shortcuts are handled as
        // they would be for a user.
        while (!done() && GetTickCount64() < end)
            wintest::pump(20, [&form](MSG& message) { return form.preTranslate(message); });
    }

    // GetWindowRect gives screen coordinates. MapWindowPoints from the desktop (nullptr) to the
    // parent converts both corners, the RECT read as two POINTs, into the parent's client
    // coordinates the layout table uses.
    static RECT placeOf(HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

TEST_F(Win32MainForm, ControlsSitWhereTheFormPutsThem) {
    auto form = makeForm();
    HWND window = form->handle();
    ASSERT_NE(window, nullptr);

    // Each place is left, top, right and bottom in the form's client area; for example &Salir
    // spans 256..345 by 200..225, which is 89 by 25 pixels.
    struct Case { int id; const wchar_t* windowClass; const char* caption; RECT place; };
    const Case cases[] = {
        {MForm::Label1, L"Static", "DuzezErozaraDiruzidu v1.0", {8, 240, 238, 253}},
        {MForm::BClose, L"Button", "&Salir", {256, 200, 345, 225}},
        {MForm::Button1, L"Button", "F1 Ayuda", {264, 232, 339, 257}},
        {MForm::Label3, L"Static", "Transformar datos desde Veltrana hacia Horavia ", {25, 24, 290, 81}},
        {MForm::BExportar, L"Button", "OK", {97, 120, 186, 145}},
        {MForm::Label4, L"Static", "Transformar datos desde Horavia hacia Veltrana", {324, 24, 629, 81}},
        {MForm::BImportar, L"Button", "OK", {412, 120, 501, 145}},
    };
    for (const Case& c : cases) {
        // Names the failing entry by its caption, because one loop checks all seven controls.
        SCOPED_TRACE(c.caption);
        HWND control = GetDlgItem(window, c.id);
        ASSERT_NE(control, nullptr);
        wchar_t name[32] = {};
        GetClassNameW(control, name, 32);
        // Compared without case, since window class names are not case-sensitive ("Static" and
        // "STATIC" are the same class).
        EXPECT_EQ(lstrcmpiW(name, c.windowClass), 0);
        std::wstring text(128, L'\0');
        // GetWindowTextW returns the count copied, without the terminator, so the resize trims the
        // buffer to the caption, which is then compared as UTF-8 against the char literals.
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), 128)));
        EXPECT_EQ(wintest::utf8(text), c.caption);
        const RECT r = placeOf(control);
        EXPECT_EQ(r.left, c.place.left);
        EXPECT_EQ(r.top, c.place.top);
        EXPECT_EQ(r.right, c.place.right);
        EXPECT_EQ(r.bottom, c.place.bottom);
    }
    // A non-zero BM_GETIMAGE for IMAGE_ICON means each of the three buttons carries an icon;
    // streaming `id` names the one that has none.
    for (int id : {MForm::BClose, MForm::BExportar, MForm::BImportar})
        EXPECT_NE(SendDlgItemMessageW(window, id, BM_GETIMAGE, IMAGE_ICON, 0), 0) << id;

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 632);
    EXPECT_EQ(client.bottom, 266);
    // No sizing frame and no minimise or maximise box, but a caption and a system menu: a
    // fixed-size window that can still be closed from its title bar.
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    wchar_t caption[128] = {};
    GetWindowTextW(window, caption, 128);
    EXPECT_STREQ(caption, L"Exportar e importar datos entre Horavia y Veltrana");
}

// The export button has the focus and is the default one; the open dialog returns a typed name
// that does not exist; a finished run disables both run buttons and the focus leaves them.
TEST_F(Win32MainForm, EnterRightAfterTheStartExportsAndAFinishedRunDisablesTheRunButtons) {
    auto form = makeForm();
    ASSERT_TRUE(form->show());
    HWND window = form->handle();
    EXPECT_EQ(GetFocus(), GetDlgItem(window, MForm::BExportar));
    // The low word of DM_GETDEFID is the default button's id.
    EXPECT_EQ(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)), MForm::BExportar);

    const auto typed = folder / "nuevo.xml";
    // The steps are answered in the order given: first the open dialog's title, then the message
    // box's caption.
    wintest::DialogDriver driver;
    driver.then("Archivo XML para exportar", [&typed](HWND dialog) { wintest::openFile(dialog, typed.wstring()); })
        .then("DuzezErozaraDiruzidu", wintest::acknowledge);
    // Posted rather than sent, so the key reaches the form through runLoop's pump and
    // preTranslate, like a real keypress.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    runLoop(*form, [&driver] { return driver.done(); });

    // On a timeout this prints every "caption | text" the driver answered.
    ASSERT_TRUE(driver.done()) << ::testing::PrintToString(driver.seen());
    ASSERT_EQ(runs.exports.size(), 1u);
    // equivalent compares the folders as files on disk, so two spellings of the same temporary
    // folder still match.
    EXPECT_TRUE(std::filesystem::equivalent(runs.exports[0].parent_path(), folder));
    EXPECT_EQ(runs.exports[0].filename(), "nuevo.xml");
    EXPECT_EQ(driver.seen().back(), "DuzezErozaraDiruzidu | Proceso finalizado");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, MForm::BExportar)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, MForm::BImportar)));
    // Once both run buttons are disabled, the focus is expected on Salir.
    EXPECT_EQ(GetFocus(), GetDlgItem(window, MForm::BClose));
    EXPECT_EQ(form->model().codigoResultado(), 1);
}

TEST_F(Win32MainForm, TheCursorIsTheHourglassWhileARunWorksAndAFailureIsInTheErrorBox) {
    auto form = makeForm();
    ASSERT_TRUE(form->show());
    HCURSOR during = nullptr;
    // The scripted import turns the busy cursor on, records the cursor at that moment, then fails
    // with a RunError whose text must reach the error box unchanged.
    runs.onImport = [&during](const app::RunPlaces&, run::RunFrontEnd& frontEnd) -> run::RunOutcome {
        frontEnd.setBusy(true);
        during = GetCursor();
        throw platform::RunError("No se encuentra SOLUC.DBF en la carpeta de intercambio.");
    };
    wintest::DialogDriver driver;
    driver.then("Archivo XML para importar", [this](HWND dialog) { wintest::openFile(dialog, (folder / "a.xml").wstring()); })
        .then("DuzezErozaraDiruzidu", wintest::acknowledge);
    // A posted BN_CLICKED from BImportar acts as a click on the import button.
    PostMessageW(form->handle(), WM_COMMAND, MAKEWPARAM(MForm::BImportar, BN_CLICKED), 0);
    runLoop(*form, [&driver] { return driver.done(); });

    ASSERT_TRUE(driver.done()) << ::testing::PrintToString(driver.seen());
    EXPECT_EQ(during, LoadCursorW(nullptr, IDC_WAIT));
    // After the failure the hourglass is gone again.
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(driver.seen().back(), "DuzezErozaraDiruzidu | No se encuentra SOLUC.DBF en la carpeta de intercambio.");
    // Unlike a finished run, a failed one leaves the import button enabled.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(form->handle(), MForm::BImportar)));
}

// F1, Ctrl+K and Ctrl+N from the keyboard reach the model: help at context 3, the message that
// KTEMP decides the folder, and the table dialog.
TEST_F(Win32MainForm, TheWindowsKeysReachTheModel) {
    // A ktemp path is given so that Ctrl+K answers with the message that KTEMP decides the folder.
    auto form = makeForm({}, folder / "de-ktemp");
    ASSERT_TRUE(form->show());
    // The typed keys go to the foreground window, so the form must be that window.
    SetForegroundWindow(form->handle());
    wintest::DialogDriver driver;
    driver.then("DuzezErozaraDiruzidu", wintest::acknowledge)
        .then("Tabla de referencia de niveles y estudios (NIVELEX.DBF)",
              [](HWND dialog) { wintest::press(dialog, IDCANCEL); });
    // Each key waits for its own effect before the next is typed: F1 until help is asked for,
    // Ctrl+K until its message has been answered, and Ctrl+N until the table dialog is cancelled.
    wintest::typeKey(VK_F1);
    runLoop(*form, [this] { return !help.asked.empty(); });
    wintest::typeKey('K', true);
    runLoop(*form, [&driver] { return driver.seen().size() == 1; });
    wintest::typeKey('N', true);
    runLoop(*form, [&driver] { return driver.done(); });

    EXPECT_EQ(help.asked, std::vector<int>{3});
    ASSERT_TRUE(driver.done()) << ::testing::PrintToString(driver.seen());
    EXPECT_EQ(driver.seen()[0], "DuzezErozaraDiruzidu | La carpeta de intercambio la indica la variable de entorno "
                                "KTEMP: " + (folder / "de-ktemp").string() +
                                    ".\nPara elegir otra aquí, quite esa variable.");
}

// Ctrl+H: the history's task dialog lists the kept result; Restaurar… asks first, and the
// question's Cancelar leaves the result, its Restaurar puts the kept one back.
TEST_F(Win32MainForm, ControlHRestoresAKeptResultAfterTheQuestion) {
    const auto result = folder / "ZuzezivedOvivizuhorario.xml";
    // prepare() is called while the result holds "primero" and keep() after "segundo" is written,
    // so the kept copy is "primero" and the live file is "segundo". The block ends the history
    // before the form opens.
    apptest::writeFile(result, "primero");
    {
        exchange::ResultHistory history(result, folder / "datos");
        auto keeping = history.prepare();
        apptest::writeFile(result, "segundo");
        keeping.keep();
    }
    auto form = makeForm({}, folder / "KTEMP");
    ASSERT_TRUE(form->show());
    // No comes first: it must leave "segundo" in place, so that the Yes pass can show that
    // restoring brings back "primero".
    for (const int answer : {app::win32::kQuestionNo, app::win32::kQuestionYes}) {
        SCOPED_TRACE(answer);
        // Re-done on each pass because the previous pass's dialogs held the foreground.
        SetForegroundWindow(form->handle());
        wintest::DialogDriver driver;
        driver.then("DuzezErozaraDiruzidu - Historial", [](HWND dialog) {
                  // Selects the only kept entry before asking to restore it.
                  wintest::press(dialog, app::win32::kHistoryFirstEntry);
                  wintest::press(dialog, app::win32::kHistoryRestore);
              })
            .then("DuzezErozaraDiruzidu", [answer](HWND dialog) { wintest::press(dialog, answer); });
        // The message that the result is back comes from inside the key's handler, so the same
        // driver answers it.
        if (answer == app::win32::kQuestionYes) driver.then("DuzezErozaraDiruzidu", wintest::acknowledge);
        // The second argument makes it Ctrl+H.
        wintest::typeKey('H', true);
        runLoop(*form, [&driver] { return driver.done(); });
        ASSERT_TRUE(driver.done()) << ::testing::PrintToString(driver.seen());
        EXPECT_EQ(apptest::readFile(result), answer == app::win32::kQuestionYes ? "primero" : "segundo");
        if (answer == app::win32::kQuestionYes) {
            EXPECT_NE(driver.seen().back().find(" restaurado en " + result.string()), std::string::npos)
                << driver.seen().back();
        }
    }
}

TEST_F(Win32MainForm, AHostHandleThatNamesNoWindowIsToldAndTheWindowStaysOnItsOwn) {
    // Set up before makeForm because the message about the handle appears while the form is being
    // built.
    wintest::DialogDriver driver;
    driver.then("DuzezErozaraDiruzidu", wintest::acknowledge);
    // "7FFFFFF0" is a handle that names no window.
    auto form = makeForm({"abrir", "7FFFFFF0"});
    EXPECT_EQ(driver.seen(), std::vector<std::string>{
        "DuzezErozaraDiruzidu | No existe ninguna ventana con el identificador 7FFFFFF0, así que el convertidor no "
        "puede colocarse dentro de Horavia. Se abre como ventana independiente."});
    // Host mode stays 0 and the window keeps its caption, so it opens as an ordinary top-level
    // window.
    EXPECT_EQ(form->model().modoHost(), 0);
    EXPECT_NE(GetWindowLongPtrW(form->handle(), GWL_STYLE) & WS_CAPTION, 0);
}

// "Proceso finalizado" first, what the run did under it, the warnings apart, and the warning icon
// when there are any.
TEST(Win32Prompts, TheFinishedBoxShowsWhatTheRunDidAndItsWarnings) {
    run::RunSummary summary;
    summary.run = "importar";
    summary.exchangeDir = "C:\\KTEMP";
    summary.resultFile = "C:\\datos\\ZuzezivedOvivizuhorario.xml";
    summary.teachers = 2;
    summary.lessons = 3;
    HICON plainIcon = nullptr, warnedIcon = nullptr;
    // Builds a box handler that fills the given HICON. Every child is asked for STM_GETICON and
    // the last non-null answer is kept, then the box is acknowledged. The handler stores a
    // reference, so plainIcon and warnedIcon must outlive both calls.
    const auto iconOf = [](HICON& icon) {
        return [&icon](HWND box) {
            EnumChildWindows(box, [](HWND child, LPARAM found) -> BOOL {
                if (auto shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)); shown != nullptr)
                    *reinterpret_cast<HICON*>(found) = shown;
                return TRUE;
            }, reinterpret_cast<LPARAM>(&icon));
            wintest::acknowledge(box);
        };
    };
    wintest::DialogDriver driver;
    driver.then("DuzezErozaraDiruzidu", iconOf(plainIcon)).then("DuzezErozaraDiruzidu", iconOf(warnedIcon));
    // With no warnings the box shows the information icon. After the warning is added below, the
    // same summary shows the warning icon and an "Avisos" section.
    app::win32::finished(nullptr, summary);
    // A warning is rendered as "• text: names.", here "1 clase de SOLUC no tiene día (DIA 0): GLA
    // MAT en 1A.".
    summary.warnings.push_back({"sin-colocar", "1 clase de SOLUC no tiene día (DIA 0)", 1, {"GLA MAT en 1A"}});
    app::win32::finished(nullptr, summary);

    // The folder, the result and the counts, each on its own line under "Proceso finalizado".
    const std::string plain = "Proceso finalizado\n\nCarpeta de intercambio: C:\\KTEMP\n"
                              "Resultado: C:\\datos\\ZuzezivedOvivizuhorario.xml\n"
                              "Contiene el horario de 2 profesores con 3 clases.";
    ASSERT_EQ(driver.seen().size(), 2u);
    EXPECT_EQ(driver.seen()[0], "DuzezErozaraDiruzidu | " + plain);
    EXPECT_EQ(driver.seen()[1], "DuzezErozaraDiruzidu | " + plain +
                                    "\n\nAvisos:\n• 1 clase de SOLUC no tiene día (DIA 0): GLA MAT en 1A.");
    EXPECT_EQ(plainIcon, LoadIconW(nullptr, IDI_INFORMATION));
    EXPECT_EQ(warnedIcon, LoadIconW(nullptr, IDI_WARNING));
}

// What the run changed comes after what it did, short: three names of each sort at most.
TEST(Win32Prompts, TheFinishedBoxShowsWhatTheRunChangedWithAFewNames) {
    run::RunSummary summary;
    summary.run = "exportar";
    summary.exchangeDir = "C:\\KTEMP";
    summary.changes.emplace();
    summary.changes->against = "a las tablas anteriores";
    run::KindChanges teachers{"profesores", "Profesores", {}, {}, {}, {}};
    // Four names are added but only the first three are listed, followed by "…", while the count
    // still says 4 altas.
    for (const char* name : {"Sanz, Luis", "Vidal, Marta", "Ortiz, Juan", "Ruiz, Eva"}) teachers.added.add(name);
    // Aulas has no changes, so it is listed after "Sin cambios:" by its lowercase name rather than
    // under its own bullet.
    summary.changes->kinds = {teachers, {"aulas", "Aulas", {}, {}, {}, {}}};
    wintest::DialogDriver driver;
    driver.then("DuzezErozaraDiruzidu", wintest::acknowledge);
    app::win32::finished(nullptr, summary);
    EXPECT_EQ(driver.seen(), std::vector<std::string>{
                                 "DuzezErozaraDiruzidu | Proceso finalizado\n\nCarpeta de intercambio: C:\\KTEMP\n\n"
                                 "Cambios respecto a las tablas anteriores:\n"
                                 "• Profesores: 4 altas (Sanz, Luis, Vidal, Marta, Ortiz, Juan, …).\n"
                                 "• Sin cambios: aulas."});
}

// The question's buttons carry the model's words; the first is true, the other and the close box
// false.
TEST(Win32Prompts, TheQuestionAnswersWithItsNamedButtons) {
    struct Case { const wchar_t* pressed; bool expected; };
    // A null `pressed` closes the box with WM_CLOSE, and that must read as false, the same as the
    // second button.
    for (const Case c : {Case{L"Elegir carpeta…", true}, Case{L"Cancelar", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.expected);
        std::vector<std::wstring> buttons;
        wintest::DialogDriver driver;
        driver.then("DuzezErozaraDiruzidu", [&](HWND box) {
            // Read before pressing, while the box still exists.
            buttons = wintest::buttonTexts(box);
            if (c.pressed != nullptr)
                wintest::click(box, c.pressed);
            else
                PostMessageW(box, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(app::win32::question(nullptr, "¿Quiere elegir ahora la carpeta?", "Elegir carpeta…", "Cancelar"),
                  c.expected);
        EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Elegir carpeta…", L"Cancelar"}));
    }
}

// The question before replacing a result: its second button is the default, so Enter never
// replaces anything; only the first button goes on.
TEST(Win32Prompts, TheConfirmationDefaultsToItsSecondButton) {
    struct Case { const wchar_t* pressed; bool expected; };
    for (const Case c : {Case{L"Importar de todos modos", true}, Case{L"No importar", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.expected);
        std::wstring defaultButton;
        wintest::DialogDriver driver;
        driver.then("DuzezErozaraDiruzidu", [&](HWND box) {
            // The low word is only a button id when HIWORD is DC_HASDEFID; otherwise `text` stays
            // empty and the check below fails.
            const LRESULT id = SendMessageW(box, DM_GETDEFID, 0, 0);
            wchar_t text[64] = {};
            if (HIWORD(id) == DC_HASDEFID) GetWindowTextW(GetDlgItem(box, LOWORD(id)), text, 64);
            defaultButton = text;
            if (c.pressed != nullptr)
                wintest::click(box, c.pressed);
            else
                PostMessageW(box, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(app::win32::confirm(nullptr, "¿Quiere importar de todos modos?", "Importar de todos modos",
                                      "No importar"),
                  c.expected);
        EXPECT_EQ(defaultButton, L"No importar");
    }
}

// The width `text` takes in the font `window` draws with (`font`, or the window's own).
int textWidth(HWND window, const std::wstring& text, HFONT font = nullptr) {
    // When no font is given, the window's own WM_GETFONT font is measured.
    if (font == nullptr) font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The previous font is put back before the DC is released, so the window's DC is left as it
    // was found.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// Each visible child of `window` of class `windowClass`, with its text and its client width.
struct Child { HWND window; std::wstring text; int width; };
std::vector<Child> childrenOf(HWND window, const wchar_t* windowClass) {
    // The enumeration callback is a captureless lambda so that it converts to a plain function
    // pointer; the class and the results travel through the LPARAM instead.
    struct Search { const wchar_t* windowClass; std::vector<Child> found; } search{windowClass, {}};
    EnumChildWindows(window, [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        // Returning TRUE keeps the enumeration going. EnumChildWindows also visits grandchildren,
        // so nested controls are found too.
        if (lstrcmpiW(name, s->windowClass) != 0 || !IsWindowVisible(child)) return TRUE;
        std::wstring text(256, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), 256)));
        RECT client{};
        GetClientRect(child, &client);
        // The client rectangle starts at 0, so `right` is the width.
        s->found.push_back({child, text, client.right});
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// "Elegir carpeta…" is longer than the words the task dialog sizes its buttons for: each button
// still holds its whole text, and the two do not overlap.
TEST(Win32Prompts, TheQuestionsButtonsHoldTheirWholeWords) {
    std::vector<Child> buttons;
    std::vector<int> textWidths;
    std::vector<RECT> places;
    wintest::DialogDriver driver;
    driver.then("DuzezErozaraDiruzidu", [&](HWND box) {
        buttons = childrenOf(box, L"Button");
        for (const Child& b : buttons) {
            textWidths.push_back(textWidth(b.window, b.text));
            RECT r{};
            GetWindowRect(b.window, &r);
            places.push_back(r);
        }
        wintest::click(box, L"Cancelar");
    });
    EXPECT_FALSE(app::win32::question(nullptr, "No existe la carpeta de intercambio C:\\KTEMP. Créela o indique otra.",
                                      "Elegir carpeta…", "Cancelar"));
    ASSERT_EQ(buttons.size(), 2u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(wintest::utf8(buttons[i].text));
        // Each button needs at least 8 pixels beyond its text, so no word is clipped at the edges.
        EXPECT_GE(buttons[i].width, textWidths[i] + 8);
    }
    RECT overlap{};
    // Both rectangles are in screen coordinates, and IntersectRect returns false only when they
    // share no pixel.
    EXPECT_FALSE(IntersectRect(&overlap, &places[0], &places[1]));
}

// The folder browser's caption and the title above its tree show whole, not cut in the middle.
TEST(Win32Prompts, TheFolderDialogShowsItsWholeTitle) {
    const std::wstring title = L"Carpeta de intercambio de Horavia";
    int frameWidth = 0, captionNeeds = 0, labelWidth = -1, labelNeeds = 0;
    wintest::DialogDriver driver;
    driver.then("Carpeta de intercambio de Horavia", [&](HWND dialog) {
        RECT frame{};
        GetWindowRect(dialog, &frame);
        frameWidth = frame.right - frame.left;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
        // The caption needs the title's width in the caption font plus two caption-button widths
        // (SM_CXSIZE).
        captionNeeds = textWidth(dialog, title, captionFont) + 2 * GetSystemMetrics(SM_CXSIZE);
        // The font was created here, so it is deleted here.
        DeleteObject(captionFont);
        for (const Child& label : childrenOf(dialog, L"Static"))
            if (label.text == title) {
                // If no label carries the title, labelWidth stays -1 and the check below fails.
                labelWidth = label.width;
                labelNeeds = textWidth(label.window, title);
            }
        wintest::press(dialog, IDCANCEL);
    });
    const auto folder = apptest::makeTempFolder();
    // Cancelling the browser yields no folder.
    EXPECT_EQ(app::win32::chooseFolder(nullptr, wintest::utf8(title), folder), std::nullopt);
    ASSERT_TRUE(driver.done());
    EXPECT_GE(frameWidth, captionNeeds);
    EXPECT_GE(labelWidth, labelNeeds);
    std::filesystem::remove_all(folder);
}

// With no document and no remembered folder the open dialog starts in Documents, not in the
// program's folder, and its title names the run.
TEST(Win32Prompts, TheFirstOpenDialogStartsInDocuments) {
    // CDM_GETFOLDERPATH writes into this buffer of up to MAX_PATH characters.
    std::wstring shown(MAX_PATH, L'\0');
    wintest::DialogDriver driver;
    driver.then("Archivo XML para exportar", [&shown](HWND dialog) {
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown.data()));
        wintest::press(dialog, IDCANCEL);
    });
    // Empty arguments mean no document and no remembered folder, so the dialog must choose its own
    // starting folder.
    EXPECT_EQ(app::win32::openXmlFile(nullptr, "Archivo XML para exportar", {}, {}), std::nullopt);
    ASSERT_TRUE(driver.done());
    // Trims the buffer at the first null, so the comparison sees only the path.
    shown.resize(wcslen(shown.c_str()));
    const std::wstring documents = app::win32::documentsFolder().wstring();
    // Guards against an empty Documents path matching an empty answer.
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(lstrcmpiW(shown.c_str(), documents.c_str()), 0) << wintest::utf8(shown);
}

}  // namespace
