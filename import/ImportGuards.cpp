// The import's doubts, in the order a user should look at them: the wrong document, a SOLUC
// solved on other tables, a SOLUC without lessons, tables without rows.
#include "import/ImportGuards.h"

#include "exchange/ExportOrigin.h"
#include "exchange/HistoryStore.h"
#include "exchange/TableCatalogue.h"
#include "platform/FileNames.h"
#include "platform/System.h"

#include <optional>
#include <string>
#include <system_error>

namespace importrun {
namespace {

namespace fs = std::filesystem;
namespace tables = exchange::tables;

// Appended to every empty-table warning as the thing the user should do.
constexpr const char* kExportAgain =
    "Exporte de nuevo el documento de Veltrana, resuelva el horario en Horavia y vuelva a importar";

// The `error_code` overload reports failure instead of throwing, so a file whose time cannot be
// read simply drops the check that needed it.
std::optional<fs::file_time_type> modified(const fs::path& file) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return std::nullopt;
    return time;
}

std::optional<run::SummaryWarning> otherDocument(const ImportFacts& facts) {
    // With no export record in the folder, or one that cannot be read, nothing is compared and
    // there is no warning.
    const auto file = facts.folder.find(exchange::kExportOriginFile);
    const auto exported = file ? exchange::ExportOrigin::read(*file) : std::nullopt;
    if (!exported) return std::nullopt;
    // Uses the record taken when the document was read; only when that failed is it taken again
    // here.
    const auto given = facts.documentOrigin ? *facts.documentOrigin : exchange::ExportOrigin::of(facts.document);
    if (given.sameDocument(*exported)) return std::nullopt;
    return run::SummaryWarning{
        "otro-documento",
        "Las tablas de la carpeta de intercambio se exportaron de otro documento, " + exported->described() +
            ", y no del que se importa, " + given.described() + ": las clases se buscarían entre los "
            "profesores, grupos y materias de otro documento. Importe con el documento que se exportó, o "
            "exporte este, resuelva el horario en Horavia y vuelva a importar",
        0, {}};
}

// SOLUC written before the tables of the last export was solved on other school data: its
// lessons may land on the wrong teachers, groups or slots.
std::optional<run::SummaryWarning> staleSolution(const exchange::ExchangeFolder& folder) {
    // No SOLUC.DBF, or no readable time for it, means there is nothing to compare.
    const auto soluc = folder.find(std::string(tables::SOLUC) + ".DBF");
    const auto solved = soluc ? modified(*soluc) : std::nullopt;
    if (!solved) return std::nullopt;
    std::optional<fs::file_time_type> exported;
    fs::path oldest;
    // Finds the oldest time among the exchange tables that are present, and remembers which file
    // it belongs to for the message. Missing tables are skipped.
    for (const auto table : exchange::exchangeTablesInCreationOrder()) {
        const auto file = folder.find(std::string(table) + ".DBF");
        const auto time = file ? modified(*file) : std::nullopt;
        // The comma operator updates both the oldest time and its path together.
        if (time && (!exported || *time < *exported)) exported = time, oldest = *file;
    }
    // Strictly earlier only. With tables written at 10:00 and 10:02, a SOLUC from 09:50 warns; one
    // from 10:00 or 10:01 does not.
    if (!exported || !(*solved < *exported)) return std::nullopt;
    return run::SummaryWarning{
        "soluc-anterior",
        "SOLUC.DBF (" + exchange::shownFileDate(*soluc) + ") es anterior a las tablas de la última exportación (" +
            exchange::shownFileDate(oldest) + "): Horavia lo resolvió con otros datos del centro, y puede "
            "que sus clases no correspondan a los profesores, grupos y tramos de ahora. Resuelva "
            "el horario de nuevo en Horavia y vuelva a importar",
        0, {}};
}

// Without teachers the result is empty anyway, which the empty PROFT says better.
std::optional<run::SummaryWarning> noLessons(const ImportFacts& facts) {
    // `rows` must hold PROFT and SOLUC, or `at` throws. When PROFT is empty this stays silent and
    // `emptyTables` reports it instead.
    if (facts.lessons > 0 || facts.rows.at(tables::PROFT) == 0) return std::nullopt;
    const std::int64_t rows = facts.rows.at(tables::SOLUC);
    const auto soluc = facts.folder.find(std::string(tables::SOLUC) + ".DBF");
    // `rows` leaves deleted records out. Zero live rows while the file still stores records means
    // every row was deleted.
    const bool allDeleted = rows == 0 && soluc &&
                            dbf::Table::storedRecords(soluc->parent_path(), platform::fileNameOf(*soluc)) > 0;
    // Picks the reason: all rows deleted, no rows at all, or rows that are not placed lessons.
    // Three rows read "sus 3 filas son clases"; one row takes the singular form.
    const std::string why =
        allDeleted  ? "tiene borradas todas sus filas"
        : rows == 0 ? "no tiene ninguna fila"
                    : "no tiene ninguna clase colocada de los profesores de PROFT.DBF (" +
                          (rows == 1 ? std::string("su fila es una clase")
                                     : "sus " + std::to_string(rows) + " filas son clases") +
                          " sin colocar o de profesores que no están en PROFT.DBF)";
    return run::SummaryWarning{
        "soluc-sin-clases",
        "SOLUC.DBF " + why + ": el resultado sería un horario sin ninguna clase. Resuelva el horario en "
            "Horavia y vuelva a importar",
        0, {}};
}

struct NeededTable {
    std::string_view table;
    const char* without;  // what the result lacks when the table has no rows
};

// Empty tables are reported in this order; each table's text says what the result would lack.
constexpr NeededTable kNeeded[] = {
    {tables::PROFT, "el resultado no tendría el horario de ningún profesor"},
    {tables::DIASHORAST, "las clases irían sin día ni tramo horario"},
    {tables::ASIGT, "las clases irían sin materia ni oferta de matrícula (X_MATERIAOMG, X_OFERTAMATRIG)"},
    {tables::GRUPOST, "las clases irían sin su unidad (X_UNIDAD)"},
    {tables::PERIODOS, "las clases irían sin las fechas de inicio y fin del periodo (F_INICIO, F_FIN)"},
};

void emptyTables(const ImportFacts& facts, std::vector<run::SummaryWarning>& doubts) {
    for (const auto& needed : kNeeded) {
        // `at` needs every listed table in `rows`; `rowsOfNeededTables` puts each of them there.
        if (facts.rows.at(needed.table) > 0) continue;
        doubts.push_back({"tabla-vacia",
                          std::string(needed.table) + ".DBF no tiene ninguna fila: " + needed.without + ". " +
                              kExportAgain,
                          0, {}});
    }
}

}  // namespace

// SOLUC and PERIODOS take the counts passed in; every other needed table is counted from the open
// tables. `table()` throws if one of them was not opened.
TableRows rowsOfNeededTables(ImportTables& opened, std::int64_t periodosRows, std::int64_t solucRows) {
    TableRows rows{{tables::SOLUC, solucRows}, {tables::PERIODOS, periodosRows}};
    for (const auto& needed : kNeeded)
        if (needed.table != tables::PERIODOS) rows[needed.table] = opened.table(needed.table).rowCount();
    return rows;
}

// The checks are independent, so any number of them may add a warning in the same run.
std::vector<run::SummaryWarning> doubtsBeforeReplacing(const ImportFacts& facts) {
    std::vector<run::SummaryWarning> doubts;
    if (auto doubt = otherDocument(facts)) doubts.push_back(std::move(*doubt));
    if (auto doubt = staleSolution(facts.folder)) doubts.push_back(std::move(*doubt));
    if (auto doubt = noLessons(facts)) doubts.push_back(std::move(*doubt));
    emptyTables(facts, doubts);
    return doubts;
}

}  // namespace importrun
