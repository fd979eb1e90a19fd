// Tables written by other programs: level 7, FoxPro, Horavia's SOLUC in every numeric type,
// other code pages, counts that disagree with the file, numeric text in its many forms.
#include "dbf/Table.h"

#include "platform/RunError.h"
#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dbftest;
using platform::RunError;
using dbf::Table;
using namespace std::string_literals;

// FIXTURE_DIR is a path macro supplied at build time; copyFixture reads committed tables from it,
// and the tests never write there.
const fs::path kFixtures = FIXTURE_DIR;

// Copies a committed fixture into the test's own folder under the given name.
fs::path copyFixture(const TempDir& dir, const std::string& fixture, const std::string& as) {
    // With default options, copy_file throws if the target already exists, so each name can be
    // copied only once into a given TempDir.
    fs::copy_file(kFixtures / fixture, dir / as);
    return dir / as;
}

TEST(TableReading, Level7TableWithLongNamesBinaryNumbersAndAPropertiesBlock) {
    TempDir dir;
    copyFixture(dir, "level7_long_names.dbf", "NIVELES.DBF");
    // Open takes the folder and the table name without extension. It finds the NIVELES.DBF copied
    // just above.
    Table table = Table::open(dir.path(), "NIVELES");
    const std::vector<std::pair<std::string, char>> expectedFields = {
        {"X_OFERTAMATRIG", 'I'}, {"NIVEL_ABREV", 'C'}, {"ESTUDIO_COMPLETO", 'C'}, {"PESO", 'O'},
        {"ALTA", 'D'},           {"ACTIVO", 'L'},      {"MARCA_TIEMPO", '@'},     {"NUMERO", '+'}};
    // ASSERT rather than EXPECT, so that a short field list stops the test before the index loop
    // reads past fields().
    ASSERT_EQ(table.fields().size(), expectedFields.size());
    for (std::size_t i = 0; i < expectedFields.size(); ++i) {
        EXPECT_EQ(table.fields()[i].name, expectedFields[i].first);
        EXPECT_EQ(table.fields()[i].type, expectedFields[i].second);
    }
    EXPECT_EQ(table.fields()[2].width, 40);
    // rowCount is asked before any walk, so it must already leave the deleted record out.
    EXPECT_EQ(table.rowCount(), 3) << "the deleted record is skipped";

    // Same order as expectedFields, so each inner vector of expected lines up column by column.
    const char* columns[] = {"X_OFERTAMATRIG", "NIVEL_ABREV", "ESTUDIO_COMPLETO", "PESO",
                             "ALTA", "ACTIVO", "MARCA_TIEMPO", "NUMERO"};
    // Every type comes back as text. Dates read as dd/mm/yyyy, logicals as True/False, and the '@'
    // column reads blank in every row. The third row is blank everywhere but NUMERO.
    const std::vector<std::vector<std::string>> expected = {
        {"5001", "ESO", "Educaci\xF3n Secundaria Obligatoria", "1.5", "01/09/2024", "True", "", "1"},
        {"-7", "BACH", "Bachillerato de Ciencias", "-2.25", "", "False", "", "3"},
        {"", "", "", "", "", "", "", "4"},
    };
    std::vector<std::vector<std::string>> seen;
    // A walk is first(), then next() until atEnd(). text() reads a field of the current row by
    // name.
    for (table.first(); !table.atEnd(); table.next()) {
        seen.emplace_back();
        for (const char* column : columns) seen.back().push_back(table.text(column));
    }
    EXPECT_EQ(seen, expected);

    // locate with an integer key moves the current row to the match, so the reads below come from
    // the row holding -7.
    EXPECT_TRUE(table.locate("X_OFERTAMATRIG", -7));
    EXPECT_EQ(table.integer("X_OFERTAMATRIG"), -7);
    EXPECT_EQ(table.number("PESO"), -2.25);
    EXPECT_EQ(table.integer("NUMERO"), 3);
    EXPECT_FALSE(table.locate("X_OFERTAMATRIG", 5002)) << "deleted rows are not found";
    // The failed locate of 5002 left the table on the -7 row, so next() lands on the third row,
    // the one with null values.
    table.next();
    EXPECT_EQ(table.integer("X_OFERTAMATRIG"), 0) << "a null integer reads as 0";
    EXPECT_EQ(table.number("PESO"), 0.0);
}

