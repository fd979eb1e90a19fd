// What the tests of "importar" start from: a document and an exchange folder with small tables
// and a SOLUC of one lesson.
#pragma once

#include "exchange/TableCatalogue.h"
#include "import/support/ImportFixture.h"

#include <gtest/gtest.h>

namespace clitest {

// The tables the result needs have a row each (an import refuses tables without rows), which
// the one lesson of SOLUC does not match.
inline void writeImportTables(const std::filesystem::path& dir) {
    namespace tables = exchange::tables;
    using importtest::writeExchangeTable;
    writeExchangeTable(dir, tables::PROFT, {{{"ABREV", "GLA"}, {"X_EMPLEADO", "1001"}}});
    writeExchangeTable(dir, tables::ASIGT, {{{"CASIG", "LEN"}, {"CGRUP", "2B"}}});
    writeExchangeTable(dir, tables::DIASHORAST, {{{"DIHO", "21"}, {"MARCO", "0"}}});
    writeExchangeTable(dir, tables::GRUPOST, {{{"ABREV", "2B"}}});
    writeExchangeTable(dir, tables::PERIODOS, {{{"FECINI", "15/09/2024"}, {"FECFIN", "23/06/2025"}}});
    for (const auto table : {tables::ASIGNOMT, tables::AULAT, tables::CURSOST}) writeExchangeTable(dir, table, {});
    importtest::writeSoluc(dir, {{"GLA", "1", "3", "0", "MAT", "1A", "", ""}});
}

class ImportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        writeImportTables(m_exchange.path());
        m_folder.write("horario.xml", importtest::schoolDocument());
    }
    std::filesystem::path document() const { return m_folder.path() / "horario.xml"; }
    std::filesystem::path result() const { return m_folder.path() / "ZuzezivedOvivizuhorario.xml"; }
    std::string exchange() const { return m_exchange.path().string(); }

    importtest::ScratchFolder m_exchange;
    importtest::ScratchFolder m_folder;
};

}  // namespace clitest
