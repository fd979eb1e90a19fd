// Two conversions on one exchange folder: the second is refused at once and touches nothing, so
// a folder never mixes the tables of two runs, and an import never reads tables being written.
#include "support/Catalogue.h"

#include "exchange/ExchangeFolder.h"
#include "platform/RunError.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace catalogue;
namespace fs = std::filesystem;

std::string busyMessage(const fs::path& exchange) {
    return "Otra conversión está usando la carpeta de intercambio " + exchange.string() +
           ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.";
}

TEST(ConcurrentRuns, WhileARunHoldsTheFolderEveryOtherRunIsRefusedAndTouchesNothing) {
    ScratchFolder scratch;
    const fs::path exchange = exportSmallSchool(scratch);
    const fs::path document = scratch.write("centro.xml", schoolXml(changedSmallSchool()));
    const FolderImage before = imageOf(exchange);
    {
        // This test holds the folder as a run of the window or of another batch tool would.
        auto held = exchange::ExchangeFolder::take(exchange);
        EXPECT_THROW(exchange::ExchangeFolder::take(exchange), platform::RunError) << "within one process too";
        for (const std::string command : {"exportar", "importar"}) {
            SCOPED_TRACE(command);
            const ToolRun run = runTool({command, document.string(), "--intercambio", exchange.string()});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, busyMessage(exchange) + "\n");
            EXPECT_EQ(run.out, "");
        }
        FolderImage now = imageOf(exchange);
        now.erase(std::string(exchange::kRunLockFile));
        EXPECT_TRUE(now == before) << "a refused run changed the folder";
        EXPECT_FALSE(fs::exists(scratch.path() / "ZuzezivedOvivizucentro.xml"));
    }
    EXPECT_TRUE(imageOf(exchange) == before) << "the lock file goes with the lock";
    const ToolRun after = runTool({"exportar", document.string(), "--intercambio", exchange.string()});
    EXPECT_EQ(after.status, 0) << after.err;
}

// Started together, as a double click or a script beside the window would: one waits for nobody,
// the other is refused or runs after it, and the folder ends with the whole set of one of those
// that finished.
TEST(ConcurrentRuns, TwoExportsStartedTogetherLeaveTheWholeSetOfOneThatFinished) {
    ScratchFolder scratch;
    const fs::path references = scratch.path() / "REFERENCIAS";
    fs::create_directory(references);
    const std::vector<fs::path> documents = {scratch.write("a.xml", schoolXml(smallSchool())),
                                             scratch.write("b.xml", schoolXml(changedSmallSchool()))};
    std::vector<FolderImage> sets;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const fs::path dir = references / std::to_string(i);
        fs::create_directory(dir);
        ASSERT_EQ(runTool({"exportar", documents[i].string(), "--intercambio", dir.string()}).status, 0);
        sets.push_back(imageOf(dir));
    }
    const fs::path exchange = scratch.path() / "KTEMP";
    fs::create_directory(exchange);
    int refusals = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<ToolRun> runs(2);
        std::vector<pid_t> children;
        for (std::size_t i = 0; i < 2; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                const ToolRun run = runTool({"exportar", documents[i].string(), "--intercambio", exchange.string()});
                const std::string out = std::to_string(run.status) + "\n" + run.err;
                scratch.write("run" + std::to_string(i), out);
                ::_exit(0);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) ::waitpid(child, nullptr, 0);
        std::vector<std::size_t> finished;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string said = ScratchFolder::read(scratch.path() / ("run" + std::to_string(i)));
            if (said.rfind("0\n", 0) == 0) {
                finished.push_back(i);
            } else {
                EXPECT_EQ(said, "1\n" + busyMessage(exchange) + "\n");
                ++refusals;
            }
        }
        ASSERT_FALSE(finished.empty());
        const FolderImage now = imageOf(exchange);
        const bool oneOfThem = std::any_of(finished.begin(), finished.end(),
                                           [&](std::size_t i) { return now == sets[i]; });
        EXPECT_TRUE(oneOfThem) << "the folder is not the set of a run that finished";
    }
    // Not a requirement, only a sign that the rounds did overlap: otherwise nothing was shown.
    RecordProperty("refusals", refusals);
}

}  // namespace
