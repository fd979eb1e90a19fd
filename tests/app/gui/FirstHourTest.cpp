// A coordinator's first hour with the real window and the real dialogs: no KTEMP, no Wine
// prefix; the first export offers the folder dialog, the folder chosen is remembered by the next
// start of the program, and the import tells where its result went.
#include "app/gui/DialogPrompts.h"
#include "app/gui/MainForm.h"
#include "app/gui/Plantihoras.h"
#include "app/model/CoreRuns.h"

#include "support/Modal.h"
#include "support/Scripted.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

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

}  // namespace
