// "historial" and "restaurar": the table sets the exchange folder held before each export, and
// the earlier results of a document, listed and put back.
#include "app/cli/Commands.h"

#include "exchange/ExchangeFolder.h"
#include "exchange/ResultHistory.h"
#include "exchange/TableHistory.h"
#include "import/ImportRun.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/System.h"

namespace app::cli {

// The help block shared by "historial" and "restaurar", shown by both commands' --help.
const char* const kHistoryUsage =
    "  historial [--intercambio DIR]\n"
    "  historial DOCUMENTO.xml\n"
    "    Lista, del más reciente al más antiguo y numerados desde 1, los conjuntos de\n"
    "    tablas que había en la carpeta de intercambio antes de cada exportación (y de\n"
    "    cada restauración); con un documento, los resultados anteriores de su\n"
    "    importación (ZuzezivedOvivizuDOCUMENTO.xml). Se guardan los 10 últimos de cada uno.\n"
    "  restaurar N [--intercambio DIR]\n"
    "  restaurar N DOCUMENTO.xml\n"
    "    Vuelve a poner el conjunto de tablas N del historial en la carpeta de\n"
    "    intercambio, o el resultado anterior N del documento en lugar de su resultado.\n"
    "    Todo o nada; lo que había se guarda antes en el historial como número 1, de\n"
    "    modo que «restaurar 1» deshace la restauración.\n";

namespace {

// The parsed history command line. number is only ever set for restaurar, and document stays empty
// when the table sets of the exchange folder are meant.
struct HistoryOptions {
    std::optional<std::size_t> number;  // restaurar
    std::string document;
    std::optional<std::string> exchangeDir;
    bool help = false;
};

// Uses the same rule as framePlace (1 to 5 digits, not zero) but keeps the number counted from 1,
// as the listing shows it. Example: "1" gives 1, the most recent entry.
std::size_t entryNumber(const std::string& word) {
    std::size_t number = 0;
    bool digits = !word.empty() && word.size() < 6;
    for (const char c : word) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!digits || number == 0)
        throw UsageError("restaurar necesita el número de lo que se restaura, tal como lo muestra "
                         "«historial» (1 es lo más reciente): «" + word + "» no lo es.");
    return number;
}

// There is no "--" handling here: any word longer than one character that starts with '-' and is
// not a known option is rejected. When restoring, the first plain word is the number and the
// second is the document. For historial, the first plain word is the document, so "historial 2"
// means a document named "2".
HistoryOptions parseOptions(const std::vector<std::string>& args, bool restoring) {
    HistoryOptions options;
    const std::string command = restoring ? "restaurar" : "historial";
    for (std::size_t i = 0; i < args.size();) {
        if (auto dir = optionValue(args, i, "--intercambio")) {
            setOnce(options.exchangeDir, *dir, "--intercambio");
        } else if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
            ++i;
        } else if (args[i].size() > 1 && args[i].front() == '-') {
            throw UsageError("Opción desconocida para " + command + ": " + args[i] + ".");
        } else if (restoring && !options.number) {
            options.number = entryNumber(args[i++]);
        } else if (options.document.empty()) {
            options.document = args[i++];
        } else {
            throw UsageError("Sobra el argumento " + args[i] + ": " + command + " toma un solo documento.");
        }
    }
    // Without --help, restaurar must have its number. This is what lets the callers dereference
    // options.number.
    if (!options.help && restoring && !options.number)
        throw UsageError("Falta el número de lo que se restaura: véalo con «DuzezErozaraDiruzidu-cli historial».");
    // A document's earlier results are kept beside its result, not in the exchange folder, so
    // --intercambio together with a document is rejected.
    if (!options.document.empty() && options.exchangeDir)
        throw UsageError("--intercambio no se usa con un documento: sus resultados anteriores no están en la "
                         "carpeta de intercambio.");
    return options;
}

// The document's result; a result named directly is taken as it is.
std::filesystem::path resultFileOf(const std::string& document) {
    const auto path = platform::pathFromUtf8(document);
    // A file name that already starts with the result prefix is taken as the result itself. Any
    // other name is turned into its result path.
    if (platform::fileNameOf(path).rfind(importrun::kResultPrefix, 0) == 0) return path;
    return importrun::resultPathFor(path);
}

// A folder with a problem is reported as a RunError, ending the command with status 1 before any
// history is read.
std::filesystem::path usableExchangeDir(const HistoryOptions& options) {
    const auto dir = exchangeDirFrom(options.exchangeDir);
    if (const auto problem = exchange::exchangeFolderProblem(dir); !problem.empty())
        throw platform::RunError(problem + ".");
    return dir;
}

// Builds the header line with the folder, the count using the singular word only when it is 1, and
// the size shown by exchange::shownSize. Example: 1 set gives "1 conjunto"; 3 give "3 conjuntos".
std::string kept(std::size_t count, const char* one, const char* many, std::uint64_t bytes,
                 const std::filesystem::path& folder) {
    return "(en " + platform::pathText(folder) + ": " + std::to_string(count) + " " + (count == 1 ? one : many) +
           ", " + exchange::shownSize(bytes) + "; se guardan los 10 últimos)";
}

