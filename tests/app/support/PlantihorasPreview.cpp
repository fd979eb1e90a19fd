// Shows the time-frame dialog over a document, with the first two frames chosen as by
// Ctrl-click (the first one clicked last, so its dates show), for screenshots (scripts/screenshots.sh). Usage: plantihoras_preview DOCUMENT.xml
#include "app/gui/Application.h"
#include "app/gui/DialogPrompts.h"
#include "app/gui/Plantihoras.h"
#include "exchange/ExchangeDocument.h"
#include "platform/RunError.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::setUpApplication(application);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: plantihoras_preview DOCUMENTO.xml\n");
        return 2;
    }
    app::DialogPrompts prompts;
    std::optional<exportrun::FrameQuestion> question;
    try {
        auto document = exchange::ExchangeDocument::load(argv[1]);
        question.emplace(document, argv[1]);
    } catch (const platform::RunError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    app::TPlantillas dialog(*question, prompts, nullptr);
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* frames = dialog.findChild<QListWidget*>("ListBox2");
        if (frames->count() < 2) return;
        frames->item(0)->setSelected(true);
        frames->item(1)->setSelected(true);
        frames->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    });
    dialog.exec();
    return 0;
}
