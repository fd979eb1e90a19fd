// What the batch tool shows of a run, and the option words both commands share.
#include "app/cli/Commands.h"

#include "platform/FileNames.h"
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <new>

namespace app::cli {

// Each line is flushed as soon as it is written, so text printed just before the process ends is
// not lost in a buffer.
void printLine(std::ostream& stream, const std::string& text) {
    stream << text << '\n' << std::flush;
}

// The last message is kept because reportRun uses it as the reason in a stopped run's JSON. Only
// the finished message goes to standard output; everything else goes to standard error.
void ConsoleFrontEnd::showMessage(const std::string& text) {
    m_lastMessage = text;
    printLine(text == run::messages::kProcesoFinalizado ? m_console.out : m_console.err, text);
}

// The summary is kept so that reportRun can later write its JSON. The result path, detail lines
// and change lines are joined into one string, so they reach standard output as a single flushed
// block.
void ConsoleFrontEnd::showFinished(const run::RunSummary& summary) {
    m_summary = summary;
    std::string out(run::messages::kProcesoFinalizado);
    // Scripts find the result's path on the second line, as before the summary existed.
    if (!summary.resultFile.empty()) out += "\n" + platform::pathText(summary.resultFile);
    for (const auto& line : summary.detailLines(false)) out += "\n" + line;
    for (const auto& line : summary.changeLines(run::kChangeExamples, "  ")) out += "\n" + line;
    printLine(m_console.out, out);
    // Warnings go to standard error, one line each, after the block on standard output.
    for (const auto& line : summary.warningLines()) printLine(m_console.err, "Aviso: " + line);
}

// When forced, the run goes on without printing anything. Otherwise the stop reason goes through
// showMessage, so it lands on standard error and becomes lastMessage for the summary. Returning
// false tells the run to stop.
bool ConsoleFrontEnd::goOnDespite(const run::Doubts& doubts) {
    if (force) return true;
    // The advice names "importar" only when the doubts come from the import run; any other run
    // reads "continuar".
    showMessage(run::stoppedByDoubtsMessage(doubts) + "\nSi aun así quiere " +
                (doubts.run == "importar" ? "importar" : "continuar") + ", repita la orden con --forzar.");
    return false;
}

void ConsoleFrontEnd::printWarning(const std::string& text) const { printLine(m_console.err, "Aviso: " + text); }

// Without --intercambio, the platform's default exchange folder is used.
std::filesystem::path exchangeDirFrom(const std::optional<std::string>& option) {
    if (option) return platform::pathFromUtf8(*option);
    return platform::defaultExchangeDir();
}

// Accepts both "--opt=VALUE" (advancing i by 1) and "--opt VALUE" (advancing i by 2). Because the
// match is exact, "--marco-n 2" is not taken as "--marco": "--marco-n" neither starts with
// "--marco=" nor equals "--marco". "--resumen=" yields an empty value.
std::optional<std::string> optionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const std::string& option) {
    const std::string& word = args[i];
    if (word.rfind(option + "=", 0) == 0) {
        ++i;
        return word.substr(option.size() + 1);
    }
    if (word != option) return std::nullopt;
    // An option given as the last word, with no value after it, is a usage error (status 2).
    if (i + 1 >= args.size()) throw UsageError("Falta el valor de la opción " + option + ".");
    i += 2;
    return args[i - 1];
}

// A repeated single-use option is rejected even when both values are the same.
void setOnce(std::optional<std::string>& target, std::string value, const std::string& option) {
    if (target) throw UsageError("La opción " + option + " se ha indicado más de una vez.");
    target = std::move(value);
}

// A single "--" is used up and marks the end of options. After it, every word, even one starting
// with '-', is taken as the document. A lone "-" is a document word as well, since an option needs
// more than one character.
bool takeDocument(const std::vector<std::string>& args, std::size_t& i, bool& optionsEnded,
                  std::string& document, const std::string& command) {
    const std::string& word = args[i];
    if (!optionsEnded && word == "--") {
        optionsEnded = true;
        ++i;
        return true;
    }
    // Returning false leaves i unchanged, so the caller can try the same word as an option.
    if (!optionsEnded && word.size() > 1 && word.front() == '-') return false;
    // A second document word is an error, not a replacement of the first.
    if (!document.empty())
        throw UsageError("Sobra el argumento " + word + ": se " +
                         (command == "exportar" ? "exporta" : "importa") + " un solo documento.");
    document = word;
    ++i;
    return true;
}

namespace {

// The file is committed only after the whole JSON is written. A failed write throws what failure()
// returns and never reaches commit().
void writeSummaryFile(const std::filesystem::path& file, const std::string& json, platform::DiskFaults* faults) {
    platform::ReplacingFile out(file, faults);
    if (!out.write(json.data(), json.size())) throw out.failure();
    out.commit();
}

}  // namespace

// The run is wrapped so that a summary is written however the run ends. A failure to write the
// summary never changes a stop into something else.
int reportRun(const std::optional<std::string>& summaryFile, const std::string& command,
              ConsoleFrontEnd& frontEnd, platform::DiskFaults* faults, const std::function<bool()>& run) {
    // True when written (or not asked for). A failure here must not hide what the run did.
    const auto write = [&](const std::string& json) {
        // With no --resumen there is nothing to write, and the lambda counts as success, so a
        // finished run still gives 0.
        if (!summaryFile) return true;
        try {
            writeSummaryFile(platform::pathFromUtf8(*summaryFile), json, faults);
            return true;
        } catch (const platform::RunError& error) {
            frontEnd.printWarning(std::string("no se ha escrito el resumen. ") + error.what());
        } catch (const std::bad_alloc&) {
            frontEnd.printWarning("no se ha escrito el resumen. " + std::string(run::messages::kOutOfMemory));
        }
        return false;
    };
    bool finished = false;
    // A run error or out-of-memory still leaves a stopped-run JSON behind. The rethrow then lets
    // runBatchTool print the error and return 1.
    try {
        finished = run();
    } catch (const platform::RunError& error) {
        write(run::stoppedRunJson(command, error.what()));
        throw;
    } catch (const std::bad_alloc&) {
        write(run::stoppedRunJson(command, std::string(run::messages::kOutOfMemory)));
        throw;
    }
    // A stopped run gives 1 whether or not its summary could be written, since nothing was put in
    // place.
    if (!finished) {
        write(run::stoppedRunJson(command, frontEnd.lastMessage()));
        return kExitStopped;
    }
    // If the run finished without handing over a summary, the last message is written as a
    // stopped-run JSON.
    const bool written = write(frontEnd.summary() ? frontEnd.summary()->json()
                                                  : run::stoppedRunJson(command, frontEnd.lastMessage()));
    return written ? kExitFinished : kExitFinishedWithoutSummary;
}

}  // namespace app::cli
