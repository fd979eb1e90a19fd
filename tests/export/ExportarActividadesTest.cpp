// The activity step: activities appended behind the subjects with their own codes.
#include "support/ExportFixture.h"

#include "dbf/Table.h"

#include <gtest/gtest.h>

namespace {

using exporttest::ExportFixture;
using exporttest::oneFrame;

// Only the subject's row has ESTAREA false. Each activity row gets ESTAREA true, so the one-dato
// record "3" must leave no row for the count of five to hold.
TEST(ExportarActividades, AppendsTheActivitiesWithTheirOwnCodes) {
    ExportFixture fixture;
    // ACTIVIDADES records carry a number, a code and an optional name. "LC" repeats the subject's
    // code on purpose, to show a duplicate is not merged.
    fixture.run({{"MATERIAS", {{"3001", "M1", "Lengua Castellana"}}},
                 {"ACTIVIDADES",
                  {{"0", "GUA", "Guardia de recreo"},
                   {"1", "LC", "Lectura compartida"},          // a subject's code, kept all the same
                   {"2", "REUNIONDEPTO1", "Reunión de departamento"},
                   {"3"},                                     // one dato: not used
                   {"4", "TUT"}}},                            // no name: empty
                 oneFrame()});
    // Activity rows follow the subject in record order. COD is cut to ten characters and CODTAREA
    // to twelve: "REUNIONDEPTO1" gives "REUNIONDEP" and "REUNIONDEPTO". CODLARGO differs by
    // source: the subject's is the first ten characters, "Lengua Cas", while an activity's is its
    // first word, "Guardia".
    EXPECT_EQ(fixture.rows("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "CODTAREA"}),
              (std::vector<std::string>{"LC|Lengua Cas|Lengua Castellana|",
                                        "GUA|Guardia|Guardia de recreo|GUA",
                                        "LC|Lectura|Lectura compartida|LC",
                                        "REUNIONDEP|Reunión|Reunión de departamento|REUNIONDEPTO",
                                        "TUT|||TUT"}));
    // Reads the written table record by record in file order, so estarea lines up with the rows
    // above.
    auto table = dbf::Table::open(fixture.exchangeDir(), "ASIGNOMT");
    std::vector<bool> estarea;
    for (table.first(); !table.atEnd(); table.next()) estarea.push_back(table.logical("ESTAREA"));
    EXPECT_EQ(estarea, (std::vector<bool>{false, true, true, true, true}));
}

}  // namespace
