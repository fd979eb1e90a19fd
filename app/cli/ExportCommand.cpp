// "exportar": the export run for scripts. The frames to use come from --marco options and go
// with the run's settings: the run's frame question checks them before any table is touched.
#include "app/cli/Commands.h"
#include "app/cli/OutputFiles.h"

#include "exchange/TableCatalogue.h"
#include "export/ExportRun.h"
#include "platform/FileNames.h"
#include "platform/System.h"
#include "text/Cp1252.h"

namespace app::cli {

// The export block of --help; exportCommand also prints it on its own after "Uso:".
const char* const kExportUsage =
    "  exportar DOCUMENTO.xml [--marco CODIGO | --marco-n N]... [--intercambio DIR]\n"
    "           [--nivelex FICHERO] [--resumen FICHERO.json]\n"
    "    Convierte el documento de intercambio de Veltrana en las nueve tablas dBase de\n"
    "    Horavia, escritas en la carpeta de intercambio.\n"
    "    --marco CODIGO    Marco horario (jornada escolar) que se aplica al horario. Es\n"
    "                      obligatorio, una o dos veces, cuando el documento tiene dos o más\n"
    "                      marcos; el código se compara exactamente con el del documento. Con\n"
    "                      un solo marco no hace falta; si se da, debe ser el de ese marco.\n"
    "                      Dos marcos se toman en el orden del documento. Una elección que\n"
    "                      no vale detiene la exportación sin tocar ninguna tabla.\n"
    "    --marco-n N       Marco horario por su posición en la lista de marcos del\n"
    "                      documento, contando desde 1 (como lo muestra la ventana); sirve\n"
    "                      cuando dos marcos tienen el mismo código.\n"
    "    --nivelex FICHERO Tabla de referencia de niveles y estudios; si no se indica,\n"
    "                      NIVELEX.DBF junto al programa.\n"
    "    --resumen FICHERO.json\n"
    "                      Escribe en FICHERO.json lo que hizo la exportación (tablas y\n"
    "                      filas escritas, cambios, avisos), o por qué se detuvo.\n";

namespace {

// The parsed export command line. The single-use options are optional so that setOnce can spot a
// repeat; the frame lists may grow with each --marco or --marco-n.
struct ExportOptions {
    std::string document;
    std::vector<std::string> frames;  // UTF-8, as given
    std::vector<std::size_t> framePlaces;  // --marco-n, from 0
    std::optional<std::string> exchangeDir;
    std::optional<std::string> referenceTable;
    std::optional<std::string> summaryFile;
    bool help = false;
};

// Accepts only 1 to 5 decimal digits, so the value stays at most 99999 and cannot overflow, and
// returns the place counted from 0. Example: "3" gives 2. "0", "", "123456" and "2a" are all
// rejected: once a non-digit is seen, digits stays false and place stops growing.
std::size_t framePlace(const std::string& value) {
    std::size_t place = 0;
    bool digits = !value.empty() && value.size() < 6;
    for (const char c : value) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) place = place * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!digits || place == 0)
        throw UsageError("El valor de --marco-n debe ser la posición del marco en la lista, "
                         "contando desde 1: «" + value + "» no lo es.");
    return place - 1;
}

// Each word is first offered as the document, then tried against each option. --marco and
// --marco-n may repeat and keep their order; every other valued option may appear once. With
// --help a missing document is allowed, because help needs none.
ExportOptions parseOptions(const std::vector<std::string>& args) {
    ExportOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size();) {
        if (takeDocument(args, i, optionsEnded, options.document, "exportar")) continue;
        if (auto value = optionValue(args, i, "--marco")) {
            options.frames.push_back(*value);
        } else if (auto place = optionValue(args, i, "--marco-n")) {
            options.framePlaces.push_back(framePlace(*place));
        } else if (auto dir = optionValue(args, i, "--intercambio")) {
            setOnce(options.exchangeDir, *dir, "--intercambio");
        } else if (auto file = optionValue(args, i, "--nivelex")) {
            setOnce(options.referenceTable, *file, "--nivelex");
        } else if (auto summary = optionValue(args, i, "--resumen")) {
            setOnce(options.summaryFile, *summary, "--resumen");
        } else if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
            ++i;
        } else {
            throw UsageError("Opción desconocida para exportar: " + args[i] + ".");
        }
    }
    if (!options.help && options.document.empty())
        throw UsageError("Falta el documento XML que se exporta.");
    return options;
}

// The frames given with the options, in the document's code page; the run's frame question
// checks them.
exportrun::GivenFrames givenFrames(const ExportOptions& options) {
    // Frame codes are converted from UTF-8 to the document's code page so they can be compared
    // byte for byte. Places are passed on unchanged, already counted from 0.
    exportrun::GivenFrames given;
    for (const auto& frame : options.frames) given.codes.push_back(text::cp1252FromUtf8(frame));
    given.places = options.framePlaces;
    return given;
}

// Takes the console behaviour and adds the export run's interface; showMessage and setBusy forward
// explicitly so that ConsoleFrontEnd's versions are the ones used through either base.
class ExportFrontEnd : public ConsoleFrontEnd, public exportrun::FrontEnd {
public:
    explicit ExportFrontEnd(const Console& console) : ConsoleFrontEnd(console) {}

    void showMessage(const std::string& text) override { ConsoleFrontEnd::showMessage(text); }
    void setBusy(bool busy) override { ConsoleFrontEnd::setBusy(busy); }

    // The frames come with the settings, so the run never asks; there would be nobody to answer.
    void askFrames(exportrun::FrameQuestion&) override {}
};

}  // namespace

// Parses the options, answers --help, builds the run's settings, checks the summary file, and only
// then starts the run through reportRun.
int exportCommand(const std::vector<std::string>& args, const Console& console, const run::RunHooks& hooks) {
    const ExportOptions options = parseOptions(args);
    if (options.help) {
        printLine(console.out, std::string("Uso:\n") + kExportUsage);
        return kExitFinished;
    }
    exportrun::ExportSettings settings;
    settings.document = platform::pathFromUtf8(options.document);
    settings.exchangeDir = exchangeDirFrom(options.exchangeDir);
    // Without --nivelex, the reference table is the file of that name in the program's own folder.
    settings.referenceTable = options.referenceTable
                                  ? platform::pathFromUtf8(*options.referenceTable)
                                  : platform::programFolder() / exchange::kReferenceTableFile;
    settings.frames = givenFrames(options);
    settings.hooks = hooks;
    // The summary path is checked with the document, exchange folder and reference table before
    // the front end exists and before the run starts.
    if (options.summaryFile)
        checkOutputFiles({{"--resumen", platform::pathFromUtf8(*options.summaryFile), OutputKind::Summary}},
                         {"exporta", settings.document, settings.exchangeDir, settings.referenceTable, {}});
    ExportFrontEnd frontEnd(console);
    // hooks.disk is passed on as the summary writer's faults. The lambda captures settings by
    // reference, and only a Finished outcome counts as finished.
    return reportRun(options.summaryFile, "exportar", frontEnd, hooks.disk, [&] {
        return exportrun::runExport(settings, frontEnd) == run::RunOutcome::Finished;
    });
}

}  // namespace app::cli
