// The import run's frame: check the input, take the exchange folder, open the tables, read the
// school year and the period, and write the result beside the input around the teacher
// schedules, keeping the input's prolog.
#include "import/ImportRun.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/ResultHistory.h"
#include "import/ImportGuards.h"
#include "exchange/TableCatalogue.h"
#include "import/ImportTables.h"
#include "import/ImportTally.h"
#include "import/ResultChanges.h"
#include "import/ResultDocument.h"
#include "import/TeacherSchedules.h"
#include "import/TimetablePage.h"
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "run/BusyScope.h"
#include "text/Cp1252.h"

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

namespace importrun {
namespace {

namespace fs = std::filesystem;
using platform::RunError;
using run::RunFrontEnd;
using run::RunOutcome;

constexpr std::string_view kPeriodosNoEncontrado =
    "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de VELTRANA.";
constexpr std::string_view kPeriodosFile = "PERIODOS.DBF";


std::string schoolYearOf(const exchange::ExchangeDocument& document, const fs::path& file) {
    if (auto year = document.schoolYear()) return *year;
    throw RunError("El documento \"" + platform::pathText(file) +
                   "\" no tiene datos en /SERVICIO/BLOQUE_DATOS, de donde se toma el año "
                   "académico. No se ha guardado ningún resultado.");
}

PeriodDates readPeriod(const fs::path& file, std::int64_t& rows) {
    auto periodos = dbf::Table::open(file.parent_path(), platform::fileNameOf(file));
    requireFields(periodos, fieldsReadFrom(exchange::tables::PERIODOS));
    rows = periodos.rowCount();
    periodos.first();
    PeriodDates period{periodos.text(exchange::fields::FECINI), periodos.text(exchange::fields::FECFIN)};
    periodos.close();
    return period;
}

// What the run takes from the school document.
struct SchoolDocument {
    std::shared_ptr<const exchange::ExchangeDocument> document;
    std::string schoolYear;
    SchoolNames names;
    std::optional<exchange::ExportOrigin> origin;  // for the check against the exported document
};

SchoolDocument readSchoolDocument(const fs::path& file) {
    auto document = std::make_shared<exchange::ExchangeDocument>(
        exchange::ExchangeDocument::load(file, exchange::importReading()));
    std::string schoolYear = schoolYearOf(*document, file);
    SchoolNames names = SchoolNames::read(document);
    // Taken while the file was just read; when it cannot be, the check takes it again and says why.
    std::optional<exchange::ExportOrigin> origin;
    try {
        origin = exchange::ExportOrigin::of(file);
    } catch (const std::exception&) {
    }
    return {std::move(document), std::move(schoolYear), std::move(names), std::move(origin)};
}

// What the run reads of the exchange folder before it writes.
struct FolderInput {
    PeriodDates period;
    std::int64_t periodRows = 0;
    std::vector<Teacher> teachers;
    std::optional<SolutionReading> solution;
};

FolderInput readFolder(const fs::path& periodos, ImportTables& tables, ImportTally& tally, bool everyUnplaced) {
    FolderInput input;
    input.period = readPeriod(periodos, input.periodRows);
    input.teachers = readTeachers(tables.table(exchange::tables::PROFT));
    input.solution = readSolution(tables.table(exchange::tables::SOLUC), input.teachers, tally, everyUnplaced);
    return input;
}

// `work` on a thread of its own; here, when its result is asked for, if no thread can be had.
template <typename Work>
auto meanwhile(Work work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

std::string fechaOf(const ImportSettings& settings) {
    return settings.dateTime ? settings.dateTime() : currentDateTimeText();
}

// The page comes after the result is in place, and the result is what the user asked for: a page
// that cannot be written is told as a warning and the run still finishes.
std::filesystem::path writePage(TimetableContent content, const fs::path& file, run::RunSummary& summary,
                                platform::DiskFaults* faults) {
    try {
        writeTimetablePage(content, file, faults);
        return file;
    } catch (const std::exception& e) {
        summary.warnings.push_back({"horario-no-escrito",
                                    "No se ha podido escribir el horario para imprimir: " + std::string(e.what()),
                                    0, {}});
    }
    return {};
}

}  // namespace

std::string currentDateTimeText() { return platform::localDateTimeText(); }

fs::path resultPathFor(const fs::path& document) {
    return document.parent_path() /
           platform::pathFromUtf8(std::string(kResultPrefix) + platform::fileNameOf(document));
}

ImportResult runImport(const ImportSettings& settings, RunFrontEnd& frontEnd) {
    std::error_code error;
    if (!fs::is_regular_file(settings.document, error)) {
        frontEnd.showMessage(run::noDocumentMessage(settings.document));
        return {RunOutcome::NoDocument, {}, {}};
    }
    const auto exchangeDir = run::usableExchangeFolder(settings.exchangeDir, frontEnd, ".");
    if (!exchangeDir) return {RunOutcome::Stopped, {}, {}};
    run::BusyScope busy(frontEnd);
    // The folder first: a second run is refused at once, whatever stage this one is in.
    auto folder = exchange::ExchangeFolder::take(*exchangeDir, exchange::ExchangeFolder::Use::Reading,
                                                 settings.hooks.disk);
    auto tables = ImportTables::open(folder);
    if (settings.hooks.readingDocument) settings.hooks.readingDocument();
    // The school document is read on a thread of its own while this one reads the exchange
    // tables, which do not need it. What is wrong with the document is told first, as when it
    // was read before the tables; then a missing PERIODOS; then what is wrong with the tables.
    auto reading = meanwhile([&] { return readSchoolDocument(settings.document); });
    // The lookup tables (ASIGT, ASIGNOMT, DIASHORAST, GRUPOST) are read meanwhile too, each its
    // own; what is wrong with them matters only when SOLUC has lessons to look up.
    auto lookupTables = std::make_unique<ExchangeLookups>(
        tables.table(exchange::tables::ASIGT), tables.table(exchange::tables::ASIGNOMT),
        tables.table(exchange::tables::DIASHORAST), tables.table(exchange::tables::GRUPOST));
    ExchangeLookups& lookups = *lookupTables;
    bool lookupsReady = false;
    auto lookupsRead = meanwhile([&] {
        lookups.readAll();
        lookupsReady = true;
    });
    const auto periodos = folder.find(kPeriodosFile);
    ImportTally tally;
    FolderInput input;
    std::exception_ptr folderFailed;
    if (periodos) {
        try {
            input = readFolder(*periodos, tables, tally, !settings.timetablePage.empty());
            // While the document may still be read, the lessons' keys are looked up.
            lookupsRead.wait();
            if (lookupsReady) lookUpLessons(*input.solution, lookups);
        } catch (...) {
            folderFailed = std::current_exception();
        }
    }
    lookupsRead.wait();
    SchoolDocument school = reading.get();
    if (!periodos) {
        busy.end();
        frontEnd.showMessage(std::string(kPeriodosNoEncontrado) + "\n" +
                             platform::pathText(folder.path() / platform::pathFromUtf8(kPeriodosFile)));
        return {RunOutcome::Stopped, {}, {}};
    }
    if (folderFailed) std::rethrow_exception(folderFailed);
    if (input.solution->lessons.any() || input.solution->unplaced.count() > 0) lookupsRead.get();

    run::RunSummary summary;
    summary.run = "importar";
    summary.exchangeDir = *exchangeDir;
    for (const auto& note : folder.notes()) summary.warnings.push_back({"limpieza", note, 0, {}});

    const auto& teachers = input.teachers;
    const auto teacherCount = tables.table(exchange::tables::PROFT).rowCount();
    TimetableCollector page(std::move(school.names), !settings.timetablePage.empty());
    page.setTeachers(teachers);
    page.readSlots(tables.table(exchange::tables::DIASHORAST));
    nameUnplaced(*input.solution, tables, teachers, lookups, tally, page);
    const std::string fecha = fechaOf(settings);
    const auto resultFile = resultPathFor(settings.document);
    // The earlier result is read before this one is built, so that nothing is gathered for the
    // comparison when there is nothing to compare with.
    const EarlierResult earlier(resultFile);
    ResultLessons written;
    // Each teacher's group goes to a temporary file as soon as it is made; the file takes the
    // result's place only once it is whole and nothing stops the run.
    xml::StreamWriter result(resultFile, school.document->prolog(), settings.hooks.disk);
    startResult(result, {fecha, school.schoolYear, teacherCount});
    appendTeacherSchedules(result, teachers, input.period, input.solution->lessons, lookups, tally, page,
                           earlier.comparable() ? &written : nullptr);
    endResult(result);
    TableRows rows = rowsOfNeededTables(tables, input.periodRows, input.solution->lessons.rows());
    tables.close();
    // What only the writing needed is let go on another thread while the result is checked and
    // put in place.
    std::future<void> released;
    try {
        released = std::async(std::launch::async, [solution = std::move(input.solution), held = std::move(lookupTables)]() mutable {
            solution.reset();
            held.reset();
        });
    } catch (const std::system_error&) {
    }
    run::Doubts doubts{"importar", resultFile,
                       doubtsBeforeReplacing({folder, std::move(rows), tally.lessons, settings.document, school.origin})};
    if (!doubts.reasons.empty()) {
        busy.end();
        if (!frontEnd.goOnDespite(doubts)) return {RunOutcome::Cancelled, {}, {}};
        busy.resume();
        for (auto& reason : doubts.reasons) summary.warnings.push_back(std::move(reason));
    }

    // What earlier imports that died left beside the result goes; only files of this program.
    // This run's own temporary file is held, so it stays.
    if (platform::ReplacingFile::removeAbandoned(resultFile.has_parent_path() ? resultFile.parent_path() : fs::path("."),
                                                 settings.hooks.disk, platform::fileNameOf(resultFile)) > 0)
        summary.warnings.push_back({"limpieza", "Se han borrado las copias temporales del resultado "
                                    "que dejó junto al documento una importación que no terminó.", 0, {}});
    // The earlier result is copied whole before it is replaced, or nothing is replaced.
    exchange::ResultHistory history(resultFile, settings.keptResults.empty()
                                                    ? exchange::ResultHistory::defaultFolder()
                                                    : settings.keptResults);
    auto kept = history.prepare();
    result.finish();
    if (kept.keep()) summary.historyFolder = history.folder();
    summary.changes = earlier.compareWith(written, page.names());
    busy.end();
    summary.resultFile = resultFile;
    summary.teachers = teacherCount;
    summary.lessons = tally.lessons;
    for (auto& warning : tally.warnings()) summary.warnings.push_back(std::move(warning));
    if (!settings.timetablePage.empty())
        summary.timetableFile = writePage(page.take(text::utf8FromCp1252(school.schoolYear),
                                                    platform::fileNameOf(settings.document), fecha),
                                          settings.timetablePage, summary, settings.hooks.disk);
    frontEnd.showFinished(summary);
    return {RunOutcome::Finished, resultFile, summary.timetableFile};
}

}  // namespace importrun
