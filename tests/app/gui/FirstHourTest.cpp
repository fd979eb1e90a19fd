// A coordinator's first hour with the real window and the real dialogs: no KTEMP, no Wine
// prefix; the first export offers the folder dialog, the folder chosen is remembered by the next
// start of the program, and the import tells where its result went.
#include "app/gui/DialogPrompts.h"
#include "app/gui/MainForm.h"
#include "app/gui/Plantihoras.h"
#include "app/model/CoreRuns.h"

#include "support/Modal.h"
#include "support/Scripted.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using apptest::whenModal;

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

// Types a name into a file dialog and presses Enter.
void typeInto(QFileDialog* dialog, const fs::path& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(text(name));
    QTest::keyClick(edit, Qt::Key_Return);
}

// The "Proceso finalizado" box: what it says under the message goes to `details`.
void readFinished(QString& details) {
    whenModal<QMessageBox>([&details](QMessageBox* box) {
        details = box->text() + "\n" + box->informativeText();
        box->accept();
    });
}

TEST(FirstHour, ChooseTheFolderOnceExportSolveImportAndBeToldWhereTheResultIs) {
    const fs::path home = apptest::makeTempFolder();
    const fs::path document = home / "centro" / "instituto.xml";
    const fs::path exchange = home / "horavia" / "KTEMP";
    fs::create_directories(document.parent_path());
    fs::create_directories(exchange);
    fs::copy_file(EXAMPLES_DIR "/instituto.xml", document);

    apptest::FormKit kit;
    kit.setup.horaviaExchangeFolder = home / ".wine" / "dosdevices" / "c:" / "KTEMP";  // not there
    kit.setup.bundledReferenceTable = BIN_DIR "/NIVELEX.DBF";
    app::DialogPrompts prompts(&kit.help);
    app::CoreRuns runs;

    QString exported, question, frameDialogTitle;
    {
        app::TMForm form({}, {prompts, runs, kit.help, nullptr, kit.setup, [] {}});
        form.show();
        whenModal<QFileDialog>([&](QFileDialog* open) {
            whenModal<QMessageBox>([&](QMessageBox* ask) {
                question = ask->text();
                whenModal<QFileDialog>([&](QFileDialog* folders) {
                    whenModal<app::TPlantillas>([&](app::TPlantillas* frames) {
                        frameDialogTitle = frames->windowTitle();
                        readFinished(exported);
                        frames->findChild<QListWidget*>("ListBox2")->item(0)->setSelected(true);  // ORD
                        frames->findChild<QPushButton*>("BitBtnContinuar")->click();
                    });
                    typeInto(folders, exchange);
                });
                for (QAbstractButton* button : ask->buttons())
                    if (button->text() == "Elegir carpeta…") button->click();
            });
            typeInto(open, document);
        });
        QTest::keyClick(&form, Qt::Key_Return);  // Enter at start: the export
        EXPECT_FALSE(form.findChild<QPushButton*>("BExportar")->isEnabled());
    }
    EXPECT_TRUE(question.startsWith("No existe la carpeta de intercambio " + text(kit.setup.horaviaExchangeFolder)))
        << question.toStdString();
    EXPECT_EQ(frameDialogTitle, "Planillas, Marcos o Jornadas Horarias");
    EXPECT_TRUE(exported.startsWith("Proceso finalizado\nCarpeta de intercambio: " + text(exchange) +
                                    "\nTablas escritas: ASIGNOMT (40 filas), PROFT (14 filas)"))
        << exported.toStdString();

    // Horavia solves the timetable (here its stand-in does).
    ASSERT_EQ(std::system(("'" BIN_DIR "/horavia-standin' '" + exchange.string() + "' >/dev/null").c_str()), 0);

    // The next start of the program: no question about the folder, the open dialog in the
    // document's folder, and the result's path in the box.
    QString imported, openedIn;
    {
        app::TMForm form({}, {prompts, runs, kit.help, nullptr, kit.setup, [] {}});
        form.show();
        whenModal<QFileDialog>([&](QFileDialog* open) {
            openedIn = open->directory().absolutePath();
            readFinished(imported);
            typeInto(open, document);
        });
        QTest::mouseClick(form.findChild<QPushButton*>("BImportar"), Qt::LeftButton);
    }
    EXPECT_EQ(openedIn, text(document.parent_path()));
    const fs::path result = document.parent_path() / "ZuzezivedOvivizuinstituto.xml";
    EXPECT_TRUE(imported.startsWith("Proceso finalizado\nCarpeta de intercambio: " + text(exchange) +
                                    "\nResultado: " + text(result) + "\nContiene el horario de 14 profesores con "))
        << imported.toStdString();
    EXPECT_TRUE(fs::is_regular_file(result));
    fs::remove_all(home);
}

