// The eight exchange tables that the import run holds open, exclusively, while it works.
#pragma once

#include "dbf/Table.h"
#include "exchange/ExchangeFolder.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace importrun {

class ImportTables {
public:
    // Opens SOLUC, GRUPOST, CURSOST, PROFT, AULAT, ASIGNOMT, DIASHORAST and ASIGT, in this
    // order, each exclusively. A missing table is a RunError that says what to do first: export
    // the school document, or solve the timetable in Horavia (SOLUC). A table that lacks a field
    // the run reads is refused at once, whatever its rows.
    static ImportTables open(const exchange::ExchangeFolder& folder);

    // Closes them in the order they were opened. A table not closed here is closed when the
    // object goes.
    void close();

    // One of the eight, by its name (exchange::tables::SOLUC ...).
    dbf::Table& table(std::string_view name);

private:
    ImportTables(std::vector<std::string_view> names, std::vector<dbf::Table> tables)
        : m_names(std::move(names)), m_tables(std::move(tables)) {}
    std::vector<std::string_view> m_names;
    std::vector<dbf::Table> m_tables;
};

// The fields of `table` that the import run reads (PERIODOS included).
const std::vector<std::string_view>& fieldsReadFrom(std::string_view table);

// A RunError naming the table and the first of `fields` it lacks; nothing when it has them all.
void requireFields(const dbf::Table& table, const std::vector<std::string_view>& fields);

}  // namespace importrun
