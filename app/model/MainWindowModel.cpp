// The main window's handlers without the window: what each event decides and what the window is
// asked to do about it.
#include "app/model/MainWindowModel.h"

#include "app/model/CommandLine.h"
#include "app/model/ProfileWriter.h"
#include "app/model/WindowTexts.h"

#include <new>
#include <optional>
#include <utility>

namespace app {
namespace {

constexpr char kIniSection[] = "Transformadores";
constexpr char kIniKey[] = "Transformado";
constexpr char kNoMemory[] = "No hay memoria suficiente para terminar el proceso.";

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// The runs' front end: messages and the frame question go to the view; the cursor is switched
// only when the run changes its state, and restored however the run ends (a failure leaves it
// busy).
class MainWindowModel::ViewFrontEnd : public exportrun::FrontEnd {
public:
    explicit ViewFrontEnd(MainWindowView& view) : m_view(view) {}
    ~ViewFrontEnd() override { setBusy(false); }
    ViewFrontEnd(const ViewFrontEnd&) = delete;
    ViewFrontEnd& operator=(const ViewFrontEnd&) = delete;

    void showMessage(const std::string& text) override { m_view.showMessage(text); }
    void setBusy(bool busy) override {
        if (busy == m_busy) return;
        m_busy = busy;
        m_view.setBusy(busy);
    }
    exportrun::FrameAnswer askFrames(const std::filesystem::path& document) override {
        return m_view.askFrames(document);
    }

private:
    MainWindowView& m_view;
    bool m_busy = false;
};

MainWindowModel::MainWindowModel(MainWindowView& view, Runs& runs, std::vector<std::string> arguments,
                                 std::filesystem::path iniFile)
    : m_view(view), m_runs(runs), m_arguments(std::move(arguments)), m_iniFile(std::move(iniFile)) {}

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
    m_modoHost = 2;
}

// The direction word starts its run before the window becomes visible, so that in host mode the
// first thing the user sees is the run's open dialog.
bool MainWindowModel::FormShow() {
    if (m_modoHost != 2) m_view.centreOnScreen();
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
    if (m_modoHost == 2 && !writeOutcome()) {
        const std::string path = utf8(m_iniFile);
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
    chooseDocument();
    runAndEnd([this](ViewFrontEnd& frontEnd) { return m_runs.exportRun(m_archivoXML, frontEnd); });
}

void MainWindowModel::BImportarClick() {
    if (!runsAvailable()) return;
    chooseDocument();
    runAndEnd([this](ViewFrontEnd& frontEnd) { return m_runs.importRun(m_archivoXML, frontEnd); });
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
    if (m_modoHost == 2) writeOutcome();
    m_view.endProgram();
}

void MainWindowModel::chooseDocument() {
    if (auto chosen = m_view.openXmlFile(m_archivoXML)) m_archivoXML = std::move(*chosen);
}

// The ends a run shares: a failure in the error box with its own text (buttons stay, outcome
// kept); a missing document gives -1 in host mode; a finished run gives 1 and disables both run
// buttons. In host mode those two ends close the window. The cursor is restored on every end,
// before the error box.
void MainWindowModel::runAndEnd(const std::function<stores::RunOutcome(ViewFrontEnd&)>& run) {
    m_running = true;
    stores::RunOutcome outcome = stores::RunOutcome::Stopped;
    std::optional<std::string> failure;
    {
        ViewFrontEnd frontEnd(m_view);
        try {
            outcome = run(frontEnd);
        } catch (const std::bad_alloc&) {
            failure = kNoMemory;
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    m_running = false;
    if (failure) {
        m_view.showError(*failure);
        return;
    }
    if (outcome == stores::RunOutcome::NoDocument && m_modoHost == 2) {
        m_codigoResultado = -1;
        m_view.closeWindow();
    } else if (outcome == stores::RunOutcome::Finished) {
        m_codigoResultado = 1;
        m_runButtonsEnabled = false;
        m_view.setRunButtonsEnabled(false);
        if (m_modoHost == 2) m_view.closeWindow();
    }
}

bool MainWindowModel::writeOutcome() {
    return writeProfileString(m_iniFile, kIniSection, kIniKey, std::to_string(m_codigoResultado));
}

void MainWindowModel::tellIfNotEmpty(const std::string& problem) {
    if (!problem.empty()) m_view.showMessage(problem);
}

}  // namespace app
