// horavia-standin: plays Horavia's part for tests and the demo. It reads the tables that the
// export run wrote in the exchange directory and writes SOLUC.DBF, the solved timetable, there.
#include "Timetabler.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "text/Clipper.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fields = exchange::fields;
namespace tables = exchange::tables;
using dbf::Table;

// The seed used when no --semilla is given, so runs without one produce the same timetable.
constexpr std::uint64_t kDefaultSeed = 20240901;

// Visits every record from the first to the end, handing each to `add` while the table is
// positioned on it, then closes the table.
template <typename Add>
void readRows(const std::filesystem::path& dir, std::string_view name, Add add) {
    auto table = Table::open(dir, name);
    for (table.first(); !table.atEnd(); table.next()) add(table);
    table.close();
}

standin::Problem readProblem(const std::filesystem::path& dir) {
    standin::Problem problem;
    readRows(dir, tables::PROFT, [&](Table& t) { problem.teachers.push_back(t.text(fields::ABREV)); });
    readRows(dir, tables::AULAT, [&](Table& t) { problem.rooms.push_back(t.text(fields::ABREV)); });
    // try_emplace keeps the frame of the first row for an abbreviation; later rows with the same
    // ABREV are ignored.
    readRows(dir, tables::GRUPOST, [&](Table& t) {
        problem.groupFrames.try_emplace(t.text(fields::ABREV), t.text(fields::MARCO));
    });
    readRows(dir, tables::DIASHORAST, [&](Table& t) {
        problem.slots.push_back({t.integer(fields::DIA), t.integer(fields::HORA), t.text(fields::MARCO)});
    });
    // Hours are rounded to the nearest whole number, halves away from zero (2.5 gives 3); zero,
    // negative or NaN values give 0.
    readRows(dir, tables::ASIGT, [&](Table& t) {
        const double hours = t.number(fields::HORAS);
        problem.assignments.push_back(
            {t.text(fields::CASIG), t.text(fields::CGRUP), hours > 0 ? static_cast<int>(std::lround(hours)) : 0});
    });
    // Only rows marked as tasks with a code that is not all blanks are taken; the code is stored
    // untrimmed.
    readRows(dir, tables::ASIGNOMT, [&](Table& t) {
        const std::string code = t.text(fields::CODTAREA);
        if (t.logical(fields::ESTAREA) && !text::AllTrim(code).empty()) problem.activityCodes.push_back(code);
    });
    return problem;
}

// The solved timetable's layout: eight fields in dBase IV form, the two integer fields with no
// width.
dbf::TableDef solucLayout() {
    using dbf::FieldType;
    return {"SOLUC.DBF",
            {{"PROF", FieldType::Character, 10}, {"DIA", FieldType::Integer, 0},
             {"HORA", FieldType::Integer, 0}, {"MARCO", FieldType::Character, 1},
             {"ASIG", FieldType::Character, 10}, {"CODGRUPO", FieldType::Character, 10},
             {"TAREA", FieldType::Character, 12}, {"AULA", FieldType::Character, 10}},
            {},
            dbf::TableLevel::DBase4};
}

// The table is created first and then opened exclusively; each row is appended, filled field by
// field and posted before the next.
void writeSolution(const std::filesystem::path& dir, const std::vector<standin::SolutionRow>& rows) {
    Table::create(dir, solucLayout());
    auto soluc = Table::open(dir, tables::SOLUC, dbf::OpenMode::Exclusive);
    for (const auto& row : rows) {
        soluc.append();
        soluc.setText(fields::PROF, row.prof);
        soluc.setInteger(fields::DIA, row.dia);
        soluc.setInteger(fields::HORA, row.hora);
        soluc.setText(fields::MARCO, row.marco);
        soluc.setText(fields::ASIG, row.asig);
        soluc.setText(fields::CODGRUPO, row.codgrupo);
        soluc.setText(fields::TAREA, row.tarea);
        soluc.setText(fields::AULA, row.aula);
        soluc.post();
    }
    soluc.close();
}

// Exit code 2 marks a bad command line, apart from 1, which main returns when the run itself
// fails.
int usage() {
    platform::printText(true, "Uso: horavia-standin CARPETA_INTERCAMBIO [--semilla N]\n"
                                 "Resuelve las tablas exportadas de la carpeta como lo haría Horavia y escribe\n"
                                 "en ella SOLUC.DBF. La misma semilla da siempre el mismo horario.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = platform::commandLineArguments(argc, argv);
    std::filesystem::path dir;
    std::uint64_t seed = kDefaultSeed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --semilla takes the next argument as its value; when it is last, it falls to the else
        // branch and gives usage. A value std::stoull rejects also gives usage.
        if (args[i] == "--semilla" && i + 1 < args.size()) {
            try {
                seed = std::stoull(args[++i]);
            } catch (const std::exception&) {
                return usage();
            }
        } else if (dir.empty() && args[i].rfind("-", 0) != 0) {
            dir = platform::pathFromUtf8(args[i]);
        } else {
            return usage();
        }
    }
    // Without a folder there is nothing to solve.
    if (dir.empty()) return usage();
    try {
        const auto rows = standin::solve(readProblem(dir), seed);
        writeSolution(dir, rows);
        std::size_t unplaced = 0;
        // A row whose DIA is 0 counts as a session left unplaced, so placed plus unplaced equals
        // the rows written.
        for (const auto& row : rows) unplaced += row.dia == 0 ? 1 : 0;
        // Through the system's console layer, which writes the same bytes on every system.
        platform::printText(false, "SOLUC.DBF: " + std::to_string(rows.size() - unplaced) +
                                          " sesiones colocadas, " + std::to_string(unplaced) +
                                          " sin colocar.\n");
        return 0;
    } catch (const platform::RunError& e) {
        platform::printText(true, std::string(e.what()) + "\n");
        return 1;
    }
}
