// The time-frame dialog over the frame question of small documents: that it draws the question,
// and forwards Ctrl-click selection, the frame clicked last and its closing to it. What the
// question decides is tested in tests/export/FrameQuestionTest.cpp.
#include "app/gui/Plantihoras.h"

#include "support/FrameDocuments.h"
#include "support/Scripted.h"
#include "text/Cp1252.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using State = exportrun::FrameQuestion::State;

// Reads every row's text in order, so a test can compare a list's whole content with one
// QStringList; an empty list gives an empty QStringList.
QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// "MAÑANA@0" (in UTF-8): every chosen frame's code and record.
QStringList chosen(const exportrun::FrameQuestion& question) {
    // A question with no selection yields an empty list, which is what the refused and given-up
    // cases expect.
    QStringList frames;
    if (!question.selection()) return frames;
    // The first frame is wrapped in an optional so it shares one loop with the second, which is
    // skipped when empty; codes are turned from CP1252 into UTF-8 so "MAÑANA" matches the test's
    // literal.
    for (const auto& frame : {std::optional(question.selection()->first()), question.selection()->second()})
        if (frame) frames << QString::fromStdString(text::utf8FromCp1252(frame->code)) + "@" + QString::number(frame->record);
    return frames;
}

// Each test gets its own temporary folder, removed in the destructor; the question is optional so
// every open can build a fresh one, and the dialog is built over it.
struct Plantihoras : ::testing::Test {
    std::filesystem::path folder = apptest::makeTempFolder();
    apptest::ScriptedPrompts prompts;
    apptest::RecordingHelp help;
    std::optional<exportrun::FrameQuestion> question;
    std::unique_ptr<app::TPlantillas> dialog;

    ~Plantihoras() override { std::filesystem::remove_all(folder); }

    // Writes the document, builds its question and shows a new dialog over it, waiting until the
    // window is exposed so geometry checks and mouse clicks act on a laid-out window.
    app::TPlantillas& open(const std::string& xml) {
        const auto document = folder / "horario.xml";
        apptest::writeFile(document, xml);
        // The old dialog is destroyed before the question it was given is replaced by emplace.
        dialog.reset();
        question.emplace(apptest::questionOf(document));
        dialog = std::make_unique<app::TPlantillas>(*question, prompts, &help);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    // The frame codes are in ListBox2 and the slots of the shown frame in ListBox1.
    QListWidget* frames() { return dialog->findChild<QListWidget*>("ListBox2"); }
    QListWidget* slotList() { return dialog->findChild<QListWidget*>("ListBox1"); }
    QString label(const char* name) { return dialog->findChild<QLabel*>(name)->text(); }
    QStringList shown() { return {label("LabelNombre"), label("LabelPlanFec1"), label("LabelPlanFec2")}; }
    // A real mouse click at the row's centre on the viewport, so the modifiers pass through the
    // list's own selection handling.
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QListWidget* list = frames();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    }
    // Sets exactly the given rows as selected, clearing earlier ones first, without any mouse
    // event.
    void select(std::initializer_list<int> rows) {
        frames()->clearSelection();
        for (int row : rows) frames()->item(row)->setSelected(true);
    }
};

TEST_F(Plantihoras, LaidOutAsTheFormPlacesIt) {
    open(apptest::kThreeFrames);
    EXPECT_EQ(dialog->windowTitle(), "Planillas, Marcos o Jornadas Horarias");
    EXPECT_EQ(dialog->size(), QSize(370, 282));
    // With no window under it, in the middle of the screen, and wholly on it.
    const QRect screen = dialog->screen()->availableGeometry();
    // The streamed x shows how far the frame went off the screen when this fails.
    EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << dialog->frameGeometry().x();
    // One pixel of slack allows for rounding when an odd width is centred.
    EXPECT_LE(std::abs(dialog->frameGeometry().center().x() - screen.center().x()), 1);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    struct Control { const char* name; QRect geometry; };
    const Control controls[] = {
        {"Draw3D4", {0, 0, 369, 281}},        {"LabelPlantillas", {16, 2, 321, 33}},
        {"LabelSelec", {16, 36, 321, 50}},    {"LabelMarcos", {40, 86, 74, 16}},
        {"Label1", {215, 86, 67, 18}},        {"ListBox2", {16, 103, 127, 45}},
        {"ListBox1", {152, 103, 193, 146}},   {"LabelNombre", {9, 151, 120, 41}},
        {"LabelPlanFec1", {9, 196, 120, 23}}, {"LabelPlanFec2", {9, 226, 120, 23}},
        {"ComboBoxPlantilla", {150, 254, 81, 21}}, {"BitBtnContinuar", {255, 253, 89, 25}},
    };
    // The trace names the failing control; ASSERT_NE ends the test before a missing control would
    // be dereferenced.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = dialog->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
    }
    EXPECT_EQ(label("LabelMarcos"), "MARCOS");
    EXPECT_EQ(label("Label1"), "HORAS");
    EXPECT_TRUE(label("LabelSelec").startsWith("Para seleccionar mas de un Marco Horario, mantenga (Ctrl)"));
    EXPECT_TRUE(dialog->findChild<QComboBox*>("ComboBoxPlantilla")->isHidden());
    auto* continuar = dialog->findChild<QPushButton*>("BitBtnContinuar");
    EXPECT_EQ(continuar->text(), "Continuar");
    EXPECT_TRUE(continuar->isDefault());
    EXPECT_FALSE(continuar->icon().isNull());
    EXPECT_EQ(dialog->findChild<QLabel*>("LabelNombre")->font().pixelSize(), 16);
    EXPECT_TRUE(dialog->findChild<QLabel*>("LabelNombre")->font().underline());
}

