// Writes the generated district through the table engine, row by row.
#include "DistrictCase.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"

#include <fstream>
#include <string>

namespace bench {
namespace {

namespace fields = exchange::fields;
namespace tables = exchange::tables;
using dbf::Table;

// Assignment i in ASIGT and SOLUC uses subject i % 40 in group i / 40, so each group carries all
// 40 subjects; ASIGNOMT lists these 40 subjects and then kActivities activities.
constexpr int kSubjectsPerGroup = 40;
constexpr int kActivities = 10;
constexpr int kDays = 7;
constexpr int kSlotsPerDay = 8;
// Each assignment gets this many consecutive SOLUC rows, and its ASIGT HORAS is set to the same
// number.
constexpr int kSessionsPerAssignment = 4;

std::string num(std::int64_t n) { return std::to_string(n); }

// Creates the named table empty from the exchange catalogue, opens it exclusively and appends rows
// numbered from 0; fill only sets fields, because append and post bracket every call to it.
template <typename Fill>
void writeTable(const std::filesystem::path& dir, std::string_view name, std::int64_t rows, Fill fill) {
    exchange::createExchangeTable(dir, name);
    auto table = Table::open(dir, name, dbf::OpenMode::Exclusive);
    for (std::int64_t i = 0; i < rows; ++i) {
        table.append();
        fill(table, i);
        table.post();
    }
    table.close();
}

// Minutes since midnight as zero-padded HH:MM, e.g. 545 gives 545 / 60 = 9 and 545 % 60 = 5, so
// "09:05".
std::string clock(int minutes) {
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(minutes / 60) + ":" + two(minutes % 60);
}

// 7 × 8 = 56 rows: row i is day i / 8 + 1 and slot i % 8 + 1, e.g. row 10 is day 2, slot 3, DIHO
// "23", from 8*60 + 2*60 = 600 to 655, so "10:00" to "10:55".
void writeSlots(const std::filesystem::path& dir) {
    writeTable(dir, tables::DIASHORAST, kDays * kSlotsPerDay, [](Table& t, std::int64_t i) {
        const int day = static_cast<int>(i / kSlotsPerDay) + 1;
        const int slot = static_cast<int>(i % kSlotsPerDay) + 1;
        const int start = 8 * 60 + (slot - 1) * 60;
        t.setText(fields::DIHO, num(day) + num(slot));
        t.setText(fields::CODDIHO, "T" + num(slot));
        t.setText(fields::DIA, num(day));
        t.setText(fields::HORA, num(slot));
        t.setText(fields::HORADESDE, clock(start));
        t.setText(fields::HORAHASTA, clock(start + 55));
        t.setText(fields::MINUTOS, "55");
        t.setText(fields::MARCO, "0");
        t.setText(fields::MARCOXML, "J1");
    });
}

void writeSolution(const std::filesystem::path& dir, const CaseSize& size) {
    using dbf::FieldType;
    // SOLUC is created from this explicit field list at dBase IV level, not from the catalogue
    // like the other tables.
    Table::create(dir, {"SOLUC.DBF",
                        {{"PROF", FieldType::Character, 10}, {"DIA", FieldType::Integer, 0},
                         {"HORA", FieldType::Integer, 0}, {"MARCO", FieldType::Character, 1},
                         {"ASIG", FieldType::Character, 10}, {"CODGRUPO", FieldType::Character, 10},
                         {"TAREA", FieldType::Character, 12}, {"AULA", FieldType::Character, 10}},
                        {},
                        dbf::TableLevel::DBase4});
    auto soluc = Table::open(dir, tables::SOLUC, dbf::OpenMode::Exclusive);
    for (std::int64_t row = 0; row < size.solutionRows; ++row) {
        // Rows 0–3 belong to assignment 0, rows 4–7 to assignment 1, and so on; the modulus wraps
        // back to assignment 0 when there are more than four rows per assignment.
        const std::int64_t assignment = row / kSessionsPerAssignment % size.assignments;
        const std::int64_t session = row % kSessionsPerAssignment;
        // One row in fifty (rows 49, 99, ...) is written with DIA 0 instead of a day.
        const bool unplaced = row % 50 == 49;
        soluc.append();
        soluc.setText(fields::PROF, "P" + num(assignment % size.teachers));
        // DIA falls in 1..5 and HORA in 1..8, so days 6 and 7 of DIASHORAST never receive
        // sessions; the session offset spreads an assignment's four rows over different days and
        // hours.
        soluc.setInteger(fields::DIA, unplaced ? 0 : static_cast<std::int32_t>(1 + (assignment + session) % 5));
        soluc.setInteger(fields::HORA, static_cast<std::int32_t>(1 + (assignment / 5 + session) % kSlotsPerDay));
        soluc.setText(fields::MARCO, "0");
        // One assignment in thirteen points at an activity code A0..A9 from ASIGNOMT; the rest
        // point at subject codes S0..S39.
        const bool activity = assignment % 13 == 0;
        soluc.setText(fields::ASIG, activity ? "A" + num(assignment % kActivities)
                                             : "S" + num(assignment % kSubjectsPerGroup));
        // Same group numbering as ASIGT's CGRUP and GRUPOST's ABREV.
        soluc.setText(fields::CODGRUPO, "G" + num(assignment / kSubjectsPerGroup));
        // Only one row in ten, those with row % 10 == 3, carries a task code, one of TX0..TX6.
        soluc.setText(fields::TAREA, row % 10 == 3 ? "TX" + num(row % 7) : "");
        // Every seventh row has no room; the + 1 keeps the modulus at least 1 when there are fewer
        // than five teachers, so every room is then "R0".
        soluc.setText(fields::AULA, row % 7 == 0 ? "" : "R" + num(row % (size.teachers / 5 + 1)));
        soluc.post();
    }
    soluc.close();
}

}  // namespace

CaseSize districtSize(int factor) {
    // Every count scales linearly with factor; the braces fill CaseSize in its declared member
    // order.
    return {5000LL * factor, 1250LL * factor, 50000LL * factor, 200000LL * factor};
}

void writeDistrictCase(const std::filesystem::path& dir, const CaseSize& size) {
    // Rows 0–39 are subjects S0..S39; rows 40–49 are activities A0..A9 with task codes TA40..TA49
    // and ESTAREA set.
    writeTable(dir, tables::ASIGNOMT, kSubjectsPerGroup + kActivities, [](Table& t, std::int64_t i) {
        const bool activity = i >= kSubjectsPerGroup;
        t.setText(fields::COD, activity ? "A" + num(i - kSubjectsPerGroup) : "S" + num(i));
        t.setText(fields::NOMBRE, "Materia " + num(i));
        if (activity) t.setText(fields::CODTAREA, "TA" + num(i));
        t.setLogical(fields::ESTAREA, activity);
    });
    writeTable(dir, tables::PROFT, size.teachers, [](Table& t, std::int64_t i) {
        t.setText(fields::ABREV, "P" + num(i));
        t.setText(fields::NOMBRE, "Profesor " + num(i));
        t.setText(fields::X_EMPLEADO, num(100000 + i));
        t.setText(fields::F_TOMAPOS, "01/09/2020");
    });
    // One room per five teachers and one course per four groups; group i belongs to course C(i /
    // 4).
    writeTable(dir, tables::AULAT, size.teachers / 5, [](Table& t, std::int64_t i) {
        t.setText(fields::ABREV, "R" + num(i));
    });
    writeTable(dir, tables::CURSOST, size.groups / 4, [](Table& t, std::int64_t i) {
        t.setText(fields::CLAVE, "C" + num(i));
    });
    writeTable(dir, tables::GRUPOST, size.groups, [](Table& t, std::int64_t i) {
        t.setText(fields::ABREV, "G" + num(i));
        t.setText(fields::MARCO, "0");
        t.setText(fields::CLAVE, "U" + num(i));
        t.setText(fields::CLAVECURSO, "C" + num(i / 4));
    });
    // Row i is in group i / 40, whose course is C(i / 40 / 4), so CLAVECURSO agrees with the
    // group's course in GRUPOST.
    writeTable(dir, tables::ASIGT, size.assignments, [](Table& t, std::int64_t i) {
        t.setText(fields::CASIG, "S" + num(i % kSubjectsPerGroup));
        t.setText(fields::CGRUP, "G" + num(i / kSubjectsPerGroup));
        t.setFloat(fields::HORAS, kSessionsPerAssignment);
        t.setText(fields::CLAVE, "M" + num(i % kSubjectsPerGroup));
        t.setText(fields::CLAVECURSO, "C" + num(i / kSubjectsPerGroup / 4));
    });
    writeSlots(dir);
    // A single period for jornada J1, the frame every DIASHORAST row names in MARCOXML.
    writeTable(dir, tables::PERIODOS, 1, [](Table& t, std::int64_t) {
        t.setText(fields::CJORNADA, "J1");
        t.setText(fields::FECINI, "15/09/2024");
        t.setText(fields::FECFIN, "23/06/2025");
    });
    writeSolution(dir, size);
    // Minimal exchange document with only the ANNO block; the import runs in main.cpp take it as
    // their document.
    std::ofstream(dir / "centro.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"ANNO\"><dato>2024</dato></grupo_datos>"
           "</BLOQUE_DATOS></SERVICIO>\n";
}

}  // namespace bench
