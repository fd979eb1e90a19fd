// The record of an export's document: made from the file, written and read back, refused when
// it is not whole, and put in place with the tables or not at all.
#include "exchange/ExportOrigin.h"

#include "dbf/Table.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using exchange::ExportOrigin;
using testsupport::ScratchFolder;
namespace fs = std::filesystem;

const std::string kDigest(64, 'a');

TEST(ExportOrigin, OfADocumentItsNameSizeDateAndDigest) {
    ScratchFolder folder;
    const auto document = folder.write("horario.xml", "abc");
    const auto origin = ExportOrigin::of(document);
    EXPECT_EQ(origin.name, "horario.xml");
    EXPECT_EQ(origin.path, fs::absolute(document).string());
    EXPECT_EQ(origin.size, 3u);
    EXPECT_TRUE(std::regex_match(origin.date, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << origin.date;
    EXPECT_EQ(origin.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The same bytes under another name, in another folder, are the same document.
    ScratchFolder elsewhere;
    EXPECT_TRUE(ExportOrigin::of(elsewhere.write("copia.xml", "abc")).sameDocument(origin));
    EXPECT_FALSE(ExportOrigin::of(elsewhere.write("otro.xml", "abd")).sameDocument(origin));
    EXPECT_THROW(ExportOrigin::of(folder.path() / "no.xml"), platform::RunError);
}

TEST(ExportOrigin, TheRecordIsAnIniFileReadBackAsWritten) {
    ScratchFolder folder;
    const ExportOrigin origin{"Horario 2024·25.xml", "/datos/Horario 2024·25.xml", 1866, "2024-09-01 10:00:00", kDigest};
    origin.writeInto(folder.path());
    const fs::path file = folder.path() / ".dzd-origen.ini";
    EXPECT_EQ(ScratchFolder::read(file), "[origen]\nnombre=Horario 2024·25.xml\nruta=/datos/Horario 2024·25.xml\n"
                                         "tamano=1866\nfecha=2024-09-01 10:00:00\nsha256=" + kDigest + "\n");
    const auto read = ExportOrigin::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), origin.text());
    EXPECT_THROW(origin.writeInto(folder.path()), platform::RunError) << "an existing record is never overwritten";
    EXPECT_EQ(origin.described(),
              "«Horario 2024·25.xml» (/datos/Horario 2024·25.xml, 1.866 bytes, modificado el 01/09/2024 10:00)");
}

// Only a whole record tells anything: one that lacks a key or whose digest is no digest is none.
TEST(ExportOrigin, ARecordThatIsNotWholeIsNone) {
    struct Case { const char* what; std::string text; bool whole; };
    const Case cases[] = {
        {"lines ending in CR LF, keys in any order, other keys",
         "[origen]\r\nsha256=" + kDigest + "\r\notra=1\r\ntamano=5\r\nnombre=a.xml\r\n", true},
        {"without a section", "nombre=a.xml\ntamano=5\nsha256=" + kDigest + "\n", true},
        {"no name", "[origen]\ntamano=5\nsha256=" + kDigest + "\n", false},
        {"no size", "[origen]\nnombre=a.xml\nsha256=" + kDigest + "\n", false},
        {"a size that is no number", "[origen]\nnombre=a.xml\ntamano=5 KB\nsha256=" + kDigest + "\n", false},
        {"a digest cut short", "[origen]\nnombre=a.xml\ntamano=5\nsha256=" + kDigest.substr(1) + "\n", false},
        {"a digest in capitals", "[origen]\nnombre=a.xml\ntamano=5\nsha256=" + std::string(64, 'A') + "\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExportOrigin::parse(c.text).has_value(), c.whole);
    }
    ScratchFolder folder;
    EXPECT_FALSE(ExportOrigin::read(folder.path() / ".dzd-origen.ini")) << "no record at all";
    fs::create_directory(folder.path() / "carpeta");
    EXPECT_FALSE(ExportOrigin::read(folder.path() / "carpeta")) << "a folder where the record should be";
}

// The record is one of the set's files: a commit puts it in place with the tables, and a commit
// refused because a table is in use leaves the earlier record with the earlier tables.
TEST(ExportOrigin, GoesInPlaceWithTheTablesOrNotAtAll) {
    ScratchFolder folder;
    const fs::path dir = folder.path();
    exchange::createExchangeTable(dir, exchange::tables::PROFT);
    const ExportOrigin earlier{"antes.xml", "", 1, "", std::string(64, 'b')};
    const ExportOrigin newer{"ahora.xml", "", 2, "", std::string(64, 'c')};
    earlier.writeInto(dir);
    const auto commitNewSet = [&] {
        auto taken = exchange::ExchangeFolder::take(dir);
        const auto& newSet = taken.newSetFolder();
        exchange::createExchangeTable(newSet, exchange::tables::PROFT);
        newer.writeInto(newSet);
        taken.putNewSetInPlace({});
    };
    {
        auto held = dbf::Table::open(dir, "PROFT", dbf::OpenMode::Exclusive);
        try {
            commitNewSet();
            ADD_FAILURE() << "a table in use was replaced";
        } catch (const platform::RunError& e) {
            EXPECT_NE(std::string(e.what()).find("está en uso"), std::string::npos) << e.what();
        }
    }
    ASSERT_TRUE(ExportOrigin::read(dir / ".dzd-origen.ini"));
    EXPECT_EQ(ExportOrigin::read(dir / ".dzd-origen.ini")->name, "antes.xml");
    commitNewSet();
    ASSERT_TRUE(ExportOrigin::read(dir / ".dzd-origen.ini"));
    EXPECT_EQ(ExportOrigin::read(dir / ".dzd-origen.ini")->name, "ahora.xml");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "PROFT.DBF" || entry.path().filename() == ".dzd-origen.ini")
            << entry.path();
}

}  // namespace
