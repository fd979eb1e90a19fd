// The window's history with Qt: Ctrl+H opens it, the dialog restores only an entry the user
// chose, and the question before a restore answers Cancelar to Enter and Escape.
#include "app/gui/DialogPrompts.h"
#include "app/gui/MainForm.h"

#include "support/Modal.h"
#include "support/Scripted.h"

#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using apptest::whenModal;

// The handler given to whenModal is set before history() is called, because the dialog is modal
// and the call returns only after the handler has closed it. The list must show the entries in the
// order given, Restaurar must start disabled, and choosing a row enables it.
TEST(HistoryDialog, RestoresOnlyAnEntryTheUserChose) {
    app::DialogPrompts prompts;
    const QStringList entries{"Tablas 1: tablas del 02/09/2025 10:00", "Resultado 1 de ZuzezivedOvivizuhorario.xml"};
    QStringList shown;
    bool restoreEnabledAtFirst = true;
    whenModal<QDialog>([&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("ListaHistorial");
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        auto* restore = d->findChild<QPushButton*>("BRestaurar");
        restoreEnabledAtFirst = restore->isEnabled();
        // Row 1 is the second entry, so history() must return the optional holding 1, not 0.
        list->setCurrentRow(1);
        QTest::mouseClick(restore, Qt::LeftButton);
    });
    // history() returns the index in `entries` of the row restored, or nullopt when the dialog
    // closes without a restore.
    EXPECT_EQ(prompts.history(nullptr, "Lo que sustituyeron…", entries), std::optional<std::size_t>(1));
    EXPECT_EQ(shown, entries);
    EXPECT_FALSE(restoreEnabledAtFirst) << "nothing is chosen when the dialog opens";

    // Enter presses Cerrar, the default: nothing is restored.
    whenModal<QDialog>([&](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
    EXPECT_EQ(prompts.history(nullptr, "Lo que sustituyeron…", entries), std::nullopt);
}

// Enter and Escape on the question must both give false; only a click on Restaurar gives true.
TEST(HistoryDialog, TheQuestionBeforeARestoreAnswersCancelarByDefault) {
    app::DialogPrompts prompts;
    struct Case { int key; bool clickRestore; bool answer; };
    // Each case holds the key to press, whether to click Restaurar instead, and the answer
    // confirm() must return. The key 0 is never pressed, because that case clicks.
    const Case cases[] = {{Qt::Key_Return, false, false}, {Qt::Key_Escape, false, false}, {0, true, true}};
    for (const auto& c : cases) {
        // The click case shows up in the trace as key 0.
        SCOPED_TRACE(c.key);
        QString title;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            if (c.clickRestore) {
                for (auto* button : box->buttons())
                    if (button->text() == "Restaurar") QTest::mouseClick(button, Qt::LeftButton);
            } else {
                // The key is stored as an int in Case, so it is cast back to Qt::Key for keyClick.
                QTest::keyClick(box, static_cast<Qt::Key>(c.key));
            }
        });
        EXPECT_EQ(prompts.confirm(nullptr, "Se van a sustituir las tablas…", "Restaurar", "Cancelar"), c.answer);
        // Every answer comes from a box with the program's title.
        EXPECT_EQ(title, "DuzezErozaraDiruzidu");
    }
}

// With an empty history, Ctrl+H gives one message through the kit's scripted prompts and opens no
// dialog. The window is waited for until active so that the shortcut reaches it.
TEST(HistoryDialog, ControlHOpensTheHistory) {
    apptest::FormKit kit;
    app::TMForm form({}, kit.services());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(kit.prompts.messages.size(), 1);
    EXPECT_TRUE(kit.prompts.messages[0].startsWith("El historial está vacío: ")) << kit.prompts.messages[0].toStdString();
}

}  // namespace
