// The real dialogs: Qt's open dialog as OpenDialogXML, the message boxes, and the frame dialog,
// driven as a user would while their modal loops run.
#include "app/gui/DialogPrompts.h"
#include "app/gui/MainForm.h"
#include "app/gui/SpanishDialogs.h"

#include "support/FrameDocuments.h"
#include "support/Modal.h"
#include "support/Scripted.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using apptest::whenModal;

// Each test gets a fresh temporary folder, removed in the destructor. folderText is built from
// folder, so folder must stay declared above it.
struct DialogPrompts : ::testing::Test {
    std::filesystem::path folder = apptest::makeTempFolder();
    QString folderText = QString::fromStdString(folder.string());
    apptest::RecordingHelp help;
    // help is declared before prompts because prompts keeps its address.
    app::DialogPrompts prompts{&help};
    ~DialogPrompts() override { std::filesystem::remove_all(folder); }
};

// A name typed in the dialog comes back as a full path with the default extension, whether or
// not the file exists.
TEST_F(DialogPrompts, OpenDialogReturnsATypedNameThatDoesNotExist) {
    apptest::writeFile(folder / "horario.xml", "<SERVICIO/>");
    QString title, filter;
    bool native = true;
    // The handler is set up before the call because openXmlFile does not return until the modal
    // dialog closes; it then plays the user's part inside that loop.
    whenModal<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        filter = d->nameFilters().join('|');
        // Qt's own widget dialog is required, since only it has the fileNameEdit child that the
        // test types into; native stays true if the option was not set.
        native = !d->testOption(QFileDialog::DontUseNativeDialog);
        d->setDirectory(folderText);
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        name->setText("nuevo");
        // Return accepts the typed "nuevo", which comes back as folderText + "/nuevo.xml" even
        // though no such file exists.
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.openXmlFile(nullptr, "Archivo XML para exportar", "", ""), folderText + "/nuevo.xml");
    EXPECT_EQ(title, "Archivo XML para exportar");
    EXPECT_EQ(filter, "*.xml");
    EXPECT_FALSE(native);
}

TEST_F(DialogPrompts, OpenDialogStartsAtTheCurrentDocumentAndCanBeCancelled) {
    const QString current = folderText + "/horario.xml";
    apptest::writeFile(folder / "horario.xml", "<SERVICIO/>");
    QString directory;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        directory = d->directory().absolutePath();
        d->reject();
    });
    // Rejecting gives nullopt, and the dialog is expected to have opened in the folder of the
    // current document passed as the third argument.
    EXPECT_EQ(prompts.openXmlFile(nullptr, "Archivo XML para importar", current, ""), std::nullopt);
    EXPECT_EQ(directory, folderText);
}

// With no document and no remembered folder, the dialog opens in the user's documents folder.
TEST_F(DialogPrompts, OpenDialogStartsInTheDocumentsFolderWhenNothingIsKnown) {
    // HOME and XDG_CONFIG_HOME are pointed into the temporary folder so the documents folder is
    // looked up there. They are restored before the expectations, so a failed expectation does not
    // leave them changed.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", folderText.toUtf8());
    qputenv("XDG_CONFIG_HOME", (folderText + "/config").toUtf8());
    // With Documents present, the first dialog is expected to open there.
    std::filesystem::create_directories(folder / "Documents");
    QString directory, homeDirectory;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        directory = d->directory().absolutePath();
        d->reject();
    });
    prompts.openXmlFile(nullptr, "Archivo XML para exportar", "", "");
    // Without a documents folder, the home folder, and no name typed in advance.
    std::filesystem::remove(folder / "Documents");
    QString typed;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        homeDirectory = d->directory().absolutePath();
        typed = d->findChild<QLineEdit*>("fileNameEdit")->text();
        d->reject();
    });
    prompts.openXmlFile(nullptr, "Archivo XML para exportar", "", "");
    qputenv("HOME", home);
    // isNull tells an absent variable from an empty one, so a variable that was absent is unset
    // again rather than set to empty.
    if (config.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(directory, folderText + "/Documents");
    EXPECT_EQ(homeDirectory, folderText);
    EXPECT_EQ(typed, "");
}

