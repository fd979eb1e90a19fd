// Opening the import run's tables, with a message that tells the user what is missing.
#include "import/ImportTables.h"

#include "exchange/TableCatalogue.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"

#include <map>
#include <stdexcept>
#include <string>

namespace importrun {
namespace {

using platform::RunError;

// The window's components that the import run opens: every one but the reference table's.
std::vector<std::string_view> tablesInOpeningOrder() {
    std::vector<std::string_view> names;
    // Keeps the order of `tableComponents` and leaves out NIVELEX only.
    for (const auto& component : exchange::tableComponents())
        if (component.table != exchange::tables::NIVELEX) names.push_back(component.table);
    return names;
}

std::filesystem::path requireTableFile(const exchange::ExchangeFolder& folder, std::string_view table) {
    // The file name is the table name plus ".DBF"; `folder.find` decides whether a file matches.
    const std::string file = std::string(table) + ".DBF";
    if (auto found = folder.find(file)) return *found;
    const std::string where = " en la carpeta de intercambio " + platform::pathText(folder.path()) + ".";
    // A missing SOLUC means Horavia has not solved the timetable yet. Any other missing table
    // means the export was not done, so the advice differs.
    if (table == exchange::tables::SOLUC)
        throw RunError("No se encuentra " + file + where +
                       " Horavia todavía no ha resuelto el horario: resuélvalo en Horavia y "
                       "vuelva a importar.");
    throw RunError("No se encuentra " + file + where +
                   " Exporte primero el XML de VELTRANA y resuelva el horario en Horavia.");
}

}  // namespace

const std::vector<std::string_view>& fieldsReadFrom(std::string_view table) {
    using namespace exchange::fields;
    namespace t = exchange::tables;
    // Built once, on first call. Tables listed with no fields are opened but no field is demanded
    // of them.
    static const std::map<std::string_view, std::vector<std::string_view>> read = {
        {t::SOLUC, {PROF, DIA, HORA, MARCO, ASIG, CODGRUPO, TAREA, AULA}},
        {t::GRUPOST, {ABREV, CLAVE}},
        {t::CURSOST, {}},
        {t::PROFT, {X_EMPLEADO, F_TOMAPOS, ABREV}},
        {t::AULAT, {}},
        {t::ASIGNOMT, {COD, CODTAREA}},
        {t::DIASHORAST, {DIHO, MARCO, DIA, CODDIHO, HORADESDE, HORAHASTA}},
        {t::ASIGT, {CASIG, CGRUP, CLAVE, CLAVECURSO}},
        {t::PERIODOS, {FECINI, FECFIN}},
    };
    // A table not listed, such as NIVELEX, makes `at` throw `std::out_of_range`.
    return read.at(table);
}

void requireFields(const dbf::Table& table, const std::vector<std::string_view>& fields) {
    for (const auto field : fields) {
        bool present = false;
        // Field names match ignoring case, so a field stored as "abrev" satisfies ABREV.
        for (const auto& info : table.fields()) present = present || platform::equalIgnoringCase(info.name, field);
        // Only the first missing field, in list order, is reported.
        if (!present)
            throw RunError("La tabla " + platform::pathText(table.path()) + " no tiene el campo " +
                           std::string(field) + ", que la importación lee. No se ha guardado "
                           "ningún resultado.");
    }
}

ImportTables ImportTables::open(const exchange::ExchangeFolder& folder) {
    const auto names = tablesInOpeningOrder();
    std::vector<dbf::Table> tables;
    tables.reserve(names.size());
    for (const auto name : names) {
        // A missing file throws before any later table is opened.
        const auto file = requireTableFile(folder, name);
        tables.push_back(dbf::Table::open(file.parent_path(), platform::fileNameOf(file),
                                                  dbf::OpenMode::Exclusive));
        // Each table's fields are checked right after it opens, so the message names the first
        // table that lacks one.
        requireFields(tables.back(), fieldsReadFrom(name));
    }
    return ImportTables(names, std::move(tables));
}

dbf::Table& ImportTables::table(std::string_view name) {
    // A linear search with an exact match on the name; the list holds only the opened tables.
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name) return m_tables[i];
    // Asking for a table that was never opened is a programming error, so it throws `logic_error`
    // rather than a `RunError` meant for the user.
    throw std::logic_error("not an import table: " + std::string(name));
}

void ImportTables::close() {
    // Closes every table. The Table objects stay in the vector, so references taken earlier still
    // point at them.
    for (auto& table : m_tables) table.close();
}

}  // namespace importrun
