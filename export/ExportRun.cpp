// The export run from the input tests on: check everything it needs from outside, take the
// exchange folder, ask for the frames, run the seven steps in their fixed order on a new set of
// tables, and put the set in place of the old one only when every step has finished.
#include "export/ExportRun.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/StagedTables.h"
#include "exchange/TableCatalogue.h"
#include "export/ExportSteps.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"

#include <system_error>

namespace exportrun {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNothingChanged = " No se ha modificado ninguna tabla.";

// "no se ha modificado ninguna tabla.", to follow a sentence after a semicolon.
std::string lowerFirst(std::string_view sentence) {
    std::string text(sentence.substr(1));
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

struct NamedStep {
    const char* name;
    void (*run)(ExportContext&);
};

constexpr NamedStep kSteps[] = {
    {"ExportarMaterias", ExportarMaterias},         {"ExportarActividades", ExportarActividades},
    {"ExportarProfesores", ExportarProfesores},     {"ExportarAulas", ExportarAulas},
    {"ExportarCursosGrupos", ExportarCursosGrupos}, {"ExportarAsignaciones", ExportarAsignaciones},
    {"ExportarTramos", ExportarTramos},
};

class BusyScope {
public:
    explicit BusyScope(FrontEnd& frontEnd) : m_frontEnd(frontEnd) { m_frontEnd.setBusy(true); }
    ~BusyScope() { m_frontEnd.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    FrontEnd& m_frontEnd;
};

bool isRegularFile(const fs::path& file) {
    std::error_code error;
    return !file.empty() && fs::is_regular_file(file, error);
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool referenceTableExists(const fs::path& file) {
    if (file.filename().empty()) return false;
    return platform::fileExistsIgnoringCase(folderOf(file), platform::fileNameOf(file));
}

// The document's own problems that stop the run before any table is touched; empty when none.
std::string documentProblem(exchange::ExchangeDocument& document, const fs::path& file) {
    if (!document.hasRoot())
        return "El archivo " + platform::pathText(file) +
               " no es un documento de intercambio de Veltrana: su elemento raíz no es "
               "SERVICIO. No se ha modificado ninguna tabla.";
    if (document.records(exchange::blocks::JORNADAS_ESCOLARES).empty())
        return "El documento " + platform::pathText(file) +
               " no tiene ningún marco horario (bloque JORNADAS_ESCOLARES). No se ha modificado "
               "ninguna tabla.";
    return {};
}

// `text` as a sentence followed by the one that says no table changed.
std::string nothingChanged(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text + std::string(kNothingChanged);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A step's failure names the tables by where they will be, not by the hidden folder where the
// new set is written, and says that the folder is as it was.
void runSteps(ExportContext& context, const fs::path& exchangeDir) {
    for (const auto& step : kSteps) {
        try {
            step.run(context);
        } catch (const platform::RunError& error) {
            const std::string text = replaced(error.what(), platform::pathText(context.exchangeDir),
                                              platform::pathText(exchangeDir));
            throw platform::RunError(nothingChanged(std::string(step.name) + ": " + text));
        }
    }
}

// Every file the old set may have that the new one must not keep: the index files of the tables
// without one, and JORNADAS.DBF.
std::vector<std::string> filesOfTheOldSet() {
    std::vector<std::string> files;
    for (const auto table : exchange::exchangeTablesInCreationOrder())
        for (auto& file : exchange::filesDeletedFirst(table)) files.push_back(std::move(file));
    files.push_back(std::string(exchange::tables::JORNADAS) + ".DBF");
    return files;
}

// Records with fewer than two values are not records to the steps; they are passed over, which
// the summary tells block by block.
void incompleteRecords(exchange::ExchangeDocument& document, run::RunSummary& summary) {
    using namespace exchange::blocks;
    for (const std::string_view block : {MATERIAS, ACTIVIDADES, EMPLEADOS, DEPENDENCIAS, CURSOS_DEL_CENTRO, UNIDADES}) {
        run::Tally passed;
        const auto records = document.records(block);
        for (std::size_t i = 0; i < records.size(); ++i)
            if (!records[i].isUsed()) passed.add("registro " + std::to_string(i + 1));
        const std::string name(block);
        passed.warn(summary.warnings, "registro-incompleto",
                    "1 registro de " + name + " tiene menos de dos datos y no se ha usado",
                    " registros de " + name + " tienen menos de dos datos y no se han usado");
    }
}

void countRows(const fs::path& dir, run::RunSummary& summary) {
    for (const auto table : exchange::exchangeTablesInCreationOrder()) {
        summary.tables.push_back({std::string(table), dbf::Table::storedRecords(dir, std::string(table) + ".DBF")});
    }
}

}  // namespace

// The reference table opens and has the three fields the courses step reads, whatever its rows.
std::string referenceTableProblem(const fs::path& file) {
    using namespace exchange::fields;
    if (!referenceTableExists(file)) return "No existe la tabla de referencia " + platform::pathText(file) + ".";
    const auto found = platform::findFileIgnoringCase(folderOf(file), platform::fileNameOf(file));
    std::error_code error;
    if (found && fs::is_directory(*found, error))
        return "La tabla de referencia " + platform::pathText(*found) + " es una carpeta, no una tabla dBase.";
    try {
        auto table = dbf::Table::open(folderOf(file), platform::fileNameOf(file));
        for (const auto field : {X_OFERTAMATRIG, NIVEL_ABREV, ESTUDIO}) {
            bool present = false;
            for (const auto& info : table.fields()) present = present || platform::equalIgnoringCase(info.name, field);
            if (!present)
                return "La tabla de referencia " + platform::pathText(table.path()) + " no tiene el campo " +
                       std::string(field) + ", que la exportación necesita.";
        }
        table.close();
    } catch (const platform::RunError& failure) {
        return failure.what();
    }
    return {};
}

run::RunOutcome runExport(const ExportSettings& settings, FrontEnd& frontEnd) {
    if (!isRegularFile(settings.document)) {
        frontEnd.showMessage(run::noDocumentMessage(settings.document));
        return run::RunOutcome::NoDocument;
    }
    if (!referenceTableExists(settings.referenceTable)) {
        frontEnd.showMessage(std::string(kNivelexNoEncontrado) + "\n" + platform::pathText(settings.referenceTable));
        return run::RunOutcome::Stopped;
    }
    const auto exchangeDir = run::usableExchangeFolder(settings.exchangeDir, frontEnd, "; " + lowerFirst(kNothingChanged));
    if (!exchangeDir) return run::RunOutcome::Stopped;
    auto folder = exchange::ExchangeFolder::take(*exchangeDir);
    auto document = exchange::ExchangeDocument::load(settings.document, exchange::exportReading());
    if (const auto problem = documentProblem(document, settings.document); !problem.empty()) {
        frontEnd.showMessage(problem);
        return run::RunOutcome::Stopped;
    }
    if (const auto problem = referenceTableProblem(settings.referenceTable); !problem.empty())
        throw platform::RunError(nothingChanged(problem));
    auto frames = decideFrames(document, settings.document, frontEnd);
    if (!frames.frames) {
        frontEnd.showMessage(frames.stopMessage);
        return frames.cancelled ? run::RunOutcome::Cancelled : run::RunOutcome::Stopped;
    }

    run::RunSummary summary;
    summary.run = "exportar";
    summary.exchangeDir = *exchangeDir;
    for (const auto& note : folder.notes()) summary.warnings.push_back({"limpieza", note, 0, {}});
    {
        BusyScope busy(frontEnd);
        exchange::StagedTables staged(folder);
        ExportContext context(document, staged.dir(), settings.referenceTable,
                              std::move(*frames.frames), summary);
        runSteps(context, *exchangeDir);
        countRows(staged.dir(), summary);
        for (auto& warning : context.tally.warnings()) summary.warnings.push_back(std::move(warning));
        incompleteRecords(document, summary);
        staged.commit(filesOfTheOldSet());
    }
    frontEnd.showFinished(summary);
    return run::RunOutcome::Finished;
}

}  // namespace exportrun