void listTableSets(const Console& console, const std::filesystem::path& exchangeDir, bool givenDir) {
    const exchange::TableHistory history(exchangeDir);
    const auto sets = history.sets();
    // An empty history is not an error: it prints an explanation and the command still gives 0.
    if (sets.empty()) {
        printLine(console.out, "No hay tablas guardadas en el historial de la carpeta de intercambio " +
                             platform::pathText(exchangeDir) +
                             ": cada exportación guarda en él las tablas que sustituye.");
        return;
    }
    std::string out = "Historial de la carpeta de intercambio " + platform::pathText(exchangeDir) + "\n" +
                      kept(sets.size(), "conjunto", "conjuntos", history.bytes(), history.folder());
    for (const auto& set : sets) {
        std::string title = set.title();
        title[0] = 'T';
        out += "\n" + std::to_string(set.number) + ". " + title + "; sustituidas el " + set.replacedAt;
        if (!set.rows.empty()) out += "\n   Filas: " + set.rowsText() + ".";
        if (!set.changes.empty()) out += "\n   " + set.changes;
    }
    out += "\nPara volver a poner uno: DuzezErozaraDiruzidu-cli restaurar N";
    // The suggested restore command repeats --intercambio only when it was given, so it points at
    // the same folder that was listed.
    if (givenDir) out += " --intercambio " + platform::pathText(exchangeDir);
    printLine(console.out, out);
}

void listResults(const Console& console, const std::string& document) {
    const exchange::ResultHistory history(resultFileOf(document));
    const auto results = history.results();
    // As with table sets, having no earlier results is reported on standard output with status 0.
    if (results.empty()) {
        printLine(console.out, "No hay resultados anteriores guardados de " + platform::pathText(history.resultFile()) +
                             ": cada importación guarda en el historial el resultado que sustituye.");
        return;
    }
    std::string out = "Resultados anteriores de " + platform::pathText(history.resultFile()) + "\n" +
                      kept(results.size(), "resultado", "resultados", history.bytes(), history.folder());
    for (const auto& result : results) {
        std::string title = result.title();
        title[0] = 'R';
        out += "\n" + std::to_string(result.number) + ". " + title + "; sustituido el " + result.replacedAt;
        if (!result.changes.empty()) out += "\n   " + result.changes;
    }
    // The hint repeats the document exactly as it was typed, so copying it reaches the same result
    // file.
    printLine(console.out, out + "\nPara volver a poner uno: DuzezErozaraDiruzidu-cli restaurar N " + document);
}

// Takes the exchange folder before the history restores into it. Notes left by the folder are
// printed as warnings on standard error before the success lines on standard output.
void restoreTableSet(const Console& console, const std::filesystem::path& exchangeDir, std::size_t number) {
    auto folder = exchange::ExchangeFolder::take(exchangeDir);
    exchange::TableHistory history(exchangeDir);
    const auto restored = history.restore(folder, number);
    for (const auto& note : folder.notes()) printLine(console.err, "Aviso: " + note);
    std::string out = "Restaurado el conjunto " + std::to_string(number) + " (" + restored.restored.title() +
                      ") en la carpeta de intercambio " + platform::pathText(exchangeDir) + ".";
    // replacedKept tells whether the tables that were there went into the history as set 1; only
    // then is "restaurar 1" offered as the undo.
    out += restored.replacedKept
               ? "\nLas tablas que había se han guardado en el historial como conjunto 1; para deshacer la "
                 "restauración: DuzezErozaraDiruzidu-cli restaurar 1"
               : "\nLa carpeta no tenía tablas que guardar.";
    printLine(console.out, out);
}

void restoreResult(const Console& console, const std::string& document, std::size_t number) {
    // Restores into the result file worked out from the document. The undo hint repeats the
    // document, because a plain "restaurar 1" would reach the exchange folder instead.
    exchange::ResultHistory history(resultFileOf(document));
    const auto restored = history.restore(number);
    std::string out = "Restaurado el resultado " + std::to_string(number) + " (" + restored.restored.title() +
                      ") en " + platform::pathText(history.resultFile()) + ".";
    out += restored.replacedKept
               ? "\nEl resultado que había se ha guardado en el historial como resultado 1; para deshacer la "
                 "restauración: DuzezErozaraDiruzidu-cli restaurar 1 " + document
               : "\nNo había resultado que guardar.";
    printLine(console.out, out);
}

}  // namespace

// A document selects its earlier results. Without one, the exchange folder's table sets are
// listed, and only that path checks the folder.
int historyCommand(const std::vector<std::string>& args, const Console& console) {
    const HistoryOptions options = parseOptions(args, false);
    if (options.help) {
        printLine(console.out, std::string("Uso:\n") + kHistoryUsage);
        return kExitFinished;
    }
    if (options.document.empty())
        listTableSets(console, usableExchangeDir(options), options.exchangeDir.has_value());
    else
        listResults(console, options.document);
    return kExitFinished;
}

// Same dispatch as historial, restoring instead. The number is present here, because parseOptions
// rejects a restaurar without help and without a number.
int restoreCommand(const std::vector<std::string>& args, const Console& console) {
    const HistoryOptions options = parseOptions(args, true);
    if (options.help) {
        printLine(console.out, std::string("Uso:\n") + kHistoryUsage);
        return kExitFinished;
    }
    if (options.document.empty())
        restoreTableSet(console, usableExchangeDir(options), *options.number);
    else
        restoreResult(console, options.document, *options.number);
    return kExitFinished;
}

}  // namespace app::cli
