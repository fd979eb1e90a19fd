// MForm's state and decisions, apart from any window toolkit: the command line and host mode,
// the run started by the direction word, the ends of a run, the outcome left in Horavia.ini on
// every close, and help. A window draws the controls, forwards its events here and does what
// the model asks through MainWindowView.
#pragma once

#include "app/model/MainWindowView.h"
#include "app/model/Runs.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace app {

class MainWindowModel {
public:
    // `arguments`: the command line without the program name, UTF-8. `iniFile`: Horavia.ini
    // beside the program. Both `view` and `runs` must outlive the model.
    MainWindowModel(MainWindowView& view, Runs& runs, std::vector<std::string> arguments,
                    std::filesystem::path iniFile);

    // While the window is created, after its controls: host mode with exactly two arguments.
    void FormCreate();
    // Before the window is first shown: the run of the direction word. False when that run
    // closed the window, which must then not show.
    bool FormShow();
    // Every request to close the window (Salir, the close box, a run's end in host mode). True
    // when the window closes; it then ends the program through the view.
    bool FormClose();

    void BExportarClick();
    void BImportarClick();
    void Button1Click();   // "F1 Ayuda": the help file's contents
    void helpOnContext();  // F1: the main window's topic
    // Enter where no button takes it: the export, while the run buttons are enabled.
    void enterPressed();
    // X took our window away with the host's: leave the outcome and end the program.
    void hostWindowDestroyed();

    const std::filesystem::path& archivoXML() const { return m_archivoXML; }
    std::int32_t codigoResultado() const { return m_codigoResultado; }
    std::int32_t modoHost() const { return m_modoHost; }

private:
    class ViewFrontEnd;

    bool runsAvailable() const { return !m_running && m_runButtonsEnabled; }
    void chooseDocument();
    void runAndEnd(const std::function<stores::RunOutcome(ViewFrontEnd&)>& run);
    bool writeOutcome();
    void tellIfNotEmpty(const std::string& problem);

    MainWindowView& m_view;
    Runs& m_runs;
    std::vector<std::string> m_arguments;
    std::filesystem::path m_iniFile;
    std::filesystem::path m_archivoXML;
    std::int32_t m_codigoResultado = 0;
    std::int32_t m_modoHost = 0;
    bool m_running = false;
    bool m_runButtonsEnabled = true;
    bool m_closed = false;
    bool m_iniWriteFailed = false;
};

}  // namespace app
