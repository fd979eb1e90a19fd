// A SOLUC table of one character field with the given number of rows (P0, P1, ...), for the
// tests of who may open a table while another holds it.
#pragma once

#include "dbf/Table.h"

#include <filesystem>
#include <string>

namespace dbftest {

inline const dbf::TableDef kSoluc{
    "SOLUC.DBF", {{"PROF", dbf::FieldType::Character, 10}}, {}, dbf::TableLevel::DBase4};

inline void makeSoluc(const std::filesystem::path& dir, int rows) {
    using dbf::Table;
    Table::create(dir, kSoluc);
    Table table = Table::open(dir, "SOLUC");
    for (int i = 0; i < rows; ++i) {
        table.append();
        table.setText("PROF", "P" + std::to_string(i));
    }
    table.close();
}

}  // namespace dbftest
