// The batch tool's command line: the command word, --help and --version, and the exit status of
// every way a command can end.
#include "app/cli/BatchTool.h"

#include "app/cli/Commands.h"
#include "platform/RunError.h"

#include <exception>
#include <new>

namespace app::cli {
namespace {

// The usage line heads both the full help and every usage error, so a command that cannot be run
// always shows the accepted forms.
constexpr const char* kUsageLine =
    "Uso: DuzezErozaraDiruzidu-cli exportar|importar DOCUMENTO.xml [opciones]\n"
    "     DuzezErozaraDiruzidu-cli historial | restaurar N [DOCUMENTO.xml] [--intercambio DIR]\n"
    "     DuzezErozaraDiruzidu-cli --version | --help";

// Builds the whole help as one string and prints it with a single flushed line: the usage line,
// each command's block, the default exchange folder, and the meaning of each exit status. Only the
// default-folder sentence is chosen at compile time, by platform.
void printHelp(std::ostream& out) {
    printLine(out, std::string(kUsageLine) + "\n\n" + kExportUsage + "\n" + kImportUsage + "\n" + kHistoryUsage + "\n" +
        "Carpeta de intercambio: --intercambio DIR; si no se indica, la variable de entorno\n"
#ifdef _WIN32
        "KTEMP y, sin ella, C:\\KTEMP.\n\n"
#else
        "KTEMP y, sin ella, la carpeta KTEMP de la unidad C: de Wine ($WINEPREFIX o ~/.wine).\n\n"
#endif
        "Estado de salida: 0 si el proceso finaliza (\"Proceso finalizado\" en la salida\n"
        "estándar); 1 si se detiene con un mensaje o un error (el texto en la salida de\n"
        "errores); 2 si la orden está mal escrita o indica un archivo que no se puede\n"
        "escribir (--resumen, --horario), sin haber hecho nada; 3 si el proceso finaliza y\n"
        "deja sus tablas o su resultado, pero no se ha podido escribir el resumen.");
}

// Prints the reason, then the usage line, then a pointer to --help, all on standard error, and
// returns kExitUsage (2). Both unknown command words and a caught UsageError end here.
int usageError(std::ostream& err, const std::string& text) {
    printLine(err, text + "\n" + kUsageLine + "\nMás información: DuzezErozaraDiruzidu-cli --help");
    return kExitUsage;
}

}  // namespace

// Checks only the first word for help or version. Every other word goes to the command named by
// the first word, and each way a command can end is turned into an exit status.
int runBatchTool(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                 const run::RunHooks& hooks) {
    const Console console{out, err};
    // With no words there is no command to pick, so the result is status 2, not help.
    if (words.empty()) return usageError(err, "Falta la orden: exportar o importar.");
    // Help and version are recognised only as the first word, and any words after them are
    // ignored. So "--help exportar" shows the general help, while "exportar --help" reaches the
    // command's own help.
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "ayuda") {
        printHelp(out);
        return kExitFinished;
    }
    if (words[0] == "--version") {
        printLine(out, std::string("DuzezErozaraDiruzidu-cli ") + CONVERTER_VERSION);
        return kExitFinished;
    }
    // The command word is dropped; each command parses only the words after it.
    const std::vector<std::string> args(words.begin() + 1, words.end());
    try {
        if (words[0] == "exportar") return exportCommand(args, console, hooks);
        if (words[0] == "importar") return importCommand(args, console, hooks);
        if (words[0] == "historial") return historyCommand(args, console);
        if (words[0] == "restaurar") return restoreCommand(args, console);
        return usageError(err, "Orden desconocida: " + words[0] + ". Use exportar, importar, historial o restaurar.");
    } catch (const UsageError& e) {
        return usageError(err, e.what());
    } catch (const platform::RunError& e) {
        printLine(err, e.what());
    } catch (const std::bad_alloc&) {
        printLine(err, std::string(run::messages::kOutOfMemory));
    } catch (const std::exception& e) {
        printLine(err, std::string("Error inesperado: ") + e.what());
    }
    // Every caught exception except UsageError ends here, so any failure that is not about the
    // command line gives 1.
    return kExitStopped;
}

}  // namespace app::cli
