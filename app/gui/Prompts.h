// Every modal question and message of the window goes through this interface, so that the runs'
// paths can be driven by a scripted answerer and the real dialogs stay in one place.
#pragma once

#include "app/model/MainWindowView.h"
#include "export/ExportRun.h"
#include "run/RunSummary.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <optional>

class QWidget;

namespace app {

class Prompts {
public:
    virtual ~Prompts() = default;
    // The open dialog OpenDialogXML titled `title`; `current` is ArchivoXML, `folder` where to
    // start without one (without either: the user's documents folder). Nothing when it was
    // cancelled.
    virtual std::optional<QString> openXmlFile(QWidget* parent, const QString& title, const QString& current,
                                               const QString& folder) = 0;
    // A message box titled with the application title.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The standard error box, with the error's own text.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // "Proceso finalizado" and what the run did, with the offers of MainWindowView::showFinished.
    virtual FinishedChoice finished(QWidget* parent, const run::RunSummary& summary) = 0;
    // A question with two buttons; true for `yes`.
    virtual bool question(QWidget* parent, const QString& text, const QString& yes, const QString& no) = 0;
    // A folder dialog, or an open dialog for "*.dbf" files; nothing when cancelled.
    virtual std::optional<QString> folder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual std::optional<QString> table(QWidget* parent, const QString& title, const QString& start) = 0;
    // The time-frame dialog over `question`, shown once; the user's closing is left in it.
    virtual void askFrames(QWidget* parent, exportrun::FrameQuestion& question) = 0;
    // The history dialog; the entry chosen to restore, nothing when it was closed.
    virtual std::optional<std::size_t> history(QWidget* parent, const QString& intro, const QStringList& entries) = 0;
    // A question with two buttons whose default is `no`; true for `yes`.
    virtual bool confirm(QWidget* parent, const QString& text, const QString& yes, const QString& no) = 0;
};

}  // namespace app
