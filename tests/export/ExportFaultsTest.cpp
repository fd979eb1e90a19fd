// A disk that fills up in the middle of an export, at many points along the run: the run stops
// naming the step and the table, and the exchange folder holds the earlier export byte for byte,
// with nothing of the failed run beside it. When nothing fails, every new table reads whole in an
// independent reader (dbfread).
#include "support/ExportFixture.h"

#include "exchange/HistoryStore.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "support/FailingDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sys/wait.h>

namespace {

using exporttest::Block;
using exporttest::ExportFixture;
namespace fs = std::filesystem;

std::vector<Block> school() {
    return {{"MATERIAS", {{"3001", "M1", "Matemáticas"}, {"3001", "M2", "Lengua Castellana"},
                          {"3001", "M3", "Educación Física"}}},
            {"ACTIVIDADES", {{"A", "GUARDIA", "Guardia"}}},
            {"EMPLEADOS", {{"1001", "01/09/2015", "Matemáticas", "García", "López", "Ana"},
                           {"1002", "01/09/2018", "Lengua", "Pérez", "Ruiz", "Luis"}}},
            {"DEPENDENCIAS", {{"A101", "Aula 1.01"}, {"LAB", "Laboratorio"}}},
            {"CURSOS_DEL_CENTRO", {{"3001", "1º ESO"}}},
            {"UNIDADES", {{"U1", "1º ESO A", "3001"}, {"U2", "1º ESO B", "3001"}}},
            {"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria", "15/09/2026", "31/05/2027"},
                                    {"INT", "Intensiva", "01/06/2027", "22/06/2027"}}},
            {"TRAMOS_HORARIOS", {{"O1", "1ª", "495", "550", "ORD"}, {"O2", "2ª", "550", "605", "ORD"},
                                 {"I1", "1ª", "480", "530", "INT"}}}};
}

// One table as dbfread reads it: its header lines (version, fields) and its rows.
struct Dumped {
    std::vector<std::string> header;
    std::vector<std::string> rows;
};

// Every table of the folder, read by dbfread; a table it cannot read fails the test.
std::map<std::string, Dumped> readWithDbfread(const fs::path& folder) {
    const std::string command = std::string(PYTHON3) + " " TOOLS_DIR "/dump_tables.py '" + folder.string() + "' 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pipe ? ::pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "dbfread cannot read a table:\n" << out;
    std::map<std::string, Dumped> tables;
    Dumped* current = nullptr;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (line.rfind("== ", 0) == 0) {
            current = &tables[line.substr(3, line.find(".DBF") - 3)];
        } else if (current != nullptr) {
            const bool header = line.rfind("version ", 0) == 0 || line.rfind("campo ", 0) == 0;
            (header ? current->header : current->rows).push_back(line);
        }
    }
    return tables;
}

// The school of an earlier export: other subjects, one frame.
std::vector<Block> earlierSchool() {
    auto blocks = school();
    blocks[0] = {"MATERIAS", {{"3001", "M9", "Música"}}};
    blocks[6] = {"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria", "15/09/2025", "31/05/2026"}}};
    return blocks;
}

// Every entry of a folder, hidden ones included, with its bytes.
std::map<std::string, std::string> imageOf(const fs::path& folder) {
    std::map<std::string, std::string> image;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        image[entry.path().filename().string()] =
            entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(carpeta)";
    }
    return image;
}

const std::vector<std::string> kSteps = {"ExportarMaterias", "ExportarActividades",
                                         "ExportarProfesores", "ExportarAulas",
                                         "ExportarCursosGrupos", "ExportarAsignaciones",
                                         "ExportarTramos"};

bool isStep(const std::string& name) {
    return std::find(kSteps.begin(), kSteps.end(), name) != kSteps.end();
}

run::RunOutcome runSchool(ExportFixture& fixture) {
    fixture.frontEnd.answers.push_back({"ORD", "INT"});
    return fixture.run(school());
}

TEST(ExportFaults, AFullDiskAnywhereInTheRunLeavesTheEarlierTablesExactly) {
    ExportFixture complete;
    ASSERT_EQ(runSchool(complete), run::RunOutcome::Finished);
    const auto finished = readWithDbfread(complete.exchangeDir());
    ASSERT_EQ(finished.size(), 9u);

    const std::regex failure(R"(^(Exportar[A-Za-z]+): .*/KTEMP/([A-Z0-9]+)\.DBF.*: no queda espacio )"
                             R"(en el disco\. No se ha modificado ninguna tabla\.$)");
    // Every table takes more than 211 bytes to create, so stepping the budget by 211 stops the
    // run at least once inside the writing of each of the nine.
    std::set<std::string> stoppedIn;
    for (std::uint64_t budget = 0;; budget += 211) {
        SCOPED_TRACE("writes fail after " + std::to_string(budget) + " bytes");
        ExportFixture fixture;
        ASSERT_EQ(fixture.run(earlierSchool()), run::RunOutcome::Finished);
        const auto& dir = fixture.exchangeDir();
        const auto before = imageOf(dir);
        std::string message;
        testsupport::FailingDisk disk;
        disk.fillAfter(budget);
        fixture.hooks.disk = &disk;
        try {
            EXPECT_EQ(runSchool(fixture), run::RunOutcome::Finished);
        } catch (const platform::RunError& e) {
            message = e.what();
        }
        if (message.empty()) {
            const auto found = readWithDbfread(dir);
            for (const auto& [table, dumped] : finished) EXPECT_EQ(found.at(table).rows, dumped.rows) << table;
            // The nine tables and the index file, and the history that keeps the earlier ones.
            auto after = imageOf(dir);
            EXPECT_EQ(after.erase(".dzd-historial"), 1u);
            EXPECT_EQ(after.size(), before.size());
            const auto kept = exchange::HistoryStore(dir / ".dzd-historial").entries();
            ASSERT_EQ(kept.size(), 1u);
            std::map<std::string, std::string> keptImage;
            for (const auto& name : kept[0].files) {
                std::ifstream in(kept[0].file(name), std::ios::binary);
                keptImage[name] = std::string(std::istreambuf_iterator<char>(in), {});
            }
            EXPECT_EQ(keptImage, before) << "the set the export replaced is kept as it was";
            break;
        }
        std::smatch named;
        ASSERT_TRUE(std::regex_match(message, named, failure)) << message;
        ASSERT_TRUE(isStep(named[1])) << message;
        stoppedIn.insert(named[2]);
        EXPECT_EQ(imageOf(dir), before);
    }
    std::set<std::string> all;
    for (const auto table : exchange::exchangeTablesInCreationOrder()) all.insert(std::string(table));
    EXPECT_EQ(stoppedIn, all);
}

}  // namespace
