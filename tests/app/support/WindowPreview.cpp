// The program's own main window taken through one run, for screenshots (scripts/screenshots.sh):
// the window, its real dialogs and the real runs, with the places the program finds from its
// surroundings (KTEMP, WINEPREFIX, XDG_CONFIG_HOME). The preview only plays the user: it presses
// the run's OK button, types DOCUMENT into the open dialog and, when the frame dialog asks, selects
// the frame at FRAME (from 1) and presses Continuar; with "carpeta", it answers the question about a
// missing exchange folder with "Elegir carpeta…" and shows the folder dialog's details in the
// document's parent folder. Whatever the run shows last (the finished box, a question, a message,
// the folder dialog) stays open until the process is ended.
// Usage: window_preview exportar|importar DOCUMENT.xml [FRAME] [carpeta]
#include "app/gui/Application.h"
#include "app/gui/DialogPrompts.h"
#include "app/gui/HelpViewer.h"
#include "app/gui/MainForm.h"
#include "app/gui/Plantihoras.h"
#include "app/model/CoreRuns.h"
#include "support/Modal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::setUpApplication(application);
    application.setQuitOnLastWindowClosed(false);
    const std::string direction = argc >= 3 ? argv[1] : "";
    const bool chooseFolder = argc == 5 && std::string(argv[4]) == "carpeta";
    if ((direction != "exportar" && direction != "importar") || (argc == 5 && !chooseFolder) || argc > 5) {
        std::fprintf(stderr, "Uso: window_preview exportar|importar DOCUMENTO.xml [MARCO] [carpeta]\n");
        return 2;
    }
    const QString document = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int frame = argc >= 4 ? std::atoi(argv[3]) : 1;

    app::XchmHelpViewer help(QDir(QCoreApplication::applicationDirPath()).filePath("VELTRANA.chm"));
    app::DialogPrompts prompts(&help);
    app::CoreRuns runs;
    app::TMForm form({}, {prompts, runs, help, nullptr, app::ModelSetup::forThisProgram(),
                          [] { QCoreApplication::exit(0); }});
    form.show();

    QTimer::singleShot(500, &form, [&] {
        apptest::whenModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText(document);
            // The frame dialog opens only after the open dialog has closed.
            apptest::whenModal<app::TPlantillas>([frame](app::TPlantillas* frames) {
                auto* list = frames->findChild<QListWidget*>("ListBox2");
                if (frame >= 1 && frame <= list->count()) {
                    list->setCurrentRow(frame - 1);
                    list->item(frame - 1)->setSelected(true);
                }
                frames->findChild<QPushButton*>("BitBtnContinuar")->click();
            });
            if (chooseFolder)
                apptest::whenModal<QMessageBox>([&](QMessageBox* question) {
                    apptest::whenModal<QFileDialog>([&](QFileDialog* folders) {
                        folders->setDirectory(QFileInfo(document).dir().filePath(".."));
                        folders->setViewMode(QFileDialog::Detail);
                    });
                    for (QAbstractButton* button : question->buttons())
                        if (button->text() == "Elegir carpeta…") button->click();
                });
            QTest::keyClick(name, Qt::Key_Return);
        });
        form.findChild<QPushButton*>(direction == "exportar" ? "BExportar" : "BImportar")->click();
    });
    return application.exec();
}
