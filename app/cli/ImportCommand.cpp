// "importar": the import run for scripts. On success the path of the result follows
// "Proceso finalizado" on standard output, then what the run did.
#include "app/cli/Commands.h"
#include "app/cli/OutputFiles.h"
#include "import/ImportRun.h"

#include "platform/System.h"

namespace app::cli {

// The import block of --help; importCommand also prints it on its own after "Uso:".
const char* const kImportUsage =
    "  importar DOCUMENTO.xml [--intercambio DIR] [--horario FICHERO.html]\n"
    "           [--resumen FICHERO.json] [--forzar]\n"
    "    Lee el horario resuelto por Horavia (SOLUC.DBF) con las tablas de la exportación\n"
    "    de la carpeta de intercambio y escribe el horario regular de cada profesor en\n"
    "    ZuzezivedOvivizuDOCUMENTO.xml, junto al documento; al terminar muestra su ruta.\n"
    "    --horario FICHERO.html\n"
    "                      Escribe además el horario para ver e imprimir: una página con el\n"
    "                      horario de cada profesor, grupo y aula por sus nombres, y las clases\n"
    "                      que Horavia no colocó. Si no se puede escribir, la importación\n"
    "                      termina igual, con un aviso.\n"
    "    --resumen FICHERO.json\n"
    "                      Escribe en FICHERO.json lo que hizo la importación (resultado,\n"
    "                      profesores, clases, cambios, avisos), o por qué se detuvo.\n"
    "    --forzar          Importa aunque el resultado sería un horario sin clases, falten\n"
    "                      filas en una tabla que necesita, SOLUC.DBF sea anterior a las\n"
    "                      tablas o el documento no sea el que se exportó; sin esta opción\n"
    "                      se detiene (estado 1) sin sustituir el resultado anterior.\n";

namespace {

// The parsed import command line. Options that take a value may appear once; force is a plain
// flag, and repeating --forzar is harmless.
struct ImportOptions {
    std::string document;
    std::optional<std::string> exchangeDir;
    std::optional<std::string> summaryFile;
    std::optional<std::string> timetablePage;
    bool help = false;
    bool force = false;
};

// Uses the same loop as export: each word is offered as the document first, then tried as an
// option, and any other word starting with '-' is a usage error.
ImportOptions parseOptions(const std::vector<std::string>& args) {
    ImportOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size();) {
        if (takeDocument(args, i, optionsEnded, options.document, "importar")) continue;
        if (auto dir = optionValue(args, i, "--intercambio")) {
            setOnce(options.exchangeDir, *dir, "--intercambio");
        } else if (auto page = optionValue(args, i, "--horario")) {
            setOnce(options.timetablePage, *page, "--horario");
        } else if (auto summary = optionValue(args, i, "--resumen")) {
            setOnce(options.summaryFile, *summary, "--resumen");
        } else if (args[i] == "--forzar") {
            options.force = true;
            ++i;
        } else if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
            ++i;
        } else {
            throw UsageError("Opción desconocida para importar: " + args[i] + ".");
        }
    }
    // A missing document is an error only when help was not asked for.
    if (!options.help && options.document.empty())
        throw UsageError("Falta el documento XML que se importa.");
    return options;
}

// Lists the summary and the timetable page, in that order, when given. The list is empty when
// neither is.
std::vector<OutputFile> outputFiles(const ImportOptions& options) {
    std::vector<OutputFile> outputs;
    if (options.summaryFile)
        outputs.push_back({"--resumen", platform::pathFromUtf8(*options.summaryFile), OutputKind::Summary});
    if (options.timetablePage)
        outputs.push_back({"--horario", platform::pathFromUtf8(*options.timetablePage), OutputKind::TimetablePage});
    return outputs;
}

}  // namespace

// Parses the options, answers --help, checks the output files against the document, exchange
// folder and result path, and then runs the import through reportRun.
int importCommand(const std::vector<std::string>& args, const Console& console, const run::RunHooks& hooks) {
    const ImportOptions options = parseOptions(args);
    if (options.help) {
        printLine(console.out, std::string("Uso:\n") + kImportUsage);
        return kExitFinished;
    }
    // The output files are checked before the run starts, with the document's result path given so
    // the check can compare against it; the call is made even when the list is empty.
    checkOutputFiles(outputFiles(options), {"importa", platform::pathFromUtf8(options.document),
                                            exchangeDirFrom(options.exchangeDir), {},
                                            importrun::resultPathFor(platform::pathFromUtf8(options.document))});
    ConsoleFrontEnd frontEnd(console);
    // With --forzar, goOnDespite lets the run go on past its doubts instead of stopping with
    // status 1.
    frontEnd.force = options.force;
    return reportRun(options.summaryFile, "importar", frontEnd, hooks.disk, [&] {
        // Settings are built inside the run callback, so a RunError or std::bad_alloc raised while
        // building them still passes through reportRun's summary handling.
        importrun::ImportSettings settings{platform::pathFromUtf8(options.document),
                                           exchangeDirFrom(options.exchangeDir), {}, {}, hooks, {}};
        // The timetable page is set only when --horario was given.
        if (options.timetablePage) settings.timetablePage = platform::pathFromUtf8(*options.timetablePage);
        // Only a Finished outcome counts as finished; any other outcome makes reportRun write a
        // stopped summary and return 1.
        return importrun::runImport(settings, frontEnd).outcome == run::RunOutcome::Finished;
    });
}

}  // namespace app::cli
