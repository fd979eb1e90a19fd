// The exchange folder's history: the set an export replaces is kept whole, a kept set comes back
// byte for byte, all of it or nothing, and a restore can itself be undone.
#include "exchange/TableHistory.h"

#include "dbf/ByteFile.h"
#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace dbftest;
using exchange::ExchangeFolder;
using exchange::TableHistory;

// Every file of the folder but the program's own hidden ones, by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind(".~dzd", 0) != 0) files[name] = readBytes(entry.path());
    }
    return files;
}

// A whole set written into `dir` as an export writes it: the nine tables, `teachers` rows in
// PROFT, and the record of the document it came from (none when `document` is empty).
void writeSet(const fs::path& dir, int teachers, const std::string& document) {
    for (const auto table : exchange::exchangeTablesInCreationOrder()) exchange::createExchangeTable(dir, table);
    auto proft = dbf::Table::open(dir, "PROFT.DBF");
    for (int i = 0; i < teachers; ++i) {
        proft.append();
        proft.setText("ABREV", "P" + std::to_string(i));
        proft.setText("X_EMPLEADO", std::to_string(1000 + i));
    }
    proft.close();
    if (!document.empty()) writeBytes(dir / ".dzd-origen.ini", "nombre=" + document + "\ntamano=10\n");
}

// An export's replacement: the set of the folder kept, the new one put in its place.
void exportSet(const fs::path& dir, int teachers, const std::string& document) {
    auto folder = ExchangeFolder::take(dir);
    TableHistory history(dir);
    const auto& staged = folder.newSetFolder();
    writeSet(staged, teachers, document);
    auto kept = history.prepare(folder);
    folder.putNewSetInPlace(TableHistory::setFileNames());
    kept.keep();
}

TEST(TableHistory, AReplacedSetIsKeptAndComesBackByteForByteAndTheRestoreCanBeUndone) {
    TempDir dir;
    exportSet(dir.path(), 3, "instituto.xml");
    EXPECT_TRUE(TableHistory(dir.path()).sets().empty()) << "the first export replaced nothing";
    const auto first = filesIn(dir.path());
    exportSet(dir.path(), 5, "");  // a set without a record of its document
    const auto second = filesIn(dir.path());
    ASSERT_NE(first, second);
    ASSERT_EQ(first.count(".dzd-origen.ini"), 1u);
    ASSERT_EQ(second.count(".dzd-origen.ini"), 0u);

    TableHistory history(dir.path());
    auto sets = history.sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].number, 1u);
    EXPECT_EQ(sets[0].document, "instituto.xml");
    EXPECT_EQ(sets[0].rowsText(), "ASIGNOMT 0, PROFT 3, AULAT 0, CURSOST 0, GRUPOST 0, ASIGT 0, DIASHORAST 0, "
                                  "DIASHORAST2 0, PERIODOS 0");
    EXPECT_EQ(sets[0].title().rfind("tablas del ", 0), 0u);
    EXPECT_NE(sets[0].title().find(", de instituto.xml"), std::string::npos);

    {
        auto folder = ExchangeFolder::take(dir.path());
        const auto restored = history.restore(folder, 1);
        EXPECT_TRUE(restored.replacedKept);
        EXPECT_EQ(restored.restored.document, "instituto.xml");
    }
    EXPECT_EQ(filesIn(dir.path()), first) << "the origin record comes back with its set";
    sets = history.sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].rows[1].second, 5) << "what the restore replaced is set 1 now";
    EXPECT_EQ(sets[0].changes.rfind("Sustituidas al restaurar el conjunto 1 (tablas del ", 0), 0u) << sets[0].changes;

    {
        auto folder = ExchangeFolder::take(dir.path());
        history.restore(folder, 1);
    }
    EXPECT_EQ(filesIn(dir.path()), second) << "restoring set 1 undid the restore, and a record not in the set went";
}

TEST(TableHistory, TheLastTenSetsAreKeptAndTheSameSetTwiceOnce) {
    TempDir dir;
    for (int teachers = 0; teachers < 13; ++teachers) exportSet(dir.path(), teachers, "");
    auto sets = TableHistory(dir.path()).sets();
    ASSERT_EQ(sets.size(), 10u);
    // Twelve sets were replaced (0 to 11 teachers); the newest ten stay, newest first.
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sets[i].number, i + 1);
        EXPECT_EQ(sets[i].rows[1], (std::pair<std::string, std::int64_t>("PROFT", static_cast<std::int64_t>(11 - i))));
    }

    // Kept again with nothing changed: the newest entry holds those very files already.
    {
        auto folder = ExchangeFolder::take(dir.path());
        TableHistory history(dir.path());
        auto kept = history.prepare(folder);
        EXPECT_TRUE(kept.keep());
        auto again = history.prepare(folder);
        EXPECT_TRUE(again.keep());
    }
    sets = TableHistory(dir.path()).sets();
    ASSERT_EQ(sets.size(), 10u);
    EXPECT_EQ(sets[0].rows[1].second, 12);
    EXPECT_EQ(sets[1].rows[1].second, 11);
}

