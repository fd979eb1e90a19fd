// The import run's frame: check the input, take the exchange folder, open the tables, read the
// school year and the period, and write the result beside the input around the teacher
// schedules, keeping the input's prolog.
#include "import/ImportRun.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/TableCatalogue.h"
#include "import/ImportTables.h"
#include "import/ImportTally.h"
#include "import/ResultDocument.h"
#include "import/TeacherSchedules.h"
#include "import/TimetablePage.h"
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "text/Cp1252.h"

#include <chrono>
#include <ctime>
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

// Shows the hourglass while the run works and takes it away on every ending, failures included.
class BusyScope {
public:
    explicit BusyScope(RunFrontEnd& frontEnd) : m_frontEnd(frontEnd) { m_frontEnd.setBusy(true); }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    void end() {
        if (m_busy) m_frontEnd.setBusy(false);
        m_busy = false;
    }

private:
    RunFrontEnd& m_frontEnd;
    bool m_busy = true;
};

std::string schoolYearOf(exchange::ExchangeDocument& document, const fs::path& file) {
    if (auto year = document.schoolYear()) return *year;
    throw RunError("El documento \"" + platform::pathText(file) +
                   "\" no tiene datos en /SERVICIO/BLOQUE_DATOS, de donde se toma el año "
                   "académico. No se ha guardado ningún resultado.");
}

PeriodDates readPeriod(const fs::path& file) {
    auto periodos = dbf::Table::open(file.parent_path(), platform::fileNameOf(file));
    requireFields(periodos, fieldsReadFrom(exchange::tables::PERIODOS));
    periodos.first();
    PeriodDates period{periodos.text(exchange::fields::FECINI), periodos.text(exchange::fields::FECFIN)};
    periodos.close();
    return period;
}

std::string fechaOf(const ImportSettings& settings) {
    return settings.dateTime ? settings.dateTime() : currentDateTimeText();
}

std::optional<fs::file_time_type> modified(const fs::path& file) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return std::nullopt;
    return time;
}

std::string shownTime(fs::file_time_type time) {
    const std::time_t when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(time)));
    char text[32] = "";
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", std::localtime(&when));
    return text;
}

// SOLUC written before the tables of the last export was solved on other school data: its
// lessons may land on the wrong teachers, groups or slots. The run goes on, and says so.
std::optional<run::SummaryWarning> staleSolution(const exchange::ExchangeFolder& folder) {
    const auto soluc = folder.find(std::string(exchange::tables::SOLUC) + ".DBF");
    const auto solved = soluc ? modified(*soluc) : std::nullopt;
    if (!solved) return std::nullopt;
    std::optional<fs::file_time_type> exported;
    for (const auto table : exchange::exchangeTablesInCreationOrder()) {
        const auto file = folder.find(std::string(table) + ".DBF");
        const auto time = file ? modified(*file) : std::nullopt;
        if (time && (!exported || *time < *exported)) exported = time;
    }
    if (!exported || !(*solved < *exported)) return std::nullopt;
    return run::SummaryWarning{
        "soluc-anterior",
        "SOLUC.DBF (" + shownTime(*solved) + ") es anterior a las tablas de la última exportación (" +
            shownTime(*exported) + "): Horavia lo resolvió con otros datos del centro, y puede "
            "que sus clases no correspondan a los profesores, grupos y tramos de ahora. Resuelva "
            "el horario de nuevo en Horavia y vuelva a importar",
        0, {}};
}

// The page comes after the result is in place, and the result is what the user asked for: a page
// that cannot be written is told as a warning and the run still finishes.
std::filesystem::path writePage(TimetableContent content, const fs::path& file, run::RunSummary& summary) {
    try {
        writeTimetablePage(content, file);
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
    BusyScope busy(frontEnd);
    auto folder = exchange::ExchangeFolder::take(*exchangeDir, exchange::ExchangeFolder::Use::Reading);
    auto tables = ImportTables::open(folder);
    auto document = exchange::ExchangeDocument::load(settings.document, exchange::importReading());
    const std::string schoolYear = schoolYearOf(document, settings.document);
    const auto periodos = folder.find(kPeriodosFile);
    if (!periodos) {
        busy.end();
        frontEnd.showMessage(std::string(kPeriodosNoEncontrado) + "\n" +
                             platform::pathText(folder.path() / platform::pathFromUtf8(kPeriodosFile)));
        return {RunOutcome::Stopped, {}, {}};
    }
    const PeriodDates period = readPeriod(*periodos);

    run::RunSummary summary;
    summary.run = "importar";
    summary.exchangeDir = *exchangeDir;
    for (const auto& note : folder.notes()) summary.warnings.push_back({"limpieza", note, 0, {}});
    if (auto stale = staleSolution(folder)) summary.warnings.push_back(std::move(*stale));

    const auto teachers = readTeachers(tables.table(exchange::tables::PROFT));
    const auto teacherCount = tables.table(exchange::tables::PROFT).rowCount();
    TimetableCollector page(SchoolNames::read(document), !settings.timetablePage.empty());
    page.setTeachers(teachers);
    page.readSlots(tables.table(exchange::tables::DIASHORAST));
    const std::string fecha = fechaOf(settings);

    const auto resultFile = resultPathFor(settings.document);
    // What earlier imports that died left beside the result goes; only files of this program.
    if (platform::ReplacingFile::removeAbandoned(resultFile.has_parent_path() ? resultFile.parent_path()
                                                                           : fs::path(".")) > 0)
        summary.warnings.push_back({"limpieza", "Se han borrado las copias temporales del resultado "
                                    "que dejó junto al documento una importación que no terminó.", 0, {}});
    // Each teacher's group goes to the file as soon as it is made; the file takes the result's
    // place only once it is whole.
    xml::StreamWriter result(resultFile, document.prolog());
    startResult(result, {fecha, schoolYear, teacherCount});
    ImportTally tally;
    appendTeacherSchedules(result, teachers, period, tables, tally, page);
    endResult(result);
    tables.close();
    result.finish();
    busy.end();
    summary.resultFile = resultFile;
    summary.teachers = teacherCount;
    summary.lessons = tally.lessons;
    for (auto& warning : tally.warnings()) summary.warnings.push_back(std::move(warning));
    if (!settings.timetablePage.empty())
        summary.timetableFile = writePage(page.take(text::utf8FromCp1252(schoolYear),
                                                    platform::fileNameOf(settings.document), fecha),
                                          settings.timetablePage, summary);
    frontEnd.showFinished(summary);
    return {RunOutcome::Finished, resultFile, summary.timetableFile};
}

}  // namespace importrun