// One SOLUC row. DIA is read both as integer and as text, so every storage type is checked both
// ways. The defaulted == lets EXPECT_EQ compare whole vectors.
struct SolucRow {
    std::string prof;
    int dia;
    std::string diaText;
    int hora;
    std::string marco, asig, aula;
    bool operator==(const SolucRow&) const = default;
};

// Lets gtest print a SolucRow on mismatch, with the fields joined by '|'.
std::ostream& operator<<(std::ostream& out, const SolucRow& r) {
    return out << r.prof << "|" << r.dia << "|" << r.diaText << "|" << r.hora << "|" << r.marco
               << "|" << r.asig << "|" << r.aula;
}

// The parameter is the name of the fixture file to copy in as soluc.dbf.
class SolucInEveryType : public testing::TestWithParam<const char*> {};

TEST_P(SolucInEveryType, DiaAndHoraComeOutAsWholeNumbers) {
    TempDir dir;
    copyFixture(dir, GetParam(), "soluc.dbf");
    // Only this test opens in Exclusive mode; the others use the default.
    Table table = Table::open(dir.path(), "SOLUC", dbf::OpenMode::Exclusive);
    std::vector<SolucRow> rows;
    for (table.first(); !table.atEnd(); table.next())
        rows.push_back({table.text("PROF"), table.integer("DIA"), table.text("DIA"),
                        table.integer("HORA"), table.text("MARCO"), table.text("ASIG"),
                        table.text("AULA")});
    // The expected rows are the same for every fixture. A zero DIA reads as "0", not blank. The
    // leading blank of " B2" is kept. A two-digit MARCO reads as "12".
    const std::vector<SolucRow> expected = {
        {"ANA", 1, "1", 3, "1", "MAT", "A1"},
        {"ANA", 0, "0", 0, "1", "GUARDIA", ""},
        {"O'NEIL", 5, "5", 12, "2", "LEN", " B2"},
        {"ANA", 2, "2", 1, "12", "MAT", ""},
    };
    EXPECT_EQ(rows, expected);

    // The filter is the field name, '=', and a quoted string in which a doubled quote stands for
    // one apostrophe. Setting it moves the table to the first matching row, as the next two checks
    // show.
    table.setFilter("PROF= 'O''NEIL'");
    ASSERT_FALSE(table.atEnd());
    EXPECT_EQ(table.integer("HORA"), 12);
    // Only one row matches, so one next() reaches the end.
    table.next();
    EXPECT_TRUE(table.atEnd());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SolucInEveryType,
                         testing::Values("soluc_dia_n.dbf", "soluc_dia_c.dbf",
                                         "soluc_dia_float.dbf", "soluc_dia_i.dbf",
                                         "soluc_dia_o.dbf", "soluc_foxpro.dbf"),
                         [](const auto& info) {
                             // gtest names may hold only letters, digits and '_'. Cutting at the
                             // first '.' turns "soluc_dia_n.dbf" into "soluc_dia_n".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(TableReading, TableWrittenByPythonDbf) {
    TempDir dir;
    int status = 0;
    // runCommand returns the command's output and sets status. Both paths are shell-quoted in case
    // the temp folder holds spaces.
    const std::string output =
        runCommand(std::string(PYTHON3) + " " + shellQuoted(std::string(TOOLS_DIR) +
                                                            "/write_with_python_dbf.py") +
                       " " + shellQuoted((dir / "PYDBF.DBF").string()),
                   status);
    // On failure the script's output is printed, to tell a broken script from a broken reader.
    ASSERT_EQ(status, 0) << output;
    // The file is named PYDBF.DBF but is opened as "pydbf", so open must find the table whatever
    // the case of the name.
    Table table = Table::open(dir.path(), "pydbf");
    std::vector<std::tuple<std::string, char, int, int>> fields;
    // Each field becomes a tuple of (name, type, width, decimals), so one EXPECT compares the
    // whole layout.
    for (const auto& f : table.fields()) fields.emplace_back(f.name, f.type, f.width, f.decimals);
    EXPECT_EQ(fields, (std::vector<std::tuple<std::string, char, int, int>>{
                          {"NOMBRE", 'C', 20, 0}, {"NUM", 'N', 5, 0}, {"PRECIO", 'N', 8, 2},
                          {"ACTIVO", 'L', 1, 0}, {"FECHA", 'D', 8, 0}}));
    std::vector<std::string> rows;
    for (table.first(); !table.atEnd(); table.next())
        rows.push_back(table.text("NOMBRE") + "|" + table.text("NUM") + "|" +
                       table.text("PRECIO") + "|" + table.text("ACTIVO") + "|" +
                       table.text("FECHA"));
    // PRECIO stored at two decimals reads as "3.5" and "-0.25": trailing zeros are dropped. A
    // blank date reads as "".
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Pe\xF1" "a \xD1" "and\xFA \x80|42|3.5|True|01/09/2024",
                        "x|-7|-0.25|False|",
                        "||||"}));  // python3-dbf leaves an unset logical as "?": blank
    // The walk left the table at its end, so it must go back to the first row before reading.
    table.first();
    EXPECT_EQ(table.number("PRECIO"), 3.5);
    EXPECT_EQ(table.integer("NUM"), 42);
}