// Nothing is selected at first, yet the labels and slot list already show the first frame.
TEST_F(Plantihoras, ListsTheFramesAndShowsTheFirst) {
    open(apptest::kThreeFrames);
    EXPECT_EQ(texts(frames()), (QStringList{"MAÑANA", "TARDE", "CODIGOLARGO12"}));
    EXPECT_TRUE(frames()->selectedItems().isEmpty());
    EXPECT_EQ(shown(), (QStringList{"Jornada de mañana", "01/09/2024", "30/06/2025"}));
    EXPECT_EQ(texts(slotList()), (QStringList{"1ª 08:00-08:55", "2ª 08:55-09:50"}));
}

TEST_F(Plantihoras, CtrlClickAddsAndRemovesAndTheFrameClickedLastIsShown) {
    open(apptest::kThreeFrames);
    click(1);
    EXPECT_EQ(frames()->selectedItems().size(), 1);
    EXPECT_EQ(shown(), (QStringList{"Tarde", "15/09/2024", "20/06/2025"}));
    EXPECT_EQ(texts(slotList()), QStringList{"1ª 15:00-15:55"});
    EXPECT_EQ(question->shownItem(), 1);
    EXPECT_TRUE(question->isSelected(1));

    // With Ctrl the click adds row 0 to row 1 rather than replacing it, and the shown frame
    // follows the click.
    click(0, Qt::ControlModifier);
    EXPECT_EQ(frames()->selectedItems().size(), 2);
    EXPECT_EQ(shown(), (QStringList{"Jornada de mañana", "01/09/2024", "30/06/2025"}));

    click(2, Qt::ControlModifier);  // a frame without slots empties the slot list
    EXPECT_EQ(frames()->selectedItems().size(), 3);
    EXPECT_TRUE(texts(slotList()).isEmpty());

    // Ctrl-clicking a selected row deselects it, but the labels and shownItem stay on row 2
    // because it was still the row clicked last.
    click(2, Qt::ControlModifier);  // removed again, but still the frame clicked last
    EXPECT_EQ(frames()->selectedItems().size(), 2);
    EXPECT_EQ(shown(), (QStringList{"Intensiva", "01/06/2025", "30/06/2025"}));
    EXPECT_EQ(question->shownItem(), 2);
    EXPECT_FALSE(question->isSelected(2));

    click(2);  // a plain click keeps only that frame
    EXPECT_EQ(frames()->selectedItems().size(), 1);
    EXPECT_FALSE(question->isSelected(0));
    EXPECT_FALSE(question->isSelected(1));
    EXPECT_TRUE(question->isSelected(2));
}

