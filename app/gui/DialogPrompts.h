// The program's Prompts: Qt's open dialog and message boxes, and the Plantihoras dialog.
#pragma once

#include "app/gui/HelpViewer.h"
#include "app/gui/Prompts.h"

namespace app {

// Each answer comes from a modal Qt dialog, so every method returns only after the user has closed
// it.
class DialogPrompts : public Prompts {
public:
    // The help viewer may be null; it is only passed on to the frame dialog.
    explicit DialogPrompts(HelpViewer* help = nullptr) : m_help(help) {}

    std::optional<QString> openXmlFile(QWidget* parent, const QString& title, const QString& current,
                                       const QString& folder) override;
    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    FinishedChoice finished(QWidget* parent, const run::RunSummary& summary) override;
    bool question(QWidget* parent, const QString& text, const QString& yes, const QString& no) override;
    std::optional<QString> folder(QWidget* parent, const QString& title, const QString& start) override;
    std::optional<QString> table(QWidget* parent, const QString& title, const QString& start) override;
    void askFrames(QWidget* parent, exportrun::FrameQuestion& question) override;
    std::optional<std::size_t> history(QWidget* parent, const QString& intro, const QStringList& entries) override;
    bool confirm(QWidget* parent, const QString& text, const QString& yes, const QString& no) override;

private:
    // Handed to TPlantillas by askFrames, so the frame dialog can open the help; null when none
    // was given.
    HelpViewer* m_help;
};

}  // namespace app
