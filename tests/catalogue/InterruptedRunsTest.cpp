// Runs that end before their time: killed at once (a power cut, kill -9) or asked to stop (Ctrl-C,
// a logout) just before each change they make to the disk, through the fault points of
// converter-faults (tests/faults/).
// Whatever the moment, the exchange folder holds one whole set of tables, the earlier one or the
// new one, and an earlier import result is there whole; the next run clears whatever the
// interrupted one left.
#include "exchange/HistoryStore.h"
#include "support/Catalogue.h"

#include <gtest/gtest.h>

#include <regex>

#include <csignal>
#include <cstdio>

namespace {

using namespace catalogue;
namespace fs = std::filesystem;

// The files of the set (no temporary ones), and separately whether anything temporary is left.
FolderImage visibleImage(const fs::path& folder) {
    FolderImage image;
    for (const auto& [name, bytes] : imageOf(folder))
        if (!isTemporaryEntry(name)) image[name] = bytes;
    return image;
}

// The newest set the exchange folder's history keeps; empty when it keeps none.
FolderImage newestKeptSet(const fs::path& exchange) {
    const auto entries = exchange::HistoryStore(exchange / ".dzd-historial").entries();
    if (entries.empty() || entries.front().files.empty()) return {};
    return imageOf(entries.front().file(entries.front().files.front()).parent_path());
}

// The history folder holds whole entries only (numbered folders), nothing a run was writing.
void expectOnlyWholeEntries(const fs::path& exchange) {
    std::error_code error;
    for (fs::directory_iterator it(exchange / ".dzd-historial", error), end; !error && it != end; it.increment(error))
        EXPECT_TRUE(std::regex_match(it->path().filename().string(), std::regex("[0-9]{8}"))) << it->path();
}

// Both complete sets, made by runs that were not interrupted.
struct Sets {
    Sets() {
        earlier = exportSmallSchool(folder);
        document = folder.write("cambiado.xml", schoolXml(changedSmallSchool()));
        newer = folder.path() / "NUEVO";
        fs::create_directory(newer);
        const auto run = runTool({"exportar", document.string(), "--intercambio", newer.string()});
        if (run.status != 0) throw std::runtime_error("the export of the changed school failed: " + run.err);
    }
    ScratchFolder folder;
    fs::path document;  // the changed school
    fs::path earlier;   // the small school's tables
    fs::path newer;     // the changed school's tables
};

const Sets& sets() {
    static const Sets made;
    return made;
}

// Both sets are whole for other readers too: python3-dbfread and GDAL read every table with the
// number of rows its header counts.
void expectReadableByOthers(const fs::path& dir) {
    for (const auto& [name, bytes] : imageOf(dir)) {
        if (!name.ends_with(".DBF")) continue;
        SCOPED_TRACE(name);
        const std::uint32_t rows = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 |
                                   static_cast<unsigned char>(bytes[6]) << 16 |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[7])) << 24;
        const std::string file = (dir / name).string();
        const auto count = [](const std::string& command, const std::string& prefix) {
            std::string out;
            if (FILE* pipe = ::popen(command.c_str(), "r")) {
                char line[4096];
                while (std::fgets(line, sizeof line, pipe) != nullptr) out += line;
                if (::pclose(pipe) != 0) return -1;
            }
            int n = 0;
            for (std::size_t at = 0; (at = out.find(prefix, at)) != std::string::npos; at += prefix.size()) ++n;
            return n;
        };
        EXPECT_EQ(count(std::string(PYTHON3) + " '" TOOLS_DIR "/dump_with_dbfread.py' '" + file + "'", "\nrecord "),
                  static_cast<int>(rows));
        EXPECT_EQ(count("ogrinfo -ro -al -q '" + file + "'", "OGRFeature("), static_cast<int>(rows));
    }
}

// The run of `words` that ends itself just before its Nth change: "KILL" or "TERM".
ToolRun interruptedAt(const std::string& how, int change, const std::vector<std::string>& words) {
    return runFaultTool(words, "export CONVERTER_TEST_" + how + "_AT=" + std::to_string(change));
}