// Continuar closes through the question's check and shows its message; the choice itself stays
// in the question.
TEST_F(Plantihoras, ContinuarClosesThroughTheQuestionsCheck) {
    // Each case gives the rows selected, the state the question should reach, the frames it keeps
    // as "code@record", and the single message expected, or none.
    struct Case { std::initializer_list<int> rows; State state; QStringList frames; const char* message; };
    const Case cases[] = {
        {{1, 0}, State::Chosen, {"MAÑANA@0", "TARDE@1"}, nullptr},
        {{}, State::Refused, {}, "Debe al menos seleccionar 1 Marco Horario."},
        {{0, 1, 2}, State::Refused, {},
         "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios"},
    };
    // Prompts are cleared and the dialog reopened in each case, so messages and selection from an
    // earlier case cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.size());
        prompts = {};
        open(apptest::kThreeFrames);
        select(c.rows);
        dialog->findChild<QPushButton*>("BitBtnContinuar")->click();
        // The dialog is hidden even when the check refuses, so a refusal ends the dialog rather
        // than asking again.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(question->state(), c.state);
        EXPECT_EQ(chosen(*question), c.frames);
        EXPECT_EQ(prompts.messages, c.message ? QStringList{c.message} : QStringList{});
    }
}

// The close box and Escape give the choice up, whatever is selected: the export then stops
// before it touches a table. Only Continuar goes through the check.
TEST_F(Plantihoras, TheCloseBoxAndEscapeGiveTheChoiceUp) {
    // Both ways of closing run the same checks, named by the trace.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        prompts = {};
        open(apptest::kThreeFrames);
        select({1});
        if (escape) QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(prompts.messages.isEmpty());
        EXPECT_EQ(question->state(), State::GivenUp);
        // Giving up leaves no selection, even though row 1 was selected.
        EXPECT_FALSE(question->selection());
    }
}

// Placed over the window that asks, and moved inside the screen when that window is near an
// edge: a big scaling makes the dialog large and the room small.
TEST_F(Plantihoras, ThePlaceIsOverTheWindowAndOnTheScreen) {
    // The dialog is built directly with an owner window here rather than through open, so the
    // fixture's question is not used.
    apptest::writeFile(folder / "horario.xml", apptest::kThreeFrames);
    auto frameQuestion = apptest::questionOf(folder / "horario.xml");
    QWidget owner;
    owner.resize(632, 266);
    const QRect screen = owner.screen()->availableGeometry();
    // The first position centres the 632×266 owner on the screen; the second puts its top-left
    // 100×50 from the bottom-right corner, so most of the owner lies off the screen.
    for (const QPoint at : {screen.center() - QPoint(316, 133), screen.bottomRight() - QPoint(100, 50)}) {
        owner.move(at);
        owner.show();
        app::TPlantillas over(frameQuestion, prompts, &help, &owner);
        EXPECT_TRUE(screen.contains(over.frameGeometry()));
        // Centring over the owner is checked only while the owner is wholly on the screen;
        // otherwise staying on the screen wins, with two pixels of slack.
        if (screen.contains(owner.frameGeometry())) {
            EXPECT_LE((over.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}

// Documents with one frame or none both give an empty list and "-" labels, and Continuar reports
// that there is nothing to choose.
TEST_F(Plantihoras, NothingToChooseCancelsTheExportOnContinuar) {
    struct Case { const char* what; std::string xml; };
    const Case cases[] = {
        {"one frame", apptest::kOneFrame},
        {"no frame", "<SERVICIO><BLOQUE_DATOS></BLOQUE_DATOS></SERVICIO>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts = {};
        open(c.xml);
        EXPECT_EQ(frames()->count(), 0);
        EXPECT_EQ(shown(), (QStringList{"-", "-", "-"}));
        dialog->findChild<QPushButton*>("BitBtnContinuar")->click();
        // Stops the case before indexing messages[0] when no message came.
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(prompts.messages[0],
                  QString("El documento %1 no ofrece ningún Marco Horario que elegir: no se puede "
                          "leer o tiene menos de dos.")
                      .arg(QString::fromStdString((folder / "horario.xml").string())));
        EXPECT_EQ(question->state(), State::GivenUp);
        EXPECT_FALSE(question->selection());
    }
}

// A dialog taken down without a close (the program is ending) leaves the question open, which
// the export takes as the choice given up.
TEST_F(Plantihoras, ADialogThatWasNotClosedLeavesTheQuestionOpen) {
    // Hiding is not closing, so the question keeps its Open state and no selection.
    open(apptest::kThreeFrames);
    select({0});
    dialog->hide();
    EXPECT_EQ(question->state(), State::Open);
    EXPECT_FALSE(question->selection());
}

TEST_F(Plantihoras, F1OpensTheHelpPageOfTheDialog) {
    open(apptest::kThreeFrames);
    // Waits until the dialog is the active window so the F1 key reaches it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // F1 asks for help context 5.
    EXPECT_EQ(help.calls, QStringList{"context 5"});
}

}  // namespace
