// MForm's state and decisions, apart from any window toolkit: the command line and host mode,
// the run started by the direction word, the ends of a run, the outcome left in Horavia.ini on
// every close, help, and the places the runs work in (the exchange folder and the reference
// table, which the user may choose and the program remembers). A window draws the controls,
// forwards its events here and does what the model asks through MainWindowView.
#pragma once

#include "app/model/MainWindowView.h"
#include "app/model/Runs.h"
#include "app/model/SystemOpener.h"
#include "app/model/UserSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the program's start hands the model about its surroundings.
// ModoHost: how the window was created. The values are the ones Horavia's side of the hand-off
// has always seen.
enum class HostMode : std::int32_t { StandAlone = 0, Hosted = 2 };

struct ModelSetup {
    std::filesystem::path iniFile;                // Horavia.ini, where host mode leaves the outcome
    std::filesystem::path bundledReferenceTable;  // NIVELEX.DBF beside the program
    std::filesystem::path horaviaExchangeFolder;  // where Horavia's C:\KTEMP is on this system
    std::optional<std::filesystem::path> ktemp;   // the KTEMP environment variable, when set
    std::filesystem::path settingsFile;           // the user's settings (UserSettings)
    OpenInSystem openInSystem;                    // empty: the system's (app::openInSystem)
    std::filesystem::path keptResults;            // earlier results; empty: ResultHistory's default

    // The running program's: Horavia.ini beside it when its folder takes files, otherwise (an
    // installed program in a system folder) in the user's settings folder.
    static ModelSetup forThisProgram();
};

// Horavia.ini beside the program when `programFolder` takes new files, else in `settingsFolder`.
std::filesystem::path horaviaIniFile(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& settingsFolder);

class MainWindowModel {
public:
    // `arguments`: the command line without the program name, UTF-8; an option
    // "--intercambio DIR" (or "--intercambio=DIR") is taken out before the arguments are counted.
    // Both `view` and `runs` must outlive the model.
    MainWindowModel(MainWindowView& view, Runs& runs, std::vector<std::string> arguments, ModelSetup setup);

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
    // The keyboard's ways to the two places the runs use (see the help): choose the exchange
    // folder, and the reference table of levels and studies.
    void changeExchangeFolder();
    void changeReferenceTable();
    // The history of what the runs replaced (see the help): see it, and restore one of it after a
    // question that names what will be replaced.
    void showHistory();

    const std::filesystem::path& archivoXML() const { return m_archivoXML; }
    std::int32_t codigoResultado() const { return m_codigoResultado; }
    std::int32_t modoHost() const { return static_cast<std::int32_t>(m_modoHost); }
    // Where the next run works.
    std::filesystem::path exchangeFolder() const;
    std::filesystem::path referenceTable() const;
    // Where imports keep the results they replace.
    std::filesystem::path keptResults() const;

private:
    class ViewFrontEnd;
    enum class FolderSource { Option, Environment, Settings, Horavia };

    bool runsAvailable() const { return !m_running && m_runButtonsEnabled; }
    void chooseDocument(const char* title);
    void runAndEnd(const std::function<run::RunOutcome(ViewFrontEnd&, const RunPlaces&)>& run);
    bool writeOutcome();
    void tellIfNotEmpty(const std::string& problem);
    // The finished box, and what the user chose to open from it.
    void showFinished(const run::RunSummary& summary);
    FolderSource exchangeFolderSource() const;
    // Offered when the exchange folder is missing: the folder the user then chose, remembered.
    std::optional<std::filesystem::path> offerExchangeFolder(const std::string& problem);
    std::optional<std::filesystem::path> askForExchangeFolder();

    MainWindowView& m_view;
    Runs& m_runs;
    std::vector<std::string> m_arguments;
    std::optional<std::filesystem::path> m_exchangeOption;
    ModelSetup m_setup;
    UserSettings m_settings;
    std::filesystem::path m_archivoXML;
    std::int32_t m_codigoResultado = 0;
    HostMode m_modoHost = HostMode::StandAlone;
    bool m_running = false;
    bool m_folderOfferDeclined = false;  // in the run going on
    bool m_runButtonsEnabled = true;
    bool m_closed = false;
    bool m_iniWriteFailed = false;
};

}  // namespace app