TEST(TableHistory, ANumberTheHistoryDoesNotHoldIsRefusedAndNothingChanges) {
    TempDir dir;
    exportSet(dir.path(), 1, "");
    const auto withoutHistory = filesIn(dir.path());
    const std::string where = "No hay ningún conjunto de tablas ";
    const std::string folderText = " en el historial de la carpeta de intercambio " + dir.path().string() + ": ";
    auto refusal = [&](std::size_t number) {
        auto folder = ExchangeFolder::take(dir.path());
        return errorOf([&] { TableHistory(dir.path()).restore(folder, number); });
    };
    EXPECT_EQ(refusal(1), where + "1" + folderText +
                              "no se ha guardado ninguno todavía (se guardan al exportar). No se ha modificado "
                              "ninguna tabla.");
    exportSet(dir.path(), 2, "");
    exportSet(dir.path(), 3, "");
    const auto now = filesIn(dir.path());
    struct Case { std::size_t number; const char* said; };
    const Case cases[] = {
        {0, "están del 1 (el más reciente) al 2"},
        {3, "están del 1 (el más reciente) al 2"},
        {99999, "están del 1 (el más reciente) al 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(refusal(c.number), where + std::to_string(c.number) + folderText + c.said +
                                         ". No se ha modificado ninguna tabla.");
        EXPECT_EQ(filesIn(dir.path()), now);
        EXPECT_EQ(TableHistory(dir.path()).sets().size(), 2u);
    }
    EXPECT_NE(withoutHistory, now);
}

// A table that another program holds cannot be replaced: the restore stops before anything
// changed, and keeps no copy of a set that stayed where it was.
TEST(TableHistory, ARestoreThatCannotReplaceATableChangesNothing) {
    TempDir dir;
    exportSet(dir.path(), 1, "");
    exportSet(dir.path(), 2, "");
    const auto before = filesIn(dir.path());
    auto held = dbf::ByteFile::openUnlessInUse(dir / "PROFT.DBF", platform::Sharing::Nobody);
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->tryLock(dbf::LockKind::Exclusive));
    const std::string message = errorOf([&] {
        auto folder = ExchangeFolder::take(dir.path());
        TableHistory(dir.path()).restore(folder, 1);
    });
    held.reset();
#ifdef _WIN32
    // Windows keeps every other opener out, the copy for the history included.
    EXPECT_EQ(message.rfind("No se puede guardar una copia de " + (dir / "PROFT.DBF").string() + " en el historial: ", 0),
              0u) << message;
    EXPECT_EQ(message.substr(message.size() - 26), " No se ha sustituido nada.") << message;
#else
    EXPECT_EQ(message, "La tabla " + (dir / "PROFT.DBF").string() +
                           " está en uso y no se puede sustituir. No se ha modificado ninguna tabla.");
#endif
    EXPECT_EQ(filesIn(dir.path()), before);
    EXPECT_EQ(TableHistory(dir.path()).sets().size(), 1u);
}

// A run that died while it kept a set: a whole copy joins the history at the next run, a part of
// one goes.
TEST(TableHistory, WhatAnInterruptedRunWasKeepingIsFinishedOrRemoved) {
    TempDir dir;
    exportSet(dir.path(), 1, "");
    const fs::path history = dir / ".dzd-historial";
    const fs::path whole = history / ".~dzd-guardando-999999-0";
    const fs::path part = history / ".~dzd-guardando-999999-1";
    fs::create_directories(whole / "archivos");
    fs::create_directories(part / "archivos");
    writeBytes(whole / "archivos" / "PROFT.DBF", readBytes(dir / "PROFT.DBF"));
    writeBytes(whole / "registro.ini", "escritas=01/09/2025 10:00\nfilas.PROFT=1\n");
    writeBytes(part / "archivos" / "PROFT.DBF", "half");

    exportSet(dir.path(), 2, "");
    const auto sets = TableHistory(dir.path()).sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1].writtenAt, "01/09/2025 10:00");
    EXPECT_FALSE(fs::exists(whole));
    EXPECT_FALSE(fs::exists(part));
}

}  // namespace
