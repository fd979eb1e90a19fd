// The Win32 frame dialog over the frame question: that it draws the question and forwards the
// selection, the frame clicked last, Continuar and giving the choice up to it; a document with
// nothing to choose, F1 and where it is placed. What the question decides is tested in
// tests/export/FrameQuestionTest.cpp.
#include "app/win32/Plantihoras.h"
#include "model/support/TestFiles.h"
#include "support/FrameDocuments.h"
#include "win32/support/DialogDriver.h"
#include "win32/support/RecordingHelp.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using app::win32::TPlantillas;
using State = exportrun::FrameQuestion::State;

const char kCaption[] = "Planillas, Marcos o Jornadas Horarias";

class Win32Plantillas : public ::testing::Test {
protected:
    std::filesystem::path folder = apptest::makeTempFolder();
    std::filesystem::path threeFrames = folder / "tres.xml";
    wintest::RecordingHelp help;

    void SetUp() override { apptest::writeFile(threeFrames, apptest::kThreeFrames); }

    // Shows the dialog on the frame question of `document` over `owner`, lets `act` work on it and
    // then answers the messages it shows. The question comes back as the dialog left it.
    exportrun::FrameQuestion run(const std::filesystem::path& document, const std::function<void(HWND)>& act,
                                 std::vector<std::string>* seen = nullptr, int messages = 0, HWND owner = nullptr) {
        wintest::DialogDriver driver;
        driver.then(kCaption, act);
        for (int i = 0; i < messages; ++i) driver.then("DuzezErozaraDiruzidu", wintest::acknowledge);
        auto question = apptest::questionOf(document);
        TPlantillas(question, &help).exec(owner);
        if (seen != nullptr) *seen = driver.seen();
        EXPECT_TRUE(driver.done());
        return question;
    }

    // "TARDE@1" (cp1252): every chosen frame's code and record.
    static std::vector<std::string> chosen(const exportrun::FrameQuestion& question) {
        std::vector<std::string> frames;
        if (!question.selection()) return frames;
        for (const auto& frame : {std::optional(question.selection()->first()), question.selection()->second()})
            if (frame) frames.push_back(frame->code + "@" + std::to_string(frame->record));
        return frames;
    }

    static std::wstring itemText(HWND list, int index) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, index, 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
};

// Continuar forwards the list's selection (set here without a notification) to the question's
// closing check and shows its message: one or two frames are chosen with their places in the
// list; none or three are refused (and the run asks again).
TEST_F(Win32Plantillas, ContinuarClosesThroughTheQuestionsCheck) {
    struct Case { std::vector<int> selected; State state; std::vector<std::string> frames; const char* message; };
    const Case cases[] = {
        {{1}, State::Chosen, {"TARDE@1"}, nullptr},
        {{0, 2}, State::Chosen, {"MA\xD1""ANA@0", "CODIGOLARG@2"}, nullptr},
        {{}, State::Refused, {}, "Debe al menos seleccionar 1 Marco Horario."},
        {{0, 1, 2}, State::Refused, {},
         "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        std::vector<std::string> seen;
        const auto question = run(threeFrames, [&c](HWND dialog) {
            for (int i : c.selected) SendDlgItemMessageW(dialog, TPlantillas::ListBox2, LB_SETSEL, TRUE, i);
            wintest::press(dialog, TPlantillas::BitBtnContinuar);
        }, &seen, c.message != nullptr ? 1 : 0);
        EXPECT_EQ(question.state(), c.state);
        EXPECT_EQ(chosen(question), c.frames);
        if (c.message != nullptr) {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[1], std::string("DuzezErozaraDiruzidu | ") + c.message);
        }
    }
}

// The details and the slots are those of the frame clicked last; the close box and Escape give
// the choice up.
TEST_F(Win32Plantillas, ShowsTheFrameClickedLastAndTheCloseBoxOrEscapeCancel) {
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "Escape");
        std::vector<std::wstring> labels, slots;
        const auto question = run(threeFrames, [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, TPlantillas::ListBox2);
            SendMessageW(list, LB_SETCARETINDEX, 1, FALSE);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(TPlantillas::ListBox2, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
            for (int id : {TPlantillas::LabelNombre, TPlantillas::LabelPlanFec1, TPlantillas::LabelPlanFec2}) {
                wchar_t text[64] = {};
                GetDlgItemTextW(dialog, id, text, 64);
                labels.push_back(text);
            }
            HWND hours = GetDlgItem(dialog, TPlantillas::ListBox1);
            for (int i = 0; i < SendMessageW(hours, LB_GETCOUNT, 0, 0); ++i) slots.push_back(itemText(hours, i));
            if (closeBox)
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            else
                wintest::press(dialog, IDCANCEL);
        });
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"Tarde", L"15/09/2024", L"20/06/2025"}));
        EXPECT_EQ(slots, std::vector<std::wstring>{L"1ª 15:00-15:55"});
        EXPECT_EQ(question.shownItem(), 1);
        EXPECT_EQ(question.state(), State::GivenUp);
        EXPECT_FALSE(question.selection());
    }
}

