/*
 * Tests the standin solver by writing a small exchange table set, running the built program over
 * that folder and reading back the SOLUC rows it writes. Every assignment must appear with all its
 * hours. Placed rows must never book a teacher, group or room twice at the same day, hour and
 * frame. A second run over the same tables must write a byte-identical SOLUC.DBF and print the
 * same output.
 */
#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

using namespace importtest;
namespace tables = exchange::tables;

const std::string kStandin = std::string(BIN_DIR) + "/horavia-standin";

// Three groups of one frame, four slots on each of the seven days, two teachers for nine
// four-hour assignments: more sessions than the teachers can give, so some stay unplaced.
void writeExportedTables(const std::filesystem::path& dir) {
    writeExchangeTable(dir, tables::PROFT, {{{"ABREV", "GLA"}}, {{"ABREV", "O'NE"}}});
    writeExchangeTable(dir, tables::AULAT, {{{"ABREV", "A1"}}, {{"ABREV", "A2"}}});
    writeExchangeTable(dir, tables::GRUPOST, {{{"ABREV", "1A"}, {"MARCO", "0"}},
                                              {{"ABREV", "1B"}, {"MARCO", "0"}},
                                              {{"ABREV", "2A"}, {"MARCO", "0"}}});
    std::vector<Row> slots;
    // A slot's DIHO is day × 10 + hour, so day 3 hour 2 is 32, and the seven days of four hours
    // give 28 slots.
    for (int day = 1; day <= 7; ++day)
        for (int hour = 1; hour <= 4; ++hour)
            slots.push_back({{"DIHO", std::to_string(day * 10 + hour)}, {"DIA", std::to_string(day)},
                             {"HORA", std::to_string(hour)}, {"MARCO", "0"}});
    writeExchangeTable(dir, tables::DIASHORAST, slots);
    std::vector<Row> assignments;
    for (const char* subject : {"MAT", "LEN", "ING"})
        for (const char* group : {"1A", "1B", "2A"})
            assignments.push_back({{"CASIG", subject}, {"CGRUP", group}});
    writeExchangeTable(dir, tables::ASIGT, assignments);
    // HORAS is set on each row after writing. The table is reopened exclusively, and every record
    // is edited to 4 hours, so the nine assignments ask for 36 sessions.
    auto asigt = dbf::Table::open(dir, tables::ASIGT, dbf::OpenMode::Exclusive);
    for (asigt.first(); !asigt.atEnd(); asigt.next()) {
        asigt.edit();
        asigt.setFloat("HORAS", 4);
    }
    asigt.close();
    writeExchangeTable(dir, tables::ASIGNOMT, {{{"COD", "GUA"}, {"CODTAREA", "TG"}}});
}

struct Placed {
    std::string prof, dia, hora, marco, asig, grupo, aula;
};

std::vector<Placed> readSolution(const std::filesystem::path& dir) {
    std::vector<Placed> rows;
    auto soluc = dbf::Table::open(dir, tables::SOLUC);
    for (soluc.first(); !soluc.atEnd(); soluc.next())
        rows.push_back({soluc.text("PROF"), soluc.text("DIA"), soluc.text("HORA"), soluc.text("MARCO"),
                        soluc.text("ASIG"), soluc.text("CODGRUPO"), soluc.text("AULA")});
    return rows;
}

TEST(HoraviaStandin, PlacesEverySessionOnceWithoutDoubleBookings) {
    ScratchFolder dir;
    writeExportedTables(dir.path());
    const auto first = runCommand(shellQuoted(kStandin) + " " + shellQuoted(dir.path().string()));
    ASSERT_EQ(first.status, 0) << first.err;
    const auto rows = readSolution(dir.path());

    std::map<std::pair<std::string, std::string>, int> sessions;
    std::set<std::tuple<std::string, std::string, std::string, std::string>> teachers, groups, rooms;
    int unplaced = 0;
    for (const auto& row : rows) {
        ++sessions[{row.asig, row.grupo}];
        // A row with DIA "0" is an unplaced session. It counts toward its assignment but is left
        // out of the clash checks.
        if (row.dia == "0") {
            ++unplaced;
            continue;
        }
        SCOPED_TRACE(row.prof + " " + row.dia + "/" + row.hora + " " + row.grupo + " " + row.aula);
        EXPECT_TRUE(row.prof == "GLA" || row.prof == "O'NE");
        EXPECT_EQ(row.marco, "0");
        // insert(...).second is false when the same teacher, day, hour and frame were already
        // taken.
        EXPECT_TRUE(teachers.insert({row.prof, row.dia, row.hora, row.marco}).second) << "teacher twice";
        EXPECT_TRUE(groups.insert({row.grupo, row.dia, row.hora, row.marco}).second) << "group twice";
        // Rows with no room are not checked for room clashes.
        if (!row.aula.empty()) {
            EXPECT_TRUE(rooms.insert({row.aula, row.dia, row.hora, row.marco}).second) << "room twice";
        }
    }
    // There are 3 subjects × 3 groups = 9 assignments, each expected with 4 rows, placed or not.
    EXPECT_EQ(sessions.size(), 9u);
    for (const auto& [assignment, count] : sessions) EXPECT_EQ(count, 4) << assignment.first << assignment.second;
    EXPECT_GT(unplaced, 0);
    // More than 30 distinct teacher, day and hour entries ensures the solver placed most sessions
    // rather than leaving them all unplaced.
    EXPECT_GT(teachers.size(), 30u);

    // SOLUC.DBF is compared as raw bytes, so any difference in row order or content fails the
    // test.
    const std::string before = ScratchFolder::read(dir.path() / "SOLUC.DBF");
    const auto second = runCommand(shellQuoted(kStandin) + " " + shellQuoted(dir.path().string()));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ScratchFolder::read(dir.path() / "SOLUC.DBF"), before) << "the same tables give the same solution";
    EXPECT_EQ(second.out, first.out);
}

}  // namespace
