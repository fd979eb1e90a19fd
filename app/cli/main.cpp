// DuzezErozaraDiruzidu-cli: the export and import runs for scripts, without a window.
#include "app/cli/Commands.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <exception>
#include <new>
#include <string>
#include <vector>


namespace {

constexpr const char* kUsageLine =
    "Uso: DuzezErozaraDiruzidu-cli exportar|importar DOCUMENTO.xml [opciones]\n"
    "     DuzezErozaraDiruzidu-cli --version | --help";

void printHelp() {
    app::cli::printLine(false, std::string(kUsageLine) + "\n\n" + app::cli::kExportUsage + "\n" +
        app::cli::kImportUsage + "\n" +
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

int usageError(const std::string& text) {
    app::cli::printLine(true, text + "\n" + kUsageLine +
                                  "\nMás información: DuzezErozaraDiruzidu-cli --help");
    return app::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace app::cli;
    // Ctrl-C and the like remove the run's temporary files; a write past a file-size limit fails
    // with its error (and the run stops with a message) instead of killing the program.
    platform::installInterruptCleanup();
    const std::vector<std::string> words = platform::commandLineArguments(argc, argv);
    if (words.empty()) return usageError("Falta la orden: exportar o importar.");
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "ayuda") {
        printHelp();
        return kExitFinished;
    }
    if (words[0] == "--version") {
        printLine(false, std::string("DuzezErozaraDiruzidu-cli ") + CONVERTER_VERSION);
        return kExitFinished;
    }
    const std::vector<std::string> args(words.begin() + 1, words.end());
    try {
        if (words[0] == "exportar") return exportCommand(args);
        if (words[0] == "importar") return importCommand(args);
        return usageError("Orden desconocida: " + words[0] + ". Use exportar o importar.");
    } catch (const UsageError& e) {
        return usageError(e.what());
    } catch (const platform::RunError& e) {
        printLine(true, e.what());
    } catch (const std::bad_alloc&) {
        printLine(true, kOutOfMemory);
    } catch (const std::exception& e) {
        printLine(true, std::string("Error inesperado: ") + e.what());
    }
    return kExitStopped;
}
