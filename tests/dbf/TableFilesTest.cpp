// Deleting a table's files whatever the letter case of their names.
#include "dbf/TableFiles.h"

#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace dbftest;

void touch(const fs::path& file) { writeBytes(file, "x"); }

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TableFiles, DeletingRemovesEveryCaseVariantAndNothingElse) {
    TempDir dir;
    for (const char* name : {"JORNADAS.DBF", "jornadas.dbf", "Jornadas.DBF", "JORNADAS.MDX",
                             "JORNADAS.DBF.BAK"})
        touch(dir / name);
    fs::create_directory(dir / "jornadas.DBF");  // a folder of that name is left alone
    dbf::deleteFileIgnoringCase(dir.path(), "JORNADAS.DBF");
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"JORNADAS.DBF.BAK", "JORNADAS.MDX", "jornadas.DBF"}));
    dbf::deleteFileIgnoringCase(dir.path(), "NADA.DBF");  // nothing to delete: no error
    dbf::deleteFileIgnoringCase(dir / "missing", "NADA.DBF");
}

}  // namespace
