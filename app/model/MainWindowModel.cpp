// The main window's handlers without the window: what each event decides and what the window is
// asked to do about it.
#include "app/model/MainWindowModel.h"

#include "app/model/CommandLine.h"
#include "app/model/HistoryChoices.h"
#include "app/model/ProfileWriter.h"
#include "app/model/WindowTexts.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/ResultHistory.h"
#include "exchange/TableCatalogue.h"
#include "platform/FileNames.h"
#include "platform/System.h"
#include "platform/TemporaryNames.h"

#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace app {
namespace {

constexpr char kIniSection[] = "Transformadores";
constexpr char kIniKey[] = "Transformado";

constexpr char kExchangeFolderTitle[] = "Carpeta de intercambio de Horavia";
constexpr char kReferenceTableTitle[] = "Tabla de referencia de niveles y estudios (NIVELEX.DBF)";

std::string shown(const std::filesystem::path& path) { return platform::pathText(path); }

// "--intercambio DIR" or "--intercambio=DIR", taken out of the arguments.
std::optional<std::filesystem::path> takeExchangeOption(std::vector<std::string>& arguments) {
    std::optional<std::filesystem::path> option;
    for (std::size_t i = 0; i < arguments.size();) {
        const std::string& word = arguments[i];
        if (word.rfind("--intercambio=", 0) == 0) {
            option = platform::pathFromUtf8(word.substr(14));
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (word == "--intercambio" && i + 1 < arguments.size()) {
            option = platform::pathFromUtf8(arguments[i + 1]);
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else {
            ++i;
        }
    }
    return option;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

std::filesystem::path horaviaIniFile(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& settingsFolder) {
    const auto probe = programFolder / platform::temporaryName();
    platform::Error error = 0;
    platform::File file = platform::File::createNew(probe, error);
    if (error == 0) {
        file.close();
        (void)platform::removeFile(probe);
        return programFolder / "Horavia.ini";
    }
    return settingsFolder / "Horavia.ini";
}

ModelSetup ModelSetup::forThisProgram() {
    const auto program = platform::programFolder();
    const auto settings = UserSettings::defaultFile();
    ModelSetup setup;
    setup.iniFile = horaviaIniFile(program, settings.parent_path());
    setup.bundledReferenceTable = program / exchange::kReferenceTableFile;
    setup.horaviaExchangeFolder = platform::horaviaExchangeFolder();
    if (const auto ktemp = platform::environment("KTEMP")) setup.ktemp = platform::pathFromUtf8(*ktemp);
    setup.settingsFile = settings;
    return setup;
}

// The runs' front end: messages and the frame question go to the view; the cursor is switched
// only when the run changes its state, and restored however the run ends (a failure leaves it
// busy).
class MainWindowModel::ViewFrontEnd : public exportrun::FrontEnd {
public:
    ViewFrontEnd(MainWindowView& view, MainWindowModel& model) : m_view(view), m_model(model) {}
    ~ViewFrontEnd() override { setBusy(false); }
    ViewFrontEnd(const ViewFrontEnd&) = delete;
    ViewFrontEnd& operator=(const ViewFrontEnd&) = delete;

    void showMessage(const std::string& text) override { m_view.showMessage(text); }
    void setBusy(bool busy) override {
        if (busy == m_busy) return;
        m_busy = busy;
        m_view.setBusy(busy);
    }
    void askFrames(exportrun::FrameQuestion& question) override { m_view.askFrames(question); }
    void showFinished(const run::RunSummary& summary) override { m_model.showFinished(summary); }
    std::optional<std::filesystem::path> chooseExchangeFolder(const std::string& problem) override {
        return m_model.offerExchangeFolder(problem);
    }
    // Not going on is the default: a school's earlier result is never replaced by a slip of Enter.
    bool goOnDespite(const run::Doubts& doubts) override {
        const bool import = doubts.run == "importar";
        return m_view.confirm(run::doubtsQuestion(doubts), import ? "Importar de todos modos" : "Continuar",
                              import ? "No importar" : "Cancelar");
    }

private:
    MainWindowView& m_view;
    MainWindowModel& m_model;
    bool m_busy = false;
};

MainWindowModel::MainWindowModel(MainWindowView& view, Runs& runs, std::vector<std::string> arguments,
                                 ModelSetup setup)
    : m_view(view), m_runs(runs), m_arguments(std::move(arguments)),
      m_exchangeOption(takeExchangeOption(m_arguments)), m_setup(std::move(setup)),
      m_settings(m_setup.settingsFile) {}

void MainWindowModel::FormCreate() {
    m_codigoResultado = 0;
    if (!isHostCommandLine(m_arguments)) return;
    const std::string& handleText = m_arguments[1];
    const auto handle = parseWindowHandle(handleText);
    if (!handle) {
        m_view.showError(handleConversionError(handleText));
        return;
    }
    if (std::string problem = m_view.embedIn(*handle); !problem.empty()) {
        m_view.showError(problem);
        return;
    }
    m_modoHost = HostMode::Hosted;
}

// The direction word starts its run before the window becomes visible, so that in host mode the
// first thing the user sees is the run's open dialog.
bool MainWindowModel::FormShow() {
    if (m_modoHost != HostMode::Hosted) m_view.centreOnScreen();
    // The command line decides, not ModoHost: with a handle that did not convert, the run
    // still starts in a stand-alone window.
    if (isHostCommandLine(m_arguments)) {
        const Direction direction = directionOf(m_arguments[0]);
        if (direction == Direction::Import) BImportarClick();
        if (direction == Direction::Export && !m_closed) BExportarClick();
    }
    return !m_closed;
}

// A failed write of the outcome keeps the window open once, so the user can make the file
// writable and close again; a second failure lets the window close.
bool MainWindowModel::FormClose() {
    if (m_closed) return true;  // the host window went away and the outcome is written
    if (m_modoHost == HostMode::Hosted && !writeOutcome()) {
        const std::string path = shown(m_setup.iniFile);
        if (!m_iniWriteFailed) {
            m_iniWriteFailed = true;
            m_view.showError("No se puede escribir en " + path + ".\nHoravia no recibirá el resultado (" +
                             std::to_string(m_codigoResultado) + "). Compruebe que el archivo y su carpeta "
                             "se pueden escribir y cierre la ventana otra vez.");
            return false;
        }
        m_view.showError("No se puede escribir en " + path +
                         ".\nLa ventana se cierra sin dejar el resultado a Horavia.");
    }
    m_closed = true;
    m_view.endProgram();
    return true;
}

void MainWindowModel::BExportarClick() {
    if (!runsAvailable()) return;
    chooseDocument(kExportDocumentTitle);
    runAndEnd([this](ViewFrontEnd& frontEnd, const RunPlaces& places) { return m_runs.exportRun(places, frontEnd); });
}

void MainWindowModel::BImportarClick() {
    if (!runsAvailable()) return;
    chooseDocument(kImportDocumentTitle);
    runAndEnd([this](ViewFrontEnd& frontEnd, const RunPlaces& places) { return m_runs.importRun(places, frontEnd); });
}

void MainWindowModel::Button1Click() {
    tellIfNotEmpty(m_view.showHelpContents());
}

void MainWindowModel::helpOnContext() {
    tellIfNotEmpty(m_view.showHelpContext(kHelpContextMainWindow));
}

void MainWindowModel::enterPressed() {
    BExportarClick();
}

void MainWindowModel::hostWindowDestroyed() {
    if (m_closed) return;
    m_closed = true;
    if (m_modoHost == HostMode::Hosted) writeOutcome();
    m_view.endProgram();
}

void MainWindowModel::changeExchangeFolder() {
    if (m_running) return;
    switch (exchangeFolderSource()) {
    case FolderSource::Option:
        m_view.showMessage("La carpeta de intercambio la indica la opción --intercambio con la que se "
                           "abrió el programa: " + shown(exchangeFolder()) +
                           ".\nPara elegir otra aquí, abra el programa sin esa opción.");
        return;
    case FolderSource::Environment:
        m_view.showMessage("La carpeta de intercambio la indica la variable de entorno KTEMP: " +
                           shown(exchangeFolder()) + ".\nPara elegir otra aquí, quite esa variable.");
        return;
    case FolderSource::Settings:
    case FolderSource::Horavia:
        break;
    }
    if (const auto chosen = askForExchangeFolder())
        m_view.showMessage("Carpeta de intercambio: " + shown(*chosen) +
                           "\nLas exportaciones e importaciones usarán esta carpeta desde ahora.");
}

void MainWindowModel::changeReferenceTable() {
    if (m_running) return;
    const auto current = referenceTable();
    const auto chosen = m_view.chooseTable(kReferenceTableTitle, current);
    if (!chosen) return;
    if (const std::string problem = exportrun::referenceTableProblem(*chosen); !problem.empty()) {
        m_view.showMessage(problem + "\nSe sigue usando " + shown(current) + ".");
        return;
    }
    // Choosing the table that comes with the program goes back to it, wherever it is later.
    tellIfNotEmpty(m_settings.setReferenceTable(sameFile(*chosen, m_setup.bundledReferenceTable)
                                                    ? std::filesystem::path() : *chosen));
    m_view.showMessage("Tabla de referencia de niveles y estudios: " + shown(referenceTable()));
}

void MainWindowModel::showHistory() {
    if (m_running) return;
    m_running = true;
    try {
        const HistoryChoices history(exchangeFolder(), keptResults());
        if (history.choices().empty()) {
            m_view.showMessage(history.emptyText());
        } else if (const auto chosen = m_view.chooseFromHistory(history.intro(), history.lines());
                   chosen && *chosen < history.choices().size()) {
            const HistoryChoice& choice = history.choices()[*chosen];
            if (m_view.confirm(history.confirmation(choice), "Restaurar", "Cancelar")) {
                m_view.setBusy(true);
                std::string done;
                try {
                    done = history.restore(choice);
                } catch (...) {
                    m_view.setBusy(false);
                    throw;
                }
                m_view.setBusy(false);
                m_view.showMessage(done);
            }
        }
    } catch (const std::bad_alloc&) {
        m_view.showError(std::string(run::messages::kOutOfMemory));
    } catch (const std::exception& e) {
        m_view.showError(e.what());
    }
    m_running = false;
}

std::filesystem::path MainWindowModel::exchangeFolder() const {
    switch (exchangeFolderSource()) {
    case FolderSource::Option: return *m_exchangeOption;
    case FolderSource::Environment: return *m_setup.ktemp;
    case FolderSource::Settings: return *m_settings.exchangeFolder();
    case FolderSource::Horavia: break;
    }
    return m_setup.horaviaExchangeFolder;
}

std::filesystem::path MainWindowModel::referenceTable() const {
    return m_settings.referenceTable().value_or(m_setup.bundledReferenceTable);
}

std::filesystem::path MainWindowModel::keptResults() const {
    return m_setup.keptResults.empty() ? exchange::ResultHistory::defaultFolder() : m_setup.keptResults;
}

MainWindowModel::FolderSource MainWindowModel::exchangeFolderSource() const {
    if (m_exchangeOption) return FolderSource::Option;
    if (m_setup.ktemp) return FolderSource::Environment;
    if (m_settings.exchangeFolder()) return FolderSource::Settings;
    return FolderSource::Horavia;
}

// The folder a command line or KTEMP names is theirs to change; the run then only tells.
std::optional<std::filesystem::path> MainWindowModel::offerExchangeFolder(const std::string& problem) {
    const FolderSource source = exchangeFolderSource();
    if (source == FolderSource::Option || source == FolderSource::Environment) return std::nullopt;
    std::optional<std::filesystem::path> chosen;
    if (m_view.askYesNo(problem + "\n\n¿Quiere elegir ahora la carpeta donde Horavia lee y escribe sus "
                        "tablas? El programa la recordará para las próximas veces.",
                        "Elegir carpeta…", "Cancelar"))
        chosen = askForExchangeFolder();
    m_folderOfferDeclined = !chosen;
    return chosen;
}

std::optional<std::filesystem::path> MainWindowModel::askForExchangeFolder() {
    std::filesystem::path start = exchangeFolder();
    for (;;) {
        auto chosen = m_view.chooseFolder(kExchangeFolderTitle, start);
        if (!chosen) return std::nullopt;
        if (const std::string problem = exchange::exchangeFolderProblem(*chosen); !problem.empty()) {
            m_view.showMessage(problem + ".");
            start = *chosen;
            continue;
        }
        tellIfNotEmpty(m_settings.setExchangeFolder(*chosen));
        return chosen;
    }
}

// The dialog starts at the last document; at the first run of a start, in the folder of the
// document chosen at an earlier start, which is remembered for the next.
void MainWindowModel::chooseDocument(const char* title) {
    const std::filesystem::path folder =
        m_archivoXML.empty() ? m_settings.documentFolder().value_or(std::filesystem::path()) : std::filesystem::path();
    auto chosen = m_view.openXmlFile(title, m_archivoXML, folder);
    if (!chosen) return;
    m_archivoXML = std::move(*chosen);
    std::error_code error;
    const auto parent = m_archivoXML.parent_path();
    if (!parent.empty() && std::filesystem::is_directory(parent, error) && m_settings.documentFolder() != parent)
        (void)m_settings.setDocumentFolder(parent);  // a folder not remembered is no reason to stop
}

// The ends a run shares: a failure in the error box with its own text (buttons stay, outcome
// kept); a missing document or a question the user gave up (the frames, another exchange folder)
// gives -1 in host mode; a finished run gives 1 and disables both run buttons. In host mode those
// ends close the window. The cursor is restored on every end,
// before the error box.
void MainWindowModel::runAndEnd(const std::function<run::RunOutcome(ViewFrontEnd&, const RunPlaces&)>& run) {
    m_running = true;
    m_folderOfferDeclined = false;
    run::RunOutcome outcome = run::RunOutcome::Stopped;
    std::optional<std::string> failure;
    {
        ViewFrontEnd frontEnd(m_view, *this);
        try {
            outcome = run(frontEnd, {m_archivoXML, exchangeFolder(), referenceTable(), keptResults()});
        } catch (const std::bad_alloc&) {
            failure = std::string(run::messages::kOutOfMemory);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    m_running = false;
    if (failure) {
        m_view.showError(*failure);
        return;
    }
    const bool gaveUp = outcome == run::RunOutcome::NoDocument || outcome == run::RunOutcome::Cancelled ||
                        (outcome == run::RunOutcome::Stopped && m_folderOfferDeclined);
    if (gaveUp && m_modoHost == HostMode::Hosted) {
        m_codigoResultado = -1;
        m_view.closeWindow();
    } else if (outcome == run::RunOutcome::Finished) {
        m_codigoResultado = 1;
        m_runButtonsEnabled = false;
        m_view.setRunButtonsEnabled(false);
        if (m_modoHost == HostMode::Hosted) m_view.closeWindow();
    }
}

bool MainWindowModel::writeOutcome() {
    std::error_code error;
    std::filesystem::create_directories(m_setup.iniFile.parent_path(), error);
    return writeProfileString(m_setup.iniFile, kIniSection, kIniKey, std::to_string(m_codigoResultado));
}

void MainWindowModel::showFinished(const run::RunSummary& summary) {
    std::filesystem::path target;
    switch (m_view.showFinished(summary)) {
    case FinishedChoice::Close: return;
    case FinishedChoice::OpenTimetable: target = summary.timetableFile; break;
    case FinishedChoice::OpenFolder: {
        std::error_code error;
        const auto result = std::filesystem::absolute(summary.resultFile, error);
        target = (error ? summary.resultFile : result).parent_path();
        break;
    }
    }
    if (target.empty()) return;
    tellIfNotEmpty(m_setup.openInSystem ? m_setup.openInSystem(target) : openInSystem(target));
}

void MainWindowModel::tellIfNotEmpty(const std::string& problem) {
    if (!problem.empty()) m_view.showMessage(problem);
}

}  // namespace app
