// The export run from the input tests on: check everything it needs from outside, take the
// exchange folder, ask for the frames, run the seven steps in their fixed order on a new set of
// tables, and put the set in place of the old one only when every step has finished.
#include "export/ExportRun.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/ExportOrigin.h"
#include "exchange/TableCatalogue.h"
#include "exchange/TableHistory.h"
#include "export/ExportSteps.h"
#include "export/TableChanges.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "run/BusyScope.h"
#include "text/LetterCase.h"

#include <system_error>

namespace exportrun {
namespace {

namespace fs = std::filesystem;

// "no se ha modificado ninguna tabla.", to follow a sentence after a semicolon.
std::string lowerFirst(std::string_view sentence) {
    std::string text(sentence.substr(1));
    return text::LowerAscii(text.substr(0, 1)) + text.substr(1);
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
               "SERVICIO." + std::string(exchange::kNoTableChanged);
    if (document.records(exchange::blocks::JORNADAS_ESCOLARES).empty())
        return "El documento " + platform::pathText(file) +
               " no tiene ningún marco horario (bloque JORNADAS_ESCOLARES)." +
               std::string(exchange::kNoTableChanged);
    return {};
}

// The frames the run applies: those the settings name, the only one, or those the user chooses,
// asked again after every closing the question refused. Nothing when the run stops instead,
// after saying why; `stopped` then says how it ends.
std::optional<FrameSelection> chooseFrames(FrameQuestion& question, const ExportSettings& settings,
                                           FrontEnd& frontEnd, run::RunOutcome& stopped) {
    if (settings.frames) {
        question.answer(*settings.frames);
    } else if (!question.offersChoice()) {
        return question.onlyFrame();
    } else {
        do {
            question.open();
            frontEnd.askFrames(question);
        } while (question.state() == FrameQuestion::State::Refused);
    }
    if (question.state() == FrameQuestion::State::Chosen) return question.selection();
    if (question.state() == FrameQuestion::State::Stopped) {
        frontEnd.showMessage(question.stopMessage());
        stopped = run::RunOutcome::Stopped;
    } else {
        frontEnd.showMessage("Exportación cancelada: no se ha elegido ningún marco horario." +
                             std::string(exchange::kNoTableChanged));
        stopped = run::RunOutcome::Cancelled;
    }
    return std::nullopt;
}

// `text` as a sentence followed by the one that says no table changed.
std::string nothingChanged(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text + std::string(exchange::kNoTableChanged);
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
// without one, JORNADAS.DBF and the old set's origin record.
std::vector<std::string> filesOfTheOldSet() {
    std::vector<std::string> files;
    for (const auto table : exchange::exchangeTablesInCreationOrder())
        for (auto& file : exchange::filesDeletedFirst(table)) files.push_back(std::move(file));
    files.push_back(std::string(exchange::tables::JORNADAS) + ".DBF");
    // A record of the document the old set came from would misname the new one.
    files.push_back(std::string(exchange::kOriginRecordFile));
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

// Every file name the export writes or removes.
std::vector<std::string> filesOfTheSet() {
    std::vector<std::string> files = filesOfTheOldSet();
    for (const auto table : exchange::exchangeTablesInCreationOrder()) files.push_back(std::string(table) + ".DBF");
    return files;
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
    const auto exchangeDir = run::usableExchangeFolder(settings.exchangeDir, frontEnd, "; " + lowerFirst(exchange::kNoTableChanged));
    if (!exchangeDir) return run::RunOutcome::Stopped;
    // The folder first: a second run is refused at once, whatever stage this one is in.
    auto folder = exchange::ExchangeFolder::take(*exchangeDir, exchange::ExchangeFolder::Use::Writing,
                                                 settings.hooks.disk);
    if (const auto problem = folder.nonFileWhereTableGoes(filesOfTheSet()); !problem.empty())
        throw platform::RunError(problem);
    if (settings.hooks.readingDocument) settings.hooks.readingDocument();
    auto document = exchange::ExchangeDocument::load(settings.document, exchange::exportReading());
    if (const auto problem = documentProblem(document, settings.document); !problem.empty()) {
        frontEnd.showMessage(problem);
        return run::RunOutcome::Stopped;
    }
    if (const auto problem = referenceTableProblem(settings.referenceTable); !problem.empty())
        throw platform::RunError(nothingChanged(problem));
    FrameQuestion question(document, settings.document);
    run::RunOutcome stopped = run::RunOutcome::Stopped;
    auto frames = chooseFrames(question, settings, frontEnd, stopped);
    if (!frames) return stopped;

    run::RunSummary summary;
    summary.run = "exportar";
    summary.exchangeDir = *exchangeDir;
    for (const auto& note : folder.notes()) summary.warnings.push_back({"limpieza", note, 0, {}});
    {
        run::BusyScope busy(frontEnd);
        const auto& newSet = folder.newSetFolder();
        ExportContext context(document, newSet, settings.referenceTable, std::move(*frames), summary,
                              settings.hooks.disk);
        runSteps(context, *exchangeDir);
        countRows(newSet, summary);
        // The import tells by this record whether it is given the document these tables came from.
        exchange::ExportOrigin::of(settings.document).writeInto(newSet, settings.hooks.disk);
        summary.changes = compareTableSets(*exchangeDir, newSet);
        for (auto& warning : context.tally.warnings()) summary.warnings.push_back(std::move(warning));
        incompleteRecords(document, summary);
        // The set in the folder is copied whole before it is replaced, or nothing is replaced.
        exchange::TableHistory history(*exchangeDir);
        auto kept = history.prepare(folder);
        folder.putNewSetInPlace(filesOfTheOldSet());
        if (kept.keep()) summary.historyFolder = history.folder();
    }
    frontEnd.showFinished(summary);
    return run::RunOutcome::Finished;
}

}  // namespace exportrun
