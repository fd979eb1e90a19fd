// MForm, the program's only permanent window, drawn with Qt: its controls, and its events handed
// to the main window model, which decides the runs, host mode and the outcome for Horavia.
#pragma once

#include "app/gui/HelpViewer.h"
#include "app/gui/HostEmbedder.h"
#include "app/gui/Prompts.h"
#include "app/model/MainWindowModel.h"
#include "app/model/Runs.h"

#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>

class QPushButton;

namespace app {

// What the window works with, handed in by the program start (or by a test).
struct FormServices {
    Prompts& prompts;
    Runs& runs;
    HelpViewer& help;
    HostEmbedder* host = nullptr;        // nothing: host mode is not available
    ModelSetup setup;                    // Horavia.ini, the reference table, the folders
    std::function<void()> endProgram;    // called when the window has closed
};

class TMForm : public QWidget, private MainWindowView {
    Q_OBJECT
public:
    // `arguments`: the command line without the program name.
    TMForm(const QStringList& arguments, FormServices services, QWidget* parent = nullptr);
    ~TMForm() override;

    QString archivoXML() const;
    int codigoResultado() const { return m_model.codigoResultado(); }
    int modoHost() const { return m_model.modoHost(); }

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<std::filesystem::path> openXmlFile(const std::string& title, const std::filesystem::path& current,
                                                     const std::filesystem::path& folder) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    FinishedChoice showFinished(const run::RunSummary& summary) override;
    bool askYesNo(const std::string& text, const std::string& yes, const std::string& no) override;
    std::optional<std::filesystem::path> chooseFolder(const std::string& title,
                                                      const std::filesystem::path& start) override;
    std::optional<std::filesystem::path> chooseTable(const std::string& title,
                                                     const std::filesystem::path& start) override;
    void askFrames(exportrun::FrameQuestion& question) override;
    void setBusy(bool busy) override;
    std::string embedIn(std::uint32_t handle) override;
    void centreOnScreen() override;
    void setRunButtonsEnabled(bool enabled) override;
    void closeWindow() override;
    void endProgram() override;
    std::string showHelpContents() override;
    std::string showHelpContext(int context) override;
    std::optional<std::size_t> chooseFromHistory(const std::string& intro,
                                                 const std::vector<std::string>& entries) override;
    bool confirm(const std::string& text, const std::string& yes, const std::string& no) override;

    void buildControls();

    FormServices m_services;
    MainWindowModel m_model;
    bool m_shown = false;
    bool m_embedded = false;
    QPushButton* m_exportar = nullptr;
    QPushButton* m_importar = nullptr;
};

}  // namespace app
