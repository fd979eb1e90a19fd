// Exclusive opens exclude every other opener of this program in this process; a table being
// written cannot be read, replaced or deleted meanwhile. Other processes: TableLockPosixTest.cpp
// here, windows/TableHeldElsewhereTest.cpp on Windows.
#include "dbf/Table.h"
#include "dbf/TableFiles.h"

#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "support/DbfTestSupport.h"
#include "support/SmallSoluc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace dbftest;
using platform::RunError;
using dbf::OpenMode;
using dbf::Table;

TEST(TableLock, OpenersInOneProcessExcludeEachOtherAsTheirModesSay) {
    TempDir dir;
    makeSoluc(dir.path(), 1);
#ifdef _WIN32
    // Windows opens the table by the name asked for; Linux finds it by listing the folder.
    const std::string shown = (dir / "soluc.DBF").string();
#else
    const std::string shown = (dir / "SOLUC.DBF").string();
#endif
    const std::string inUse = "La tabla " + shown + " está en uso y no se ";
    const auto open = [&](OpenMode mode) { return Table::open(dir.path(), "soluc", mode); };
    {
        Table exclusive = open(OpenMode::Exclusive);
        EXPECT_EQ(errorOf([&] { open(OpenMode::Exclusive); }), inUse + "puede abrir en exclusiva.");
        EXPECT_EQ(errorOf([&] { open(OpenMode::Shared); }), inUse + "puede abrir.");
    }
    {
        Table first = open(OpenMode::Shared);
        Table second = open(OpenMode::Shared);
        EXPECT_EQ(second.text("PROF"), "P0");
        EXPECT_EQ(errorOf([&] { open(OpenMode::Exclusive); }), inUse + "puede abrir en exclusiva.");
        EXPECT_EQ(errorOf([&] { second.append(); }), inUse + "puede modificar.");
        EXPECT_EQ(errorOf([&] { open(OpenMode::Shared); }), "(no error)")
            << "a refused write keeps the shared lock, and others may still read";
        first.close();
        second.append();  // now the only opener: writing takes the exclusive lock
        second.setText("PROF", "P1");
        EXPECT_EQ(errorOf([&] { open(OpenMode::Shared); }), inUse + "puede abrir.")
            << "nobody reads a table that is being written";
    }
    EXPECT_EQ(open(OpenMode::Exclusive).rowCount(), 2);
}

TEST(TableLock, AHeldTableIsNeitherReplacedNorDeleted) {
    TempDir dir;
    makeSoluc(dir.path(), 2);
    fs::rename(dir / "SOLUC.DBF", dir / "Soluc.Dbf");
    // Wine keeps the old letter case on such a rename; Linux and Windows take the new one.
    const std::string onDisk = fs::directory_iterator(dir.path())->path().filename().string();
    const std::string before = readBytes(dir / "Soluc.Dbf");
    {
        Table held = Table::open(dir.path(), "SOLUC");
        EXPECT_EQ(errorOf([&] { Table::create(dir.path(), kSoluc); }),
                  "La tabla " + (dir / "SOLUC.DBF").string() +
                      " está en uso y no se puede crear de nuevo (" + onDisk + " está abierto).");
        dbf::deleteFileIgnoringCase(dir.path(), "SOLUC.DBF");
        EXPECT_EQ(readBytes(dir / "Soluc.Dbf"), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << "nothing was left behind";
    }
    dbf::deleteFileIgnoringCase(dir.path(), "SOLUC.DBF");
    EXPECT_FALSE(fs::exists(dir / "Soluc.Dbf"));
}

}  // namespace
