// Test doubles for the Qt window's seams: prompts answered from a script, a help viewer and a
// host embedder that record what they were asked; with the runs and files of the model's tests.
#pragma once

#include "app/gui/HelpViewer.h"
#include "app/gui/HostEmbedder.h"
#include "app/gui/MainForm.h"
#include "app/gui/Prompts.h"
#include "model/support/ScriptedRuns.h"
#include "model/support/TestFiles.h"

#include <QStringList>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace apptest {

class ScriptedPrompts : public app::Prompts {
public:
    std::deque<QString> files;  // the open dialog's answers; a null text or none left: cancelled
    std::deque<std::vector<std::size_t>> frames;  // the frame items selected before Continuar;
                                                  // none left: the dialog is closed (given up)
    std::deque<bool> answers;    // the questions'; none left: the second button
    std::deque<QString> folders, tables;  // the folder and table dialogs'; none left: cancelled
    QStringList dialogsOpened;                 // ArchivoXML at each open dialog
    QStringList messages;                      // "Proceso finalizado" too, for a finished run
    QStringList errors;
    std::vector<run::RunSummary> summaries;
    std::deque<app::FinishedChoice> finishedChoices;  // none left: the box's OK
    std::vector<std::filesystem::path> framesAsked;
    std::function<void(const QString&)> onMessage;  // runs while a message is "shown"

    std::optional<QString> openXmlFile(QWidget* parent, const QString& title, const QString& current,
                                       const QString& folder) override;
    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    app::FinishedChoice finished(QWidget* parent, const run::RunSummary& summary) override;
    bool question(QWidget* parent, const QString& text, const QString& yes, const QString& no) override;
    std::optional<QString> folder(QWidget* parent, const QString& title, const QString& start) override;
    std::optional<QString> table(QWidget* parent, const QString& title, const QString& start) override;
    void askFrames(QWidget* parent, exportrun::FrameQuestion& question) override;
    std::optional<std::size_t> history(QWidget* parent, const QString& intro, const QStringList& entries) override;
    // Answered from `answers` too; the text, with its buttons as " [yes/no]", goes to
    // `confirmations`, apart from the messages.
    bool confirm(QWidget* parent, const QString& text, const QString& yes, const QString& no) override;
    QStringList confirmations;

    std::deque<std::size_t> historyChoices;  // the history dialog's; none left: closed
    QStringList historyShown;                // the entries of the last history dialog
};

class RecordingHelp : public app::HelpViewer {
public:
    QStringList calls;
    QString problem;  // returned by every call
    QString showContents() override;
    QString showContext(int context) override;
};

class FakeHost : public app::HostEmbedder {
public:
    QString problem;  // returned by embed; empty: embedding succeeds
    std::optional<std::uint32_t> embedded;
    std::function<void()> hostGone;
    int shownCount = 0;
    QString embed(QWidget& window, std::uint32_t handle, std::function<void()> gone) override;
    void shown(QWidget&) override { ++shownCount; }
};

// Everything a TMForm needs, with the ini file in a temporary folder of the test's own.
struct FormKit {
    FormKit();
    ~FormKit();
    ScriptedPrompts prompts;
    ScriptedRuns runs;
    RecordingHelp help;
    FakeHost host;
    std::filesystem::path folder;
    std::filesystem::path iniFile;
    app::ModelSetup setup;  // everything in `folder`: the settings file, no KTEMP
    int programEnds = 0;
    app::FormServices services();
};

}  // namespace apptest
