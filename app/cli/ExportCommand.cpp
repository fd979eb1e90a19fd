// "exportar": the export run for scripts. The frames to use come from --marco options and are
// checked the way the frame question checks a choice, against the run's own loaded document,
// before any table is touched.
#include "app/cli/Commands.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/TableCatalogue.h"
#include "export/ExportRun.h"
#include "export/FrameChoice.h"
#include "platform/FileNames.h"
#include "platform/System.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <algorithm>

namespace app::cli {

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
    "                      filas escritas, avisos), o por qué se detuvo.\n";

namespace {

struct ExportOptions {
    std::string document;
    std::vector<std::string> frames;  // UTF-8, as given
    std::vector<std::size_t> framePlaces;  // --marco-n, from 0
    std::optional<std::string> exchangeDir;
    std::optional<std::string> referenceTable;
    std::optional<std::string> summaryFile;
    bool help = false;
};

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

std::string codeList(const std::vector<std::string>& codes) {
    std::string list;
    for (const auto& code : codes) list += (list.empty() ? "" : ", ") + text::utf8FromCp1252(code);
    return "Marcos horarios del documento: " + list + ".";
}

struct FrameChoiceResult {
    std::string marcosElegidos;  // cp1252; empty when the document needs no choice
    std::vector<std::size_t> positions;  // the chosen records, when chosen by --marco-n
    std::string problem;         // UTF-8; empty when the choice can be used
};

std::string positionList(std::size_t count) {
    return "El documento tiene " + std::to_string(count) + " marcos horarios (posiciones 1 a " +
           std::to_string(count) + ").";
}

// With two or more frame records: every code must name a frame and every place must be in the
// list; the pieces follow the document's order, as the frame question builds them.
FrameChoiceResult chooseAmong(const std::vector<std::string>& codes, const std::vector<std::string>& given,
                              const std::vector<std::size_t>& places) {
    for (const auto& code : given)
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            return {"", {}, "El documento no tiene el marco horario «" + text::utf8FromCp1252(code) +
                                "». " + codeList(codes)};
    for (const auto place : places)
        if (place >= codes.size())
            return {"", {}, "El documento no tiene un marco horario en la posición " +
                                std::to_string(place + 1) + ". " + positionList(codes.size())};
    std::vector<bool> selected;
    for (std::size_t i = 0; i < codes.size(); ++i)
        selected.push_back(std::find(given.begin(), given.end(), codes[i]) != given.end() ||
                           std::find(places.begin(), places.end(), i) != places.end());
    auto check = exportrun::FrameChoice::close(codes, selected);
    if (check.eleccionValida)
        return {check.marcosElegidos, places.empty() ? std::vector<std::size_t>() : check.positions, ""};
    if (given.empty() && places.empty()) return {"", {}, check.message + "\n" + codeList(codes)};
    return {"", {}, check.message};
}

// With one frame record the run uses it without asking; a --marco must then name it, and a
// --marco-n must be 1.
FrameChoiceResult checkOnlyFrame(const std::string& code, const std::vector<std::string>& given,
                                 const std::vector<std::size_t>& places) {
    for (const auto& option : given)
        if (option != code && option != text::AllTrim(code))
            return {"", {}, "El documento no tiene el marco horario «" +
                                text::utf8FromCp1252(option) + "». " + codeList({code})};
    for (const auto place : places)
        if (place != 0)
            return {"", {}, "El documento no tiene un marco horario en la posición " +
                                std::to_string(place + 1) + ". " + positionList(1)};
    return {};
}

// Position 0 of every frame record, untrimmed, in document order (cp1252).
std::vector<std::string> recordCodes(exchange::ExchangeDocument& document) {
    std::vector<std::string> codes;
    for (const auto& record : document.records(exchange::blocks::JORNADAS_ESCOLARES))
        codes.push_back(record.field(0));
    return codes;
}

FrameChoiceResult prepareFrames(exchange::ExchangeDocument& document, const ExportOptions& options) {
    std::vector<std::string> given;
    for (const auto& frame : options.frames) given.push_back(text::cp1252FromUtf8(frame));
    const auto codes = recordCodes(document);
    if (codes.size() >= 2) return chooseAmong(codes, given, options.framePlaces);
    if (codes.size() == 1) return checkOnlyFrame(codes.front(), given, options.framePlaces);
    // A document without frames is reported by the run itself.
    return {};
}

class ExportFrontEnd : public ConsoleFrontEnd, public exportrun::FrontEnd {
public:
    ExportFrontEnd(const Console& console, const ExportOptions& options)
        : ConsoleFrontEnd(console), m_options(options) {}

    void showMessage(const std::string& text) override { ConsoleFrontEnd::showMessage(text); }
    void setBusy(bool busy) override { ConsoleFrontEnd::setBusy(busy); }

    std::string checkDocument(exchange::ExchangeDocument& document) override {
        m_frames = prepareFrames(document, m_options);
        return m_frames.problem;
    }

    // The choice was checked in checkDocument(), before the run asks; there is nobody to ask a
    // second time.
    exportrun::FrameAnswer askFrames(const std::filesystem::path&) override {
        if (m_asked || m_frames.marcosElegidos.empty()) return {true, false, "", {}};
        m_asked = true;
        return {false, true, m_frames.marcosElegidos, m_frames.positions};
    }

private:
    const ExportOptions& m_options;
    FrameChoiceResult m_frames;
    bool m_asked = false;
};

}  // namespace

int exportCommand(const std::vector<std::string>& args, const Console& console, const run::RunHooks& hooks) {
    const ExportOptions options = parseOptions(args);
    if (options.help) {
        printLine(console.out, std::string("Uso:\n") + kExportUsage);
        return kExitFinished;
    }
    exportrun::ExportSettings settings;
    settings.document = platform::pathFromUtf8(options.document);
    settings.exchangeDir = exchangeDirFrom(options.exchangeDir);
    settings.referenceTable = options.referenceTable
                                  ? platform::pathFromUtf8(*options.referenceTable)
                                  : platform::programFolder() / exchange::kReferenceTableFile;
    settings.hooks = hooks;
    ExportFrontEnd frontEnd(console, options);
    return reportRun(options.summaryFile, "exportar", frontEnd, hooks.disk, [&] {
        return exportrun::runExport(settings, frontEnd) == run::RunOutcome::Finished;
    });
}

}  // namespace app::cli