// The question says "Créela": the coordinator makes KTEMP with the folder dialog's own button,
// names it and chooses it. The export goes on there the first time, not at a second try.
TEST(FirstHour, TheExchangeFolderMadeInTheFolderDialogIsUsedTheFirstTime) {
    const fs::path home = apptest::makeTempFolder();
    const fs::path document = home / "Documentos" / "instituto.xml";
    const fs::path driveC = home / ".wine" / "dosdevices" / "c:";
    fs::create_directories(document.parent_path());
    fs::create_directories(driveC);
    fs::copy_file(EXAMPLES_DIR "/instituto.xml", document);

    apptest::FormKit kit;
    kit.setup.horaviaExchangeFolder = driveC / "KTEMP";
    kit.setup.bundledReferenceTable = BIN_DIR "/NIVELEX.DBF";
    app::DialogPrompts prompts(&kit.help);
    app::CoreRuns runs;
    QString exported;
    {
        app::TMForm form({}, {prompts, runs, kit.help, nullptr, kit.setup, [] {}});
        form.show();
        whenModal<QFileDialog>([&](QFileDialog* open) {
            whenModal<QMessageBox>([&](QMessageBox* ask) {
                whenModal<QFileDialog>([&](QFileDialog* folders) {
                    whenModal<app::TPlantillas>([&](app::TPlantillas* frames) {
                        frames->findChild<QListWidget*>("ListBox2")->item(0)->setSelected(true);
                        frames->findChild<QPushButton*>("BitBtnContinuar")->click();
                    });
                    readFinished(exported);  // or whatever box comes first after the folder dialog
                    folders->setDirectory(text(driveC));
                    folders->findChild<QToolButton*>("newFolderButton")->click();
                    // The new folder's name is edited in place, in the list of folders.
                    QLineEdit* name = nullptr;
                    for (auto* edit : folders->findChildren<QLineEdit*>())
                        if (edit->isVisible() && edit->objectName() != "fileNameEdit") name = edit;
                    if (name == nullptr) {
                        ADD_FAILURE() << "no editor for the new folder's name";
                        folders->reject();
                        return;
                    }
                    name->selectAll();
                    QTest::keyClicks(name, "KTEMP");
                    QTest::keyClick(name, Qt::Key_Return);
                    QTest::qWait(50);  // the view renames the folder once back in its event loop
                    folders->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
                });
                for (QAbstractButton* button : ask->buttons())
                    if (button->text() == "Elegir carpeta…") button->click();
            });
            typeInto(open, document);
        });
        QTest::mouseClick(form.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
        EXPECT_FALSE(form.findChild<QPushButton*>("BExportar")->isEnabled());
    }
    EXPECT_TRUE(fs::is_directory(driveC / "KTEMP"));
    EXPECT_TRUE(exported.startsWith("Proceso finalizado\nCarpeta de intercambio: " + text(driveC / "KTEMP") + "\n"))
        << exported.toStdString();
    EXPECT_TRUE(fs::is_regular_file(driveC / "KTEMP" / "ASIGNOMT.DBF"));
    fs::remove_all(home);
}

}  // namespace
