// After an import the window's finished box offers the printable timetable page and the result's
// folder; the choice goes to the system's opener, here a stand-in xdg-open first on PATH that
// writes down what it was given.
#include "app/gui/DialogPrompts.h"
#include "app/gui/MainForm.h"
#include "app/model/CoreRuns.h"

#include "support/Modal.h"
#include "support/Scripted.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using apptest::whenModal;

// Reads the whole file into one string; waitForRecord calls it only after checking that the file
// exists.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The opener runs apart from the window, without being waited for: give it a moment.
std::string waitForRecord(const fs::path& record) {
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 5000 ms. The opener is not waited for, so the file can exist
    // before printf has written to it, which is why an empty record counts as not yet written.
    // QTest::qWait keeps the event loop running between polls, and a timeout returns an empty
    // string, so the final EXPECT_EQ fails showing nothing opened.
    while (clock.elapsed() < 5000) {
        if (fs::exists(record) && !readAll(record).empty()) return readAll(record);
        QTest::qWait(20);
    }
    return {};
}

TEST(TimetableOffer, TheFinishedBoxOpensThePageOrTheFolderInTheSystemsProgram) {
    const fs::path home = apptest::makeTempFolder();
    const fs::path document = home / "centro" / "instituto.xml";
    const fs::path exchange = home / "KTEMP";
    fs::create_directories(document.parent_path());
    fs::create_directories(exchange);
    fs::copy_file(EXAMPLES_DIR "/instituto.xml", document);
    const std::string cli = BIN_DIR "/DuzezErozaraDiruzidu-cli";
    // The command-line program exports the copied document with frame ORD into the exchange
    // folder. Every path is wrapped in single quotes so that spaces in the temporary folder do not
    // split the shell command.
    ASSERT_EQ(std::system(("'" + cli + "' exportar '" + document.string() + "' --marco ORD --intercambio '" +
                           exchange.string() + "' >/dev/null").c_str()), 0);
    // Runs horavia-standin on the exchange folder before the window's import reads from it; a
    // nonzero exit stops the test here.
    ASSERT_EQ(std::system(("'" BIN_DIR "/horavia-standin' '" + exchange.string() + "' >/dev/null").c_str()), 0);

    const fs::path bin = home / "bin";
    const fs::path record = home / "abierto.txt";
    fs::create_directories(bin);
    apptest::writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // Putting bin first makes the shell find this xdg-open before any system one.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    const fs::path page = document.parent_path() / "ZuzezivedOvivizuinstituto-horario.html";
    struct Case {
        const char* button;
        fs::path opened;
    };
    // Each case clicks the finished box's button by object name and expects the opener to be given
    // that path: the printable page, or the document's folder.
    const Case cases[] = {{"VerHorario", page}, {"AbrirCarpeta", document.parent_path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Removing the record makes each case see only its own open.
        fs::remove(record);
        apptest::FormKit kit;
        kit.setup.ktemp = exchange;
        app::DialogPrompts prompts(&kit.help);
        app::CoreRuns runs;
        QString details;
        QStringList buttons;
        app::TMForm form({}, {prompts, runs, kit.help, nullptr, kit.setup, [] {}});
        form.show();
        // The message-box handler is armed inside the file-dialog handler, before Return is
        // pressed, so it is already waiting when the import's finished box opens.
        whenModal<QFileDialog>([&](QFileDialog* open) {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                details = box->informativeText();
                // The button texts are collected before the click, because the click closes the
                // box.
                for (QAbstractButton* button : box->buttons()) buttons << button->text();
                box->findChild<QPushButton*>(c.button)->click();
            });
            auto* edit = open->findChild<QLineEdit*>("fileNameEdit");
            edit->setText(QString::fromStdString(document.string()));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(form.findChild<QPushButton*>("BImportar"), Qt::LeftButton);
        // The leading newline means the page line must follow earlier text in the informative
        // text, not open it.
        EXPECT_TRUE(details.contains("\nHorario para imprimir: " + QString::fromStdString(page.string())))
            << details.toStdString();
        // Sorting makes the check independent of the order in which the box lays out its buttons.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Abrir la carpeta", "Aceptar", "Ver el horario"}));
        EXPECT_TRUE(fs::is_regular_file(page));
        EXPECT_EQ(waitForRecord(record), c.opened.string() + "\n");
    }
    setenv("PATH", path.c_str(), 1);
    fs::remove_all(home);
}

}  // namespace
