// What the batch tool shows of a run, and the option words both commands share.
#include "app/cli/Commands.h"

#include "platform/FileNames.h"
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <new>

namespace app::cli {

void printLine(bool toStandardError, const std::string& text) {
    platform::printText(toStandardError, text + "\n");
}

void ConsoleFrontEnd::showMessage(const std::string& text) {
    m_lastMessage = text;
    printLine(text != run::messages::kProcesoFinalizado, text);
}

void ConsoleFrontEnd::showFinished(const run::RunSummary& summary) {
    m_summary = summary;
    std::string out(run::messages::kProcesoFinalizado);
    // Scripts find the result's path on the second line, as before the summary existed.
    if (!summary.resultFile.empty()) out += "\n" + platform::pathText(summary.resultFile);
    for (const auto& line : summary.detailLines(false)) out += "\n" + line;
    printLine(false, out);
    for (const auto& line : summary.warningLines()) printLine(true, "Aviso: " + line);
}

std::filesystem::path exchangeDirFrom(const std::optional<std::string>& option) {
    if (option) return platform::pathFromUtf8(*option);
    return platform::defaultExchangeDir();
}

std::optional<std::string> optionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const std::string& option) {
    const std::string& word = args[i];
    if (word.rfind(option + "=", 0) == 0) {
        ++i;
        return word.substr(option.size() + 1);
    }
    if (word != option) return std::nullopt;
    if (i + 1 >= args.size()) throw UsageError("Falta el valor de la opción " + option + ".");
    i += 2;
    return args[i - 1];
}

void setOnce(std::optional<std::string>& target, std::string value, const std::string& option) {
    if (target) throw UsageError("La opción " + option + " se ha indicado más de una vez.");
    target = std::move(value);
}

bool takeDocument(const std::vector<std::string>& args, std::size_t& i, bool& optionsEnded,
                  std::string& document, const std::string& command) {
    const std::string& word = args[i];
    if (!optionsEnded && word == "--") {
        optionsEnded = true;
        ++i;
        return true;
    }
    if (!optionsEnded && word.size() > 1 && word.front() == '-') return false;
    if (!document.empty())
        throw UsageError("Sobra el argumento " + word + ": se " +
                         (command == "exportar" ? "exporta" : "importa") + " un solo documento.");
    document = word;
    ++i;
    return true;
}

namespace {

void writeSummaryFile(const std::filesystem::path& file, const std::string& json) {
    platform::ReplacingFile out(file);
    if (!out.write(json.data(), json.size())) throw out.failure();
    out.commit();
}

}  // namespace

int reportRun(const std::optional<std::string>& summaryFile, const std::string& command,
              ConsoleFrontEnd& frontEnd, const std::function<bool()>& run) {
    // True when written (or not asked for). A failure here must not hide what the run did.
    const auto write = [&](const std::string& json) {
        if (!summaryFile) return true;
        try {
            writeSummaryFile(platform::pathFromUtf8(*summaryFile), json);
            return true;
        } catch (const platform::RunError& error) {
            printLine(true, std::string("Aviso: no se ha escrito el resumen. ") + error.what());
        } catch (const std::bad_alloc&) {
            printLine(true, std::string("Aviso: no se ha escrito el resumen. ") + kOutOfMemory);
        }
        return false;
    };
    bool finished = false;
    try {
        finished = run();
    } catch (const platform::RunError& error) {
        write(run::stoppedRunJson(command, error.what()));
        throw;
    } catch (const std::bad_alloc&) {
        write(run::stoppedRunJson(command, kOutOfMemory));
        throw;
    }
    if (!finished) {
        write(run::stoppedRunJson(command, frontEnd.lastMessage()));
        return kExitStopped;
    }
    const bool written = write(frontEnd.summary() ? frontEnd.summary()->json()
                                                  : run::stoppedRunJson(command, frontEnd.lastMessage()));
    return written ? kExitFinished : kExitFinishedWithoutSummary;
}

}  // namespace app::cli
