// The command-line front end: one function per command word, over the same runs the window uses.
#pragma once

#include "run/RunFrontEnd.h"
#include "run/RunHooks.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace app::cli {

// Exit statuses.
inline constexpr int kExitFinished = 0;
inline constexpr int kExitStopped = 1;  // the run stopped with a message or failed
inline constexpr int kExitUsage = 2;
// The run finished and put its tables or its result in place, but the summary (--resumen) could
// not be written: not 1, which says that nothing changed.
inline constexpr int kExitFinishedWithoutSummary = 3;

// A command line that cannot be run; the text says what is wrong (Spanish, UTF-8).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the tool writes: its standard output and standard error, as UTF-8 text.
struct Console {
    std::ostream& out;
    std::ostream& err;
};

// One line of UTF-8 text, flushed at once (a run may be ended right after it).
void printLine(std::ostream& stream, const std::string& text);


// Messages of a run: "Proceso finalizado" and what the run did to stdout, every other message and
// the warnings of a finished run to stderr.
class ConsoleFrontEnd : public virtual run::RunFrontEnd {
public:
    explicit ConsoleFrontEnd(const Console& console) : m_console(console) {}

    void showMessage(const std::string& text) override;
    void setBusy(bool) override {}
    void showFinished(const run::RunSummary& summary) override;
    // Goes on when forced (--forzar); otherwise says why the run stopped and how to force it.
    bool goOnDespite(const run::Doubts& doubts) override;

    bool force = false;

    // "Aviso: " and the text, with the warnings of a run.
    void printWarning(const std::string& text) const;

    const std::optional<run::RunSummary>& summary() const { return m_summary; }
    const std::string& lastMessage() const { return m_lastMessage; }

protected:
    const Console& console() const { return m_console; }

private:
    Console m_console;
    std::optional<run::RunSummary> m_summary;
    std::string m_lastMessage;
};

// --intercambio when given, else the default exchange directory.
std::filesystem::path exchangeDirFrom(const std::optional<std::string>& option);

// Takes the value of an option such as --intercambio DIR (or --intercambio=DIR) at args[i];
// advances i past it. Nothing when args[i] is not that option.
std::optional<std::string> optionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const std::string& option);

// Keeps the value of an option that may be given once; a second one is a UsageError.
void setOnce(std::optional<std::string>& target, std::string value, const std::string& option);

// The document word at args[i], or "--", which makes every later word the document; advances i.
// False when args[i] is an option (a word starting with '-' before any "--").
bool takeDocument(const std::vector<std::string>& args, std::size_t& i, bool& optionsEnded,
                  std::string& document, const std::string& command);

// Runs `run` (true when it finished) and, when `summaryFile` is given (--resumen), writes there
// the run's summary as JSON, or why it stopped (past `faults`, a test's, when there are any).
// Returns the exit status; a RunError of the run goes on up. A summary that cannot be written is
// a warning on the console's errors, and the status of a finished run then says so
// (kExitFinishedWithoutSummary).
int reportRun(const std::optional<std::string>& summaryFile, const std::string& command,
              ConsoleFrontEnd& frontEnd, platform::DiskFaults* faults, const std::function<bool()>& run);

// args: the words after the command word; `hooks` go to the run. Return the exit status; throw
// UsageError or platform::RunError.
int exportCommand(const std::vector<std::string>& args, const Console& console, const run::RunHooks& hooks);
int importCommand(const std::vector<std::string>& args, const Console& console, const run::RunHooks& hooks);
int historyCommand(const std::vector<std::string>& args, const Console& console);  // "historial"
int restoreCommand(const std::vector<std::string>& args, const Console& console);  // "restaurar"

extern const char* const kExportUsage;  // the lines of --help that describe each command
extern const char* const kImportUsage;
extern const char* const kHistoryUsage;  // historial and restaurar

}  // namespace app::cli