TEST(InterruptedRuns, AnExportEndedAtAnyChangeLeavesOneWholeSetAndTheNextRunClearsUp) {
    const Sets& s = sets();
    const FolderImage earlier = imageOf(s.earlier);
    const FolderImage newer = imageOf(s.newer);
    expectReadableByOthers(s.earlier);
    expectReadableByOthers(s.newer);
    for (const std::string table : {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "CURSOST.DBF", "GRUPOST.DBF",
                                    "ASIGT.DBF", "DIASHORAST.DBF", "PERIODOS.DBF"})
        ASSERT_NE(newer.at(table), earlier.at(table)) << table;

    for (const std::string how : {"KILL", "TERM"}) {
        int interrupted = 0, mixedUntilTheNextRun = 0, newSetStood = 0;
        for (int change = 1;; ++change) {
            SCOPED_TRACE(how + " before change " + std::to_string(change));
            ScratchFolder scratch;
            const fs::path exchange = scratch.path() / "KTEMP";
            copyFolder(s.earlier, exchange);
            const ToolRun run = interruptedAt(how, change, {"exportar", s.document.string(), "--intercambio",
                                                            exchange.string()});
            if (run.signal == 0) {
                ASSERT_EQ(run.status, 0) << run.err;
                EXPECT_TRUE(imageOf(exchange) == newer);
                break;
            }
            ++interrupted;
            EXPECT_EQ(run.signal, how == "KILL" ? SIGKILL : SIGTERM);
            const FolderImage left = visibleImage(exchange);
            if (how == "TERM") {
                // Asked to stop, the run takes its temporary files with it; between its first and
                // last rename it finishes them first.
                // The history's folder stays, with whole copies only.
                auto hidden = hiddenEntries(exchange);
                std::erase(hidden, ".dzd-historial");
                EXPECT_EQ(hidden, std::vector<std::string>{});
                EXPECT_TRUE(left == earlier || left == newer);
            } else if (left != earlier && left != newer) {
                ++mixedUntilTheNextRun;
            }
            // The next run of the program (an import: it finds no SOLUC and stops) puts back the
            // earlier set when a kill cut the renames short, and removes what the killed run left.
            const ToolRun next = runTool({"importar", s.document.string(),
                                          "--intercambio", exchange.string()});
            EXPECT_EQ(next.status, 1);
            const FolderImage after = imageOf(exchange);
            EXPECT_TRUE(after == earlier || after == newer) << "a mixed or littered folder after the next run";
            expectOnlyWholeEntries(exchange);
            if (after == newer) {
                ++newSetStood;
                EXPECT_TRUE(newestKeptSet(exchange) == earlier) << "the set the new one replaced is kept";
            }
        }
        EXPECT_GT(interrupted, 20) << "the run makes many changes; each is a place to end it";
        EXPECT_GT(newSetStood, 0) << "some ends come after the new set was in place";
        if (how == "KILL") {
            EXPECT_GT(mixedUntilTheNextRun, 0) << "some kills fall among the renames";
        }
    }
}

TEST(InterruptedRuns, AnImportEndedAtAnyChangeKeepsTheEarlierResultOrLeavesTheNewOneWhole) {
    ScratchFolder scratch;
    const fs::path exchange = exportSmallSchool(scratch);
    // A solution for the small school's tables, from the stand-in for Horavia.
    const std::string standin = BIN_DIR "/horavia-standin";
    ASSERT_EQ(std::system(("'" + standin + "' '" + exchange.string() + "' >/dev/null").c_str()), 0);
    const fs::path document = scratch.write("horario.xml", schoolXml(smallSchool()));
    const fs::path result = scratch.path() / "ZuzezivedOvivizuhorario.xml";
    const std::vector<std::string> importar = {"importar", document.string(), "--intercambio", exchange.string()};
    const std::string earlier = "resultado anterior\n";
    const FolderImage tables = imageOf(exchange);

    for (const std::string how : {"KILL", "TERM"}) {
        int interrupted = 0;
        for (int change = 1;; ++change) {
            SCOPED_TRACE(how + " before change " + std::to_string(change));
            scratch.write("ZuzezivedOvivizuhorario.xml", earlier);
            const ToolRun run = interruptedAt(how, change, importar);
            if (run.signal == 0) {
                ASSERT_EQ(run.status, 0) << run.err;
                break;
            }
            ++interrupted;
            const std::string left = ScratchFolder::read(result);
            EXPECT_TRUE(left == earlier || left.rfind("<?xml", 0) == 0);
            if (how == "TERM") {
                EXPECT_EQ(hiddenEntries(scratch.path()), std::vector<std::string>{});
                EXPECT_EQ(hiddenEntries(exchange), std::vector<std::string>{});
            }
            const ToolRun next = runTool(importar);
            EXPECT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(hiddenEntries(scratch.path()), std::vector<std::string>{});
            EXPECT_TRUE(imageOf(exchange) == tables) << "the import changed the exchange folder";
        }
        EXPECT_GT(interrupted, 0);
    }
}

}  // namespace
