// The subject assignments: one ASIGT row per subject and group of its course.
#include "support/ExportFixture.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "support/FailingDisk.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using exporttest::ExportFixture;
using exporttest::oneFrame;

TEST(ExportarAsignaciones, WritesARowForEveryGroupOfTheSubjectsCourse) {
    const std::string longName = "P" + std::string(79, 'a');
    ExportFixture fixture;
    fixture.run({{"MATERIAS",
                  {
                      {"3001", "M1", "Lengua Castellana"},
                      {"3001", "M2", "  LENGUA castellana  "},  // no ASIGNOMT row; matches LC
                      {"3002", "M3", longName + " Uno"},         // PU
                      {"3002", "M4", longName + " Dos"},         // PD, but the first 80 match PU
                      {"3009", "M5", "Dibujo"},                  // a course without groups
                      {"3001", "M6"},                            // no name: no rows
                      {"3001"},                                  // one dato: not used
                  }},
                 {"ACTIVIDADES", {{"0", "GUA"}}},                // an activity without a name
                 {"CURSOS_DEL_CENTRO", {{"3001", "1º ESO"}, {"3002", "2º ESO"}}},
                 {"UNIDADES",
                  {{"G1", "1A", "3001"}, {"G4", "2A", "3002"}, {"G2", "1B", "3001"},
                   {"G3", "1C", "3001"}}},
                 oneFrame()});
    EXPECT_EQ(fixture.rows("ASIGNOMT", {"COD"}),
              (std::vector<std::string>{"LC", "PU", "PD", "Dibujo", "GUA"}));
    EXPECT_EQ(fixture.rows("ASIGT", {"CASIG", "CPROF", "CGRUP", "CAULA", "TURNO", "NIVEL", "CURSO",
                                     "GRUPO", "HORAS", "SESIONES", "NCONEX", "CLAVE",
                                     "CLAVECURSO", "CTAREA"}),
              (std::vector<std::string>{
                  "LC||1A|||ESO|1|A|4|1111||M1|3001|1",
                  "LC||1B|||ESO|1|B|4|1111||M1|3001|1",
                  "LC||1C|||ESO|1|C|4|1111||M1|3001|1",
                  "LC||1A|||ESO|1|A|4|1111||M2|3001|1",
                  "LC||1B|||ESO|1|B|4|1111||M2|3001|1",
                  "LC||1C|||ESO|1|C|4|1111||M2|3001|1",
                  "PU||2A|||Niv|2|A|4|1111||M3|3002|1",
                  "PU||2A|||Niv|2|A|4|1111||M4|3002|1",
              }));
}

TEST(ExportarAsignaciones, ASubjectWithoutGroupsOrSubjectsLeavesAnEmptyTable) {
    ExportFixture fixture;
    fixture.run({{"MATERIAS", {{"3001", "M1", "Dibujo"}}}, oneFrame()});
    EXPECT_EQ(fixture.rows("ASIGNOMT", {"COD"}), std::vector<std::string>{"Dibujo"});
    EXPECT_TRUE(fixture.rows("ASIGT", {"CASIG"}).empty());
}

// Two subjects of a course with four groups make eight rows; with room for seven, ASIGT is
// refused by its count before any row is written, and the exchange folder stays as it was.
TEST(ExportarAsignaciones, AnAsigtThatWouldPassTheSizeLimitIsRefusedBeforeItsFirstRow) {
    exporttest::TempDir scratch;
    exchange::createExchangeTable(scratch.path(), exchange::tables::ASIGT);
    const auto headerBytes = std::filesystem::file_size(scratch.path() / "ASIGT.DBF") - 1;
    std::uint64_t recordBytes = 1;
    {
        const auto table = dbf::Table::open(scratch.path(), "ASIGT");  // fields() lives as long as it
        for (const auto& field : table.fields()) recordBytes += static_cast<std::uint64_t>(field.width);
    }
    testsupport::FailingDisk small;
    small.limitFiles(headerBytes + 7 * recordBytes + 1);

    ExportFixture fixture;
    fixture.hooks.disk = &small;
    std::string message = "(no error)";
    try {
        fixture.run({{"MATERIAS", {{"3001", "M1", "Lengua"}, {"3001", "M2", "Dibujo"}}},
                     {"CURSOS_DEL_CENTRO", {{"3001", "1º ESO"}}},
                     {"UNIDADES", {{"G1", "1A", "3001"}, {"G2", "1B", "3001"}, {"G3", "1C", "3001"}, {"G4", "1D", "3001"}}},
                     oneFrame()});
    } catch (const platform::RunError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "ExportarAsignaciones: La tabla " + (fixture.exchangeDir() / "ASIGT.DBF").string() +
                           " tendría 8 filas (" + std::to_string(headerBytes + 8 * recordBytes + 1) +
                           " bytes): pasaría de 2 GiB, el tamaño máximo de una tabla que leen los programas "
                           "dBase. No se ha modificado ninguna tabla.");
    EXPECT_TRUE(std::filesystem::is_empty(fixture.exchangeDir()));
}

}  // namespace
