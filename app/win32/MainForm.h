// MForm, the program's only permanent window, drawn with the Win32 API: its controls, and its
// events handed to the main window model, which decides the runs, host mode and the outcome for
// Horavia.
#pragma once

#include "app/model/MainWindowModel.h"
#include "app/model/Runs.h"
#include "app/win32/HelpViewer.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace app::win32 {

// What the window works with, handed in by the program start (or by a test).
struct FormServices {
    Runs& runs;
    HelpViewer& help;
    ModelSetup setup;                  // Horavia.ini, the reference table, the folders
    std::function<void()> endProgram;  // called when the window has closed
};

class MForm : private MainWindowView {
public:
    // The controls' identifiers, for whoever drives the window.
    enum Control : int { BClose = 201, Button1, BExportar, BImportar, Label1, Label3, Label4 };
    // The menu-less commands of the window's keys.
    enum Command : int { HelpKey = 251, ExchangeFolderKey, ReferenceTableKey, HistoryKey };

    // `arguments`: the command line without the program name, UTF-8. Creates the window, hidden.
    MForm(std::vector<std::string> arguments, FormServices services);
    ~MForm() override;
    MForm(const MForm&) = delete;
    MForm& operator=(const MForm&) = delete;

    HWND handle() const { return m_window; }
    const MainWindowModel& model() const { return m_model; }

    // The first showing: the run of the direction word first, then the window, with the focus on
    // BExportar. False when that run closed the window, which then never shows.
    bool show();
    // The window's part of the program's message loop: its keys, and Tab, Enter and the
    // mnemonics among its controls. True when the message was handled.
    bool preTranslate(MSG& message);

private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void buildControls();
    void paintPanels(HDC dc);
    void command(int id);
    void followHost();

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

    FormServices m_services;
    MainWindowModel m_model;
    HWND m_window = nullptr;
    HWND m_host = nullptr;        // host mode: Horavia's window
    bool m_ownedByHost = false;   // host mode under Wine: a pop-up over the host, not its child
    POINT m_hostOrigin{};         // where the host's client area was last seen
    bool m_busy = false;
    bool m_destroying = false;
    HACCEL m_keys = nullptr;
    HFONT m_boldFont = nullptr, m_labelFont = nullptr;
    HICON m_check = nullptr, m_cross = nullptr, m_iconSmall = nullptr, m_iconLarge = nullptr;
};

}  // namespace app::win32
