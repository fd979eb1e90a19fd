// Tables larger than what the engine keeps in memory: rows appended past a batch are read back
// from the file, and a table is refused before it passes the size dBase readers accept.
#include "dbf/Table.h"

#include "support/DbfTestSupport.h"
#include "support/FailingDisk.h"

#include <gtest/gtest.h>

namespace {

using namespace dbftest;
using dbf::FieldType;
using dbf::Table;
using dbf::TableLevel;

const dbf::TableDef kGroups{"GRUPOST.DBF",
                                    {{"ABREV", FieldType::Character, 10},
                                     {"ORDEN", FieldType::Integer, 0}},
                                    {},
                                    TableLevel::DBase4};

// Creates GRUPOST in `dir` and lets `small` take files only as long as ten of its rows make it;
// gives the header's bytes.
std::uintmax_t createForTenRows(const TempDir& dir, testsupport::FailingDisk& small) {
    Table::create(dir.path(), kGroups);
    const auto headerBytes = std::filesystem::file_size(dir.path() / "GRUPOST.DBF") - 1;
    small.limitFiles(headerBytes + 10 * 22 + 1);
    return headerBytes;
}

// 300,000 records of 22 bytes pass the engine's 4 MB batch: the first rows are on disk only
// when the walk, the search and the edit below reach them.
TEST(LargeTable, RowsAppendedPastABatchAreWalkedFoundAndEditedFromTheFile) {
    constexpr int kRows = 300000;
    TempDir dir;
    Table::create(dir.path(), kGroups);
    {
        Table table = Table::open(dir.path(), "GRUPOST");
        for (int i = 0; i < kRows; ++i) {
            table.append();
            table.setText("ABREV", "G" + std::to_string(i));
            table.setInteger("ORDEN", i);
        }
        long long sum = 0;
        int count = 0;
        for (table.first(); !table.atEnd(); table.next()) {
            sum += table.integer("ORDEN");
            ++count;
        }
        EXPECT_EQ(count, kRows);
        EXPECT_EQ(sum, static_cast<long long>(kRows) * (kRows - 1) / 2);
        ASSERT_TRUE(table.locate("ABREV", {"G17"}));
        table.edit();
        table.setInteger("ORDEN", -17);
        table.post();
        ASSERT_TRUE(table.locate("ORDEN", -17));
        EXPECT_EQ(table.text("ABREV"), "G17");
        table.close();
    }
    EXPECT_EQ(Table::storedRecords(dir.path(), "grupost"), kRows);
    Table table = Table::open(dir.path(), "GRUPOST");
    EXPECT_EQ(table.rowCount(), kRows);
    ASSERT_TRUE(table.locate("ABREV", {"G17"}));
    EXPECT_EQ(table.integer("ORDEN"), -17);
    ASSERT_TRUE(table.locate("ABREV", {"G299999"}));
    EXPECT_EQ(table.integer("ORDEN"), 299999);
}

TEST(LargeTable, ARowThatWouldTakeTheFilePastTheLimitIsRefusedWithTheRowCount) {
    TempDir dir;
    testsupport::FailingDisk small;
    createForTenRows(dir, small);
    Table table = Table::open(dir.path(), "GRUPOST", dbf::OpenMode::Shared, &small);
    std::string error = "(no error)";
    for (int i = 0; i < 11 && error == "(no error)"; ++i) {
        error = errorOf([&] {
            table.append();
            table.setText("ABREV", "G" + std::to_string(i));
            table.post();
        });
    }
    EXPECT_EQ(error, "La tabla " + (dir.path() / "GRUPOST.DBF").string() +
                         " no admite más de 10 filas: con una más pasaría de 2 GiB, el tamaño "
                         "máximo de una tabla que leen los programas dBase.");
    table.close();
    EXPECT_EQ(Table::open(dir.path(), "GRUPOST").rowCount(), 10);
}

TEST(LargeTable, RowsKnownBeforehandAreRefusedBeforeTheFirstIsWritten) {
    TempDir dir;
    testsupport::FailingDisk small;
    const auto headerBytes = createForTenRows(dir, small);
    Table table = Table::open(dir.path(), "GRUPOST", dbf::OpenMode::Shared, &small);
    EXPECT_NO_THROW(table.checkRoomFor(10));
    for (int i = 0; i < 4; ++i) {
        table.append();
        table.setText("ABREV", "G" + std::to_string(i));
        table.post();
    }
    EXPECT_NO_THROW(table.checkRoomFor(6));
    EXPECT_EQ(errorOf([&] { table.checkRoomFor(7); }),
              "La tabla " + (dir.path() / "GRUPOST.DBF").string() + " tendría 11 filas (" +
                  std::to_string(headerBytes + 11 * 22 + 1) +
                  " bytes): pasaría de 2 GiB, el tamaño máximo de una tabla que leen los programas dBase.");
    table.close();
    EXPECT_EQ(Table::open(dir.path(), "GRUPOST").rowCount(), 4);
}

}  // namespace