// A walk learns which rows are deleted as it reaches them; whatever is asked part-way (a count,
// a search, a filter, a new row) sees every live row all the same, and a deleted row never.
// recordCount() counts the deleted ones too.
TEST(TableReading, DeletedRowsAreSkippedWhereverTheWalkStands) {
    using Step = std::function<std::vector<std::string>(Table&)>;
    // The walk starts wherever the table stands and never calls first(), so each step chooses its
    // own starting point.
    const auto walk = [](Table& table) {
        std::vector<std::string> seen;
        for (; !table.atEnd(); table.next()) seen.push_back(table.text("N"));
        return seen;
    };
    // Each record is a raw record image: a deletion flag ('*' deleted, ' ' live) followed by the
    // one byte of N.
    struct Case {
        const char* name;
        std::vector<std::string> records;
        Step step;
        std::vector<std::string> expected;
    };
    // Only A and D are live. Deleted records stand before, between and after them.
    const std::vector<std::string> mixed = {"*X", " A", "*B", "*C", " D", "*E"};
    const Case cases[] = {
        {"a whole walk", mixed, [&](Table& t) { t.first(); return walk(t); }, {"A", "D"}},
        {"counted on the first row", mixed,
         [&](Table& t) {
             t.first();
             // Asked on row A: rowCount gives 2 live rows, recordCount gives all 6. Asking neither
             // moves the row, so the walk then goes on to D.
             std::vector<std::string> seen = {t.text("N"), std::to_string(t.rowCount()),
                                              std::to_string(t.recordCount())};
             t.next();
             for (const auto& rest : walk(t)) seen.push_back(rest);
             return seen;
         },
         {"A", "2", "6", "D"}},
        {"searched from the second row", mixed,
         [&](Table& t) {
             t.first();
             // From A, next() skips the deleted B and C and stands on D.
             t.next();
             std::vector<std::string> seen = {t.text("N")};
             // B exists only as a deleted record, so it is not found. A lies before the current
             // row yet is found, so locate searches the whole table, not only forward.
             seen.push_back(t.locate("N", {"B"}) ? "B found" : "B not found");
             seen.push_back(t.locate("N", {"A"}) ? t.text("N") : "A not found");
             return seen;
         },
         {"D", "B not found", "A"}},
        {"filtered on the first row", mixed,
         [&](Table& t) {
             t.first();
             // The filter is set while the table stands on A; the walk that follows yields only D.
             t.setFilter("N= 'D'");
             return walk(t);
         },
         {"D"}},
        {"a row added after the first", mixed,
         [&](Table& t) {
             t.first();
             // append, setText, post adds F as a seventh record. Back at first(), the walk yields
             // A, D, F, with 3 live rows and 7 records.
             t.append();
             t.setText("N", "F");
             t.post();
             t.first();
             auto seen = walk(t);
             seen.push_back(std::to_string(t.rowCount()));
             seen.push_back(std::to_string(t.recordCount()));
             return seen;
         },
         {"A", "D", "F", "3", "7"}},
        {"every row deleted", {"*A", "*B"},
         [&](Table& t) {
             t.first();
             auto seen = walk(t);
             // With every record deleted, first() is already at the end and the walk is empty.
             // text() there reads "", so only the live-row count "0" is pushed.
             seen.push_back(t.text("N") + std::to_string(t.rowCount()));
             return seen;
         },
         {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Image image;
        // Image builds a table in memory from (name, type, width) fields and raw records; file()
        // gives its bytes.
        image.fields = {{"N", 'C', 1}};
        image.records = c.records;
        writeBytes(dir / "T.DBF", image.file());
        Table table = Table::open(dir.path(), "T");
        EXPECT_EQ(c.step(table), c.expected);
        table.close();
    }
}

TEST(TableReading, TextComesBackInCp1252WhateverTheTableDeclares) {
    struct Case {
        const char* name;
        int version;
        int driver;
        std::string driverName;
        std::string stored;
        std::string cp1252;
    };
    // The stored bytes are in the code page the header names. The expectation is their CP1252
    // form. In the 437 case one character has no CP1252 form and comes back as '?'.
    const Case cases[] = {
        {"1252 by WEurope ANSI", 0x03, 0x58, "", "Pe\xF1" "a \x80", "Pe\xF1" "a \x80"},
        {"1252 by FoxPro mark", 0x30, 0x03, "", "\xC1" "ngel", "\xC1" "ngel"},
        {"unknown driver is 1252", 0x03, 0x64, "", "Pe\xF1" "a", "Pe\xF1" "a"},
        {"no driver is 1252", 0x03, 0x00, "", "Pe\xF1" "a", "Pe\xF1" "a"},
        {"437", 0x03, 0x01, "", "Pe\xA4" "a \xB5", "Pe\xF1" "a ?"},
        {"850", 0x03, 0x02, "", "Pe\xA4" "a \xB5", "Pe\xF1" "a \xC1"},
        {"Spanish 850", 0x03, 0x14, "", "\xA5", "\xD1"},
        {"level 7 by name", 0x04, 0x00, "DB850ES0", "\xA4", "\xF1"},
        {"level 7 Windows name", 0x04, 0x00, "DBWINUS0", "\xF1", "\xF1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Image image;
        image.version = c.version;
        // For version 0x04 the driver byte is 0, and the code page comes from the driver name
        // written in the header instead.
        image.languageDriver = c.driver;
        image.driverName = c.driverName;
        image.fields = {{"NOMBRE", 'C', 10}};
        image.records = {" " + c.stored};
        // Pads the record to 11 bytes: one for the deletion flag plus the width of 10.
        image.records[0].resize(11, ' ');
        writeBytes(dir / "T.DBF", image.file());
        Table table = Table::open(dir.path(), "T");
        EXPECT_EQ(table.text("NOMBRE"), c.cp1252);
        std::string scratch;
        // textView takes the field's index and a caller-owned scratch string, and must give what
        // text() gives.
        EXPECT_EQ(table.textView(table.fieldIndex("NOMBRE"), scratch), c.cp1252);
        // The key is in CP1252 while the bytes are stored in the table's code page, yet the row
        // must be found.
        EXPECT_TRUE(table.locate("NOMBRE", {c.cp1252}));
    }
}

// The view a walk reads fields by gives the text that text() gives, row after row, whatever the
// field's type, and blank past the last row.
// A reader walks the live rows on its own: the table's current row does not move, a deleted row
// is never seen, fields read as the table's, and a bad value names the reader's record.
TEST(TableReading, AReaderWalksTheLiveRowsOnItsOwn) {
    TempDir dir;
    Image image;
    image.fields = {{"N", 'C', 3}, {"DIA", 'N', 3}};
    // Each record is the flag, N in 3 bytes, then DIA in 3 bytes. The live records are 2, 4 and 5;
    // record 5 holds DIA " x5".
    image.records = {"*XX   1", " A    2", "*B    3", " Pe\xF1  4", " C   x5", "*D    6"};
    writeBytes(dir / "T.DBF", image.file());
    Table table = Table::open(dir.path(), "T");
    table.first();
    table.next();  // the table stands on Pe\xF1
    // The reader keeps its own position. It starts before the first live row, so its first next()
    // gives A.
    auto reader = table.reader();
    std::vector<std::string> seen;
    std::string scratch;
    while (reader.next()) {
        seen.push_back(reader.text(0));
        EXPECT_EQ(reader.textView(0, scratch), reader.text(0));
        if (seen.back() == "C") {
            try {
                // The message counts physical records, deleted ones included. C is the fifth
                // record, though only the third live row.
                reader.integer(1);
                ADD_FAILURE() << "a number that is no number was read";
            } catch (const RunError& e) {
                EXPECT_NE(std::string(e.what()).find("registro 5, campo DIA"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("x5"), std::string::npos) << e.what();
            }
        } else {
            seen.back() += "/" + std::to_string(reader.integer(1));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A/2", "Pe\xF1/4", "C"}));
    // Once past the end, next() keeps returning false.
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.text(0), "") << "past the last row, fields read blank";
    EXPECT_EQ(reader.integer(1), 0);
    EXPECT_EQ(table.text("N"), "Pe\xF1") << "the table's own row stays";
    // The reader's walk changed neither the count of live rows nor the table's row, as checked
    // just above.
    EXPECT_EQ(table.rowCount(), 3);
    table.close();
}

TEST(TableReading, TextViewReadsWhatTextReads) {
    TempDir dir;
    Image image;
    image.fields = {{"NOMBRE", 'C', 6}, {"DIA", 'N', 5}, {"FIJO", 'L', 1}};
    // Records hold the flag, NOMBRE in 6 bytes, DIA in 5, and FIJO in 1. The third record is blank
    // in every field.
    image.records = {" Ana       3T", " Pe\xF1" "a  -2.50F", "             "};
    writeBytes(dir / "T.DBF", image.file());
    Table table = Table::open(dir.path(), "T");
    const std::vector<std::vector<std::string>> expected = {
        {"Ana", "3", "True"}, {"Pe\xF1" "a", "-2.5", "False"}, {"", "", ""}};
    std::string scratch;
    // No first() here: the loop relies on open leaving the table on the first row.
    for (const auto& row : expected) {
        SCOPED_TRACE(row[0]);
        for (int field = 0; field < 3; ++field) {
            EXPECT_EQ(table.textView(field, scratch), table.text(field));
            // DIA stored as "-2.50" reads as "-2.5", and logicals T/F read as True/False.
            EXPECT_EQ(table.textView(field, scratch), row[static_cast<std::size_t>(field)]);
        }
        table.next();
    }
    ASSERT_TRUE(table.atEnd());
    // At the end, textView reads blank for text and number fields alike, as text() does.
    EXPECT_EQ(table.textView(0, scratch), "");
    EXPECT_EQ(table.textView(1, scratch), "");
}

TEST(TableReading, TextWrittenToA850TableIsStoredIn850) {
    TempDir dir;
    Image image;
    // Language driver 0x02 declares code page 850. The table starts with no records.
    image.languageDriver = 0x02;
    image.fields = {{"NOMBRE", 'C', 6}};
    writeBytes(dir / "T.DBF", image.file());
    {
        Table table = Table::open(dir.path(), "T");
        table.append();
        table.setText("NOMBRE", "\xC1" "\xF1" "o \x80");  // Á ñ o, and € which 850 lacks
        table.close();
    }
    // The seven bytes after the header are the record: the blank deletion flag, then the text
    // converted to 850, with '?' for the character 850 lacks, padded with spaces to width 6.
    EXPECT_EQ(readBytes(dir / "T.DBF").substr(image.header().size(), 7), " \xB5\xA4o ? ");
    Table table = Table::open(dir.path(), "T");
    // The '?' is what reads back, so a character the code page lacks is lost for good.
    EXPECT_EQ(table.text("NOMBRE"), "\xC1\xF1o ?");
}

TEST(TableReading, ACountThatAgreesWithTheFileIsReadWithOrWithoutEndMarker) {
    for (const bool endMarker : {true, false}) {
        SCOPED_TRACE(endMarker ? "end marker" : "no end marker");
        TempDir dir;
        Image image;
        image.fields = {{"V", 'C', 2}};
        // Three records of 3 bytes each: the flag plus V's width of 2.
        image.records = {" a ", " b ", " c "};
        image.endMarker = endMarker;
        writeBytes(dir / "T.DBF", image.file());
        {
            Table table = Table::open(dir.path(), "T");
            std::vector<std::string> rows;
            // The walk starts without first(), again relying on open to stand on the first row.
            for (; !table.atEnd(); table.next()) rows.push_back(table.text("V"));
            EXPECT_EQ(rows, (std::vector<std::string>{"a", "b", "c"}));
            table.append();
            table.setText("V", "z");
            table.close();
        }
        // Appending writes a consistent table again: the count, the rows, the marker.
        const std::string file = readBytes(dir / "T.DBF");
        // Header bytes 4 to 7 hold the record count as a little-endian 32-bit number. After one
        // append it must read 4.
        EXPECT_EQ(file.substr(4, 4), le32(4));
        // Header, four 3-byte records, and one end-marker byte. The marker is written even when
        // the file had none.
        EXPECT_EQ(file.size(), image.header().size() + 3 * 4 + 1);
        // The last 4 bytes are the appended record " z " followed by the 0x1A end marker.
        EXPECT_EQ(file.substr(file.size() - 4), " z \x1A");
    }
}

// A table cut short, or one whose writer died before it counted its last rows, would be read as
// far as it goes and taken for whole: it is refused, with both counts.
TEST(TableReading, ACountThatDisagreesWithTheFileIsRefused) {
    struct Case {
        long long declared;
        bool endMarker;
        // Appended after the end marker, if any. " d" is 2 of a record's 3 bytes, a record cut
        // short.
        std::string trailing;  // bytes after the records
        const char* says;
    };
    // Whole records are 3 in every case. A cut record is refused even when the declared count
    // equals the whole ones (3) or includes it (4). A count of 1 uses the singular word.
    const Case cases[] = {
        {1000000, true, "", "su cabecera cuenta 1000000 registros y el archivo guarda 3 registros"},
        {4000000000LL, false, " d", "su cabecera cuenta 4000000000 registros y el archivo guarda 3 "
                                    "registros y un registro cortado (2 de 3 bytes)"},
        {4, false, " d", "su cabecera cuenta 4 registros y el archivo guarda 3 registros y un "
                         "registro cortado (2 de 3 bytes)"},
        {3, false, " d", "su cabecera cuenta 3 registros y el archivo guarda 3 registros y un "
                         "registro cortado (2 de 3 bytes)"},
        {2, true, "", "su cabecera cuenta 2 registros y el archivo guarda 3 registros"},
        {1, false, "", "su cabecera cuenta 1 registro y el archivo guarda 3 registros"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        Image image;
        image.fields = {{"V", 'C', 2}};
        image.records = {" a ", " b ", " c "};
        image.declaredRecords = c.declared;
        image.endMarker = c.endMarker;
        // Every case with trailing bytes has no end marker, so the cut record follows the last
        // whole one directly.
        writeBytes(dir / "T.DBF", image.file() + c.trailing);
        const std::string refused = "El archivo " + (dir / "T.DBF").string() + " no es una tabla dBase válida: " + c.says + ".";
        // errorOf returns the message the call throws. Open and the static storedRecords must
        // refuse with the same text.
        EXPECT_EQ(errorOf([&] { Table::open(dir.path(), "T"); }), refused);
        EXPECT_EQ(errorOf([&] { Table::storedRecords(dir.path(), "T"); }), refused);
    }
}

TEST(TableReading, MemoFieldsAreSkippedWithoutOpeningTheMemoFile) {
    TempDir dir;
    Image image;
    image.version = 0x83;  // dBase III with memo; there is no .DBT beside it
    image.fields = {{"NOTAS", 'M', 10}, {"ABREV", 'C', 3}};
    // In each record, NOTAS is 9 blanks and a digit, which reads as a memo block pointer, then
    // ABREV in 3 bytes. The second record is deleted.
    image.records = {"          7ANA", "*         8BOR"};
    writeBytes(dir / "T.DBF", image.file());
    Table table = Table::open(dir.path(), "T");
    EXPECT_EQ(table.rowCount(), 1);
    // A memo field reads as "" rather than following its pointer, which is why no memo file is
    // needed beside the table.
    EXPECT_EQ(table.text("NOTAS"), "");
    EXPECT_EQ(table.text("ABREV"), "ANA");
    try {
        table.integer("NOTAS");
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        // Record 1 is the live first record. Reading M as an integer is refused with the table,
        // the record and the field named.
        EXPECT_EQ(std::string(e.what()), "Tabla " + (dir / "T.DBF").string() +
                                             ", registro 1, campo NOTAS: un campo de tipo M no "
                                             "se puede leer como número entero.");
    }
}

TEST(TableReading, NumericTextInTheFormsWritersLeaveIt) {
    struct Case {
        std::string stored;  // an N(12,2) field
        std::string text;
        std::string integer;  // the whole number, or the end of the error message
    };
    // Decimal commas, a leading '+', leading zeros, exponents and "-0.00" are all read. Asterisks
    // and NUL bytes read as blank and as 0. The integer range ends at 2147483647, so 2147483648
    // and 4294967296 are refused. Trailing junk stays in the text but fails as a number.
    const Case cases[] = {
        {"        3.50", "3.5", "el valor «3.5» no es un número entero."},
        {"       -0.00", "0", "0"},
        {"       +5.00", "5", "5"},
        {"1,50        ", "1.5", "el valor «1.5» no es un número entero."},
        {"        0007", "7", "7"},
        {"************", "", "0"},  // overflow marker: blank
        {"      1.5E+3", "1500", "1500"},
        {"   \0\0\0\0\0\0\0\0\0"s, "", "0"},
        {"      12abc ", "12abc", "el valor «12abc» no es un número."},
        {"  4294967296", "4294967296", "el valor «4294967296» queda fuera del intervalo admitido."},
        // Plain digits, the form read without the general parse, up to its edges.
        {"         -17", "-17", "-17"},
        {"          -0", "0", "0"},
        {"   999999999", "999999999", "999999999"},
        {"  2147483647", "2147483647", "2147483647"},
        {" -2147483648", "-2147483648", "-2147483648"},
        {"  2147483648", "2147483648", "el valor «2147483648» queda fuera del intervalo admitido."},
        {"           -", "-", "el valor «-» no es un número."},
    };
    TempDir dir;
    Image image;
    image.fields = {{"N", 'N', 12, 2}};
    // Each case becomes a live record, the flag ' ' followed by the 12 stored bytes.
    for (const auto& c : cases) image.records.push_back(" " + c.stored);
    writeBytes(dir / "T.DBF", image.file());
    Table table = Table::open(dir.path(), "T");
    // No record is deleted here, so this counter equals the record number the error messages name.
    int record = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(table.text("N"), c.text);
        std::string integer;
        try {
            integer = std::to_string(table.integer("N"));
        } catch (const RunError& e) {
            const std::string prefix = "Tabla " + (dir / "T.DBF").string() + ", registro " +
                                       std::to_string(record) + ", campo N: ";
            // Strips the "Tabla <path>, registro <n>, campo N: " prefix, leaving the message's
            // tail to compare with c.integer. For example, "3.50" leaves "el valor «3.5» no es un
            // número entero."
            integer = std::string(e.what()).substr(prefix.size());
            EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
        }
        EXPECT_EQ(integer, c.integer);
        // next() steps through the records in the same order as cases, keeping record in step.
        table.next();
        ++record;
    }
}

}  // namespace