// Whatever the system's language (this test runs again under LANG=en_US.UTF-8 and under
// LC_ALL=C), the file dialogs say "Carpeta" in the type column and write dates the Spanish way.
TEST_F(DialogPrompts, FileDialogsSpeakSpanishWhateverTheSystemLocale) {
    std::filesystem::create_directories(folder / "KTEMP");
    apptest::writeFile(folder / "horario.xml", "<SERVICIO/>");
    QFile file(folderText + "/horario.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A fixed modification time makes the date text predictable; the size text follows from the 11
    // characters of <SERVICIO/>.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(10, 40)), QFileDevice::FileModificationTime));
    file.close();
    QString type, date, size;
    bool ourDelegate = false;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        auto* view = d->findChild<QTreeView*>("treeView");
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        const QModelIndex ktemp = model->index(folderText + "/KTEMP");
        const QModelIndex xml = model->index(folderText + "/horario.xml");
        // The model fills the type column in the background, so the loop polls up to 100 times 50
        // ms, about 5 s, until KTEMP's type appears. Column 1 holds the size, 2 the type and 3 the
        // date.
        for (int i = 0; i < 100 && model->data(ktemp.siblingAtColumn(2)).toString().isEmpty(); ++i) QTest::qWait(50);
        type = model->data(ktemp.siblingAtColumn(2)).toString();
        // Date and size are read through the delegate's shownText, because the delegate, not the
        // model, decides how they are written; ourDelegate checks that the view really uses it.
        date = app::FileDetailsDelegate::shownText(xml.siblingAtColumn(3));
        size = app::FileDetailsDelegate::shownText(xml.siblingAtColumn(1));
        ourDelegate = dynamic_cast<app::FileDetailsDelegate*>(view->itemDelegate()) != nullptr;
        d->reject();
    });
    prompts.openXmlFile(nullptr, "Archivo XML para importar", folderText + "/horario.xml", "");
    EXPECT_EQ(type, "Carpeta");
    EXPECT_EQ(date, "13/12/26 10:40");
    EXPECT_EQ(size, "11 bytes");
    EXPECT_TRUE(ourDelegate);
    // QLocale() is the default locale, expected to be Spanish even when the test runs under an
    // English or C system locale.
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
}

TEST_F(DialogPrompts, MessagesCarryTheApplicationTitleAndSpanishButtons) {
    struct Seen { QString title, text, button; QMessageBox::Icon icon; };
    // answer sets up the handler for the next message box, so it is called just before each
    // prompt.
    auto answer = [](Seen& seen) {
        whenModal<QMessageBox>([&seen](QMessageBox* m) {
            seen = {m->windowTitle(), m->text(), m->buttons().value(0)->text(), m->icon()};
            m->accept();
        });
    };
    Seen message, error;
    answer(message);
    prompts.message(nullptr, "Proceso finalizado");
    answer(error);
    prompts.error(nullptr, "No se puede abrir C:\\KTEMP\\SOLUC.DBF");
    EXPECT_EQ(message.title, "DuzezErozaraDiruzidu");
    EXPECT_EQ(message.text, "Proceso finalizado");
    // The '&' is removed because button text may carry a keyboard mnemonic marker.
    EXPECT_EQ(message.button.remove('&'), "Aceptar");
    EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    EXPECT_EQ(error.title, "DuzezErozaraDiruzidu");
    EXPECT_EQ(error.text, "No se puede abrir C:\\KTEMP\\SOLUC.DBF");
    EXPECT_EQ(error.icon, QMessageBox::Critical);
}