TEST_F(Win32Plantillas, IsLaidOutAsTheFormWithTheFramesListedAndTheFirstShown) {
    LONG_PTR listStyle = 0;
    bool comboVisible = true;
    RECT client{}, list{};
    std::vector<std::wstring> items;
    std::wstring name;
    run(threeFrames, [&](HWND dialog) {
        GetClientRect(dialog, &client);
        HWND listBox2 = GetDlgItem(dialog, TPlantillas::ListBox2);
        listStyle = GetWindowLongPtrW(listBox2, GWL_STYLE);
        GetWindowRect(listBox2, &list);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
        for (int i = 0; i < 3; ++i) items.push_back(itemText(listBox2, i));
        comboVisible = IsWindowVisible(GetDlgItem(dialog, TPlantillas::ComboBoxPlantilla));
        wchar_t text[64] = {};
        GetDlgItemTextW(dialog, TPlantillas::LabelNombre, text, 64);
        name = text;
        wintest::press(dialog, IDCANCEL);
    });
    EXPECT_EQ(client.right, 370);
    EXPECT_EQ(client.bottom, 282);
    EXPECT_EQ(list.left, 16);
    EXPECT_EQ(list.top, 103);
    EXPECT_EQ(list.right, 16 + 127);
    EXPECT_EQ(list.bottom, 103 + 45);
    EXPECT_NE(listStyle & LBS_EXTENDEDSEL, 0);
    EXPECT_FALSE(comboVisible);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"MAÑANA", L"TARDE", L"CODIGOLARGO12"}));
    EXPECT_EQ(name, L"Jornada de mañana");
}

// With fewer than two frames there is nothing to choose: Continuar says so and cancels, or the
// user would be asked again for ever.
TEST_F(Win32Plantillas, ADocumentWithNothingToChooseCancelsOnContinuar) {
    const auto oneFrame = folder / "una.xml";
    apptest::writeFile(oneFrame, apptest::kOneFrame);
    std::vector<std::string> seen;
    const auto question = run(oneFrame, [](HWND dialog) { wintest::press(dialog, TPlantillas::BitBtnContinuar); },
                              &seen, 1);
    EXPECT_EQ(question.state(), State::GivenUp);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "DuzezErozaraDiruzidu | El documento " + oneFrame.string() +
                           " no ofrece ningún Marco Horario que elegir: no se puede leer o tiene menos de dos.");
}

TEST_F(Win32Plantillas, F1OpensTheFramesHelpPage) {
    run(threeFrames, [this](HWND dialog) {
        SetForegroundWindow(dialog);
        wintest::typeKey(VK_F1);
        WaitForSingleObject(help.wasAsked, 20000);
        wintest::press(dialog, IDCANCEL);
    });
    EXPECT_EQ(help.asked, std::vector<int>{5});
}

// Over the main window, and wholly inside the screen's work area even when the main window is
// near its edge; in the middle of the screen when the main window is not shown yet.
TEST_F(Win32Plantillas, IsPlacedOverTheMainWindowAndWhollyOnTheScreen) {
    MONITORINFO screen{};
    screen.cbSize = sizeof(screen);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &screen);
    const RECT work = screen.rcWork;
    enum class Centre { OverTheWindow, NotChecked, OverTheScreen };
    struct Case { int x, y; bool shown; Centre centre; };
    const Case cases[] = {
        {100, 80, true, Centre::OverTheWindow},
        {work.right - 150, work.bottom - 60, true, Centre::NotChecked},  // would stick out
        {100, 80, false, Centre::OverTheScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        HWND owner = CreateWindowExW(0, L"STATIC", L"MForm", WS_POPUP | WS_CAPTION, c.x, c.y, 640, 300, nullptr,
                                     nullptr, nullptr, nullptr);
        if (c.shown) ShowWindow(owner, SW_SHOWNOACTIVATE);
        RECT placed{}, over{};
        GetWindowRect(owner, &over);
        run(threeFrames, [&placed](HWND dialog) {
            GetWindowRect(dialog, &placed);
            wintest::press(dialog, IDCANCEL);
        }, nullptr, 0, owner);
        DestroyWindow(owner);
        EXPECT_GE(placed.left, work.left);
        EXPECT_GE(placed.top, work.top);
        EXPECT_LE(placed.right, work.right);
        EXPECT_LE(placed.bottom, work.bottom);
        if (c.centre == Centre::NotChecked) continue;
        const RECT centreOf = c.centre == Centre::OverTheWindow ? over : work;
        EXPECT_NEAR((placed.left + placed.right) / 2, (centreOf.left + centreOf.right) / 2, 1);
        EXPECT_NEAR((placed.top + placed.bottom) / 2, (centreOf.top + centreOf.bottom) / 2, 1);
    }
}

}  // namespace