// The question before replacing a result: Enter and Esc both take the safe answer; only a click
// on the first button goes on.
TEST_F(DialogPrompts, TheConfirmationDefaultsToItsSecondButton) {
    // Enter and Esc are expected to act like the refusing button, so only the explicit click on
    // the go-on button returns true.
    struct Case { const char* how; std::function<void(QMessageBox*)> act; bool expected; };
    const Case cases[] = {
        {"Enter", [](QMessageBox* m) { QTest::keyClick(m, Qt::Key_Return); }, false},
        {"Esc", [](QMessageBox* m) { QTest::keyClick(m, Qt::Key_Escape); }, false},
        {"the second button", [](QMessageBox* m) { m->buttons().value(1)->click(); }, false},
        {"the first button", [](QMessageBox* m) {
             // The go-on button is found by its text, not by its position in the list.
             for (auto* button : m->buttons())
                 if (button->text() == "Importar de todos modos") button->click();
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QString title, defaultButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal<QMessageBox>([&](QMessageBox* m) {
            title = m->windowTitle();
            icon = m->icon();
            // A box without a default button yields an empty string, which then fails the
            // comparison with "No importar".
            defaultButton = m->defaultButton() ? m->defaultButton()->text() : QString();
            c.act(m);
        });
        EXPECT_EQ(prompts.confirm(nullptr, "¿Quiere importar de todos modos?", "Importar de todos modos",
                                  "No importar"),
                  c.expected);
        EXPECT_EQ(title, "DuzezErozaraDiruzidu");
        EXPECT_EQ(defaultButton, "No importar");
        EXPECT_EQ(icon, QMessageBox::Warning);
    }
}

TEST_F(DialogPrompts, FramesAreAskedInThePlantihorasDialog) {
    const auto document = folder / "horario.xml";
    apptest::writeFile(document, apptest::kThreeFrames);
    // The list and the continue button are found by object name; two frames are selected before
    // Continue is clicked.
    whenModal<QDialog>([](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("ListBox2");
        list->item(1)->setSelected(true);
        list->item(0)->setSelected(true);
        d->findChild<QPushButton*>("BitBtnContinuar")->click();
    });
    auto question = apptest::questionOf(document);
    prompts.askFrames(nullptr, question);
    EXPECT_EQ(question.state(), exportrun::FrameQuestion::State::Chosen);
    ASSERT_TRUE(question.selection());
    EXPECT_EQ(question.selection()->first().code, "MA\xD1""ANA");
    ASSERT_TRUE(question.selection()->second());
    EXPECT_EQ(question.selection()->second()->code, "TARDE");
}

// "Proceso finalizado" stays the message; what the run did and its warnings come under it, in
// the box itself, and a warning changes its icon.
TEST_F(DialogPrompts, AFinishedRunShowsWhatItDidAndItsWarnings) {
    run::RunSummary summary;
    summary.run = "importar";
    summary.exchangeDir = "/datos/KTEMP";
    summary.resultFile = "/datos/ZuzezivedOvivizuhorario.xml";
    summary.teachers = 2;
    summary.lessons = 3;
    struct Seen { QString text, informative; QMessageBox::Icon icon; };
    const auto answer = [](Seen& seen) {
        whenModal<QMessageBox>([&seen](QMessageBox* m) {
            seen = {m->text(), m->informativeText(), m->icon()};
            m->accept();
        });
    };
    Seen plain, warned;
    answer(plain);
    prompts.finished(nullptr, summary);
    // The second box gets the same summary plus one warning; the expected text appends a blank
    // line, "Avisos:" and one bullet made of the warning's text, a colon and its listed item.
    summary.warnings.push_back({"sin-colocar", "1 clase de SOLUC no tiene día (DIA 0)", 1, {"GLA MAT en 1A"}});
    answer(warned);
    prompts.finished(nullptr, summary);

    EXPECT_EQ(plain.text, "Proceso finalizado");
    // Each filled part of the summary gives a line: the exchange folder, the result file, then the
    // teacher and lesson counts.
    EXPECT_EQ(plain.informative, "Carpeta de intercambio: /datos/KTEMP\nResultado: /datos/ZuzezivedOvivizuhorario.xml\n"
                                 "Contiene el horario de 2 profesores con 3 clases.");
    EXPECT_EQ(plain.icon, QMessageBox::Information);
    EXPECT_EQ(warned.informative, plain.informative + "\n\nAvisos:\n"
                                                      "• 1 clase de SOLUC no tiene día (DIA 0): GLA MAT en 1A.");
    EXPECT_EQ(warned.icon, QMessageBox::Warning);
}

// What the run changed comes after what it did, short: three names of each sort at most.
TEST_F(DialogPrompts, AFinishedRunShowsWhatItChangedWithAFewNames) {
    run::RunSummary summary;
    summary.run = "exportar";
    summary.exchangeDir = "/datos/KTEMP";
    // No result file or counts are set, so the expected text goes straight from the exchange
    // folder to the changes.
    summary.changes.emplace();
    summary.changes->against = "a las tablas anteriores";
    run::KindChanges teachers{"profesores", "Profesores", {}, {}, {}, {}};
    // Four teachers are added, but the expected line names only the first three, then "…"; the
    // count still says 4.
    for (const char* name : {"Sanz, Luis", "Vidal, Marta", "Ortiz, Juan", "Ruiz, Eva"}) teachers.added.add(name);
    teachers.removed.add("García López, Ana");
    run::KindChanges groups{"grupos", "Grupos", {}, {}, {}, {}};
    groups.changed.add("1A → 1C (ABREV, GRUPO)");
    // Aulas has no changes, so it is listed under "Sin cambios" by its lowercase name, while kinds
    // with changes use the capitalised one.
    summary.changes->kinds = {teachers, groups, {"aulas", "Aulas", {}, {}, {}, {}}};
    QString informative;
    whenModal<QMessageBox>([&informative](QMessageBox* m) {
        informative = m->informativeText();
        m->accept();
    });
    prompts.finished(nullptr, summary);
    EXPECT_EQ(informative, "Carpeta de intercambio: /datos/KTEMP\n\n"
                           "Cambios respecto a las tablas anteriores:\n"
                           "• Profesores: 4 altas (Sanz, Luis, Vidal, Marta, Ortiz, Juan, …), 1 baja (García López, Ana).\n"
                           "• Grupos: 1 modificación (1A → 1C (ABREV, GRUPO)).\n"
                           "• Sin cambios: aulas.");
}

// A message of two words would make a box narrower than its title; the title must show whole.
TEST_F(DialogPrompts, AShortMessageLeavesRoomForTheWholeTitle) {
    int width = 0, titleWidth = 0;
    whenModal<QMessageBox>([&](QMessageBox* m) {
        width = m->width();
        titleWidth = m->fontMetrics().horizontalAdvance(m->windowTitle());
        m->accept();
    });
    prompts.message(nullptr, "Hola");
    // At least 100 pixels more than the title text's width is required, so the title is not cut
    // off by the frame's buttons.
    EXPECT_GT(width, titleWidth + 100);
}

// The window with the real dialogs: the open dialog, then the run's message box.
TEST_F(DialogPrompts, TheExportButtonGoesThroughTheRealDialogs) {
    apptest::FormKit kit;
    // The form gets real dialog prompts, while kit.runs stands in for the runs and records each
    // export.
    app::DialogPrompts real(&kit.help);
    app::TMForm form({}, {real, kit.runs, kit.help, nullptr, kit.setup, [] {}});
    form.show();
    QString messageText;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        // The message box is set up from inside the file dialog's handler, because it only appears
        // after the file dialog closes and the export has run.
        whenModal<QMessageBox>([&](QMessageBox* m) {
            messageText = m->text();
            m->accept();
        });
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        name->setText(folderText + "/horario.xml");
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(form.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
    // Exactly one export is expected, of the file typed in the dialog, and the form keeps that
    // file as its current document.
    EXPECT_EQ(kit.runs.exports, std::vector<std::filesystem::path>{folder / "horario.xml"});
    EXPECT_EQ(messageText, "Proceso finalizado");
    EXPECT_EQ(form.archivoXML(), folderText + "/horario.xml");
    EXPECT_FALSE(form.findChild<QPushButton*>("BImportar")->isEnabled());
}

}  // namespace
