// Two runs on one exchange folder, the first held by the test at one stage of its run (reading
// its document, writing its first table, putting its tables in place): the second, an export or
// an import, is refused at once and says so; the first then finishes. In-process, on threads;
// the first run waits at a gate the test opens, so nothing depends on timing.
#include "app/cli/BatchTool.h"
#include "app/cli/support/BatchToolRun.h"
#include "platform/DiskFaults.h"
#include "platform/System.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Where a run stops until the test opens it.
class Gate {
public:
    // In the run: says it is here, and waits.
    void stopHere() {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    void waitUntilReached() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_reached; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

// Counts the run's changes to the disk, and stops the run at the gate before change `stopAt`.
class CountingDisk : public platform::DiskFaults {
public:
    explicit CountingDisk(int stopAt = 0, Gate* gate = nullptr) : m_stopAt(stopAt), m_gate(gate) {}
    platform::Error beforeChange() override {
        if (++m_changes == m_stopAt) m_gate->stopHere();
        return 0;
    }
    int changes() const { return m_changes; }

private:
    int m_stopAt;
    Gate* m_gate;
    int m_changes = 0;
};

const std::string kDocument = EXAMPLES_DIR "/instituto.xml";

std::vector<std::string> exportWords(const fs::path& exchange) {
    return {"exportar", kDocument, "--marco", "ORD", "--intercambio", platform::pathText(exchange)};
}

// A folder holding the tables of an export with the other frame, as a school's folder would.
fs::path folderWithAnEarlierExport(const ScratchFolder& scratch) {
    const fs::path exchange = scratch.path() / "KTEMP";
    fs::create_directory(exchange);
    const auto earlier = clitest::runTool({"exportar", kDocument, "--marco", "INT", "--intercambio",
                                           platform::pathText(exchange)});
    EXPECT_EQ(earlier.status, 0) << earlier.err;
    return exchange;
}

// The changes an export makes over such a folder, when nothing holds it back.
int changesOfAnExport() {
    ScratchFolder scratch;
    const fs::path exchange = folderWithAnEarlierExport(scratch);
    CountingDisk counting;
    std::ostringstream out, err;
    EXPECT_EQ(app::cli::runBatchTool(exportWords(exchange), out, err, {&counting, {}}), 0) << err.str();
    return counting.changes();
}

TEST(RunLock, ASecondRunIsRefusedAtOnceWhateverStageTheFirstIsIn) {
    const int changes = changesOfAnExport();
    ASSERT_GT(changes, 20);
    struct Stage {
        const char* what;
        bool atTheDocument;
        int change;  // the change the first run is held before
    };
    const Stage stages[] = {
        {"reading its document", true, 0},
        {"writing its first table", false, 1},
        {"putting its tables in place", false, changes - 1},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.what);
        ScratchFolder scratch;
        const fs::path exchange = folderWithAnEarlierExport(scratch);
        const fs::path document = scratch.write("centro.xml", ScratchFolder::read(kDocument));
        Gate gate;
        CountingDisk disk(stage.change, &gate);
        run::RunHooks hooks{&disk, {}};
        if (stage.atTheDocument) hooks.readingDocument = [&] { gate.stopHere(); };
        int firstStatus = -1;
        std::ostringstream firstOut, firstErr;
        std::thread first([&] { firstStatus = app::cli::runBatchTool(exportWords(exchange), firstOut, firstErr, hooks); });
        gate.waitUntilReached();
        const std::vector<std::string> seconds[] = {
            {"exportar", platform::pathText(document), "--marco", "ORD", "--intercambio", platform::pathText(exchange)},
            {"importar", platform::pathText(document), "--intercambio", platform::pathText(exchange)},
        };
        for (const auto& words : seconds) {
            SCOPED_TRACE(words[0]);
            const auto second = clitest::runTool(words);
            EXPECT_EQ(second.status, 1);
            EXPECT_EQ(second.out, "");
            EXPECT_EQ(second.err, "Otra conversión está usando la carpeta de intercambio " +
                                      platform::pathText(exchange) +
                                      ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.\n");
        }
        EXPECT_FALSE(fs::exists(scratch.path() / "ZuzezivedOvivizucentro.xml"));
        gate.open();
        first.join();
        EXPECT_EQ(firstStatus, 0) << firstErr.str();
        EXPECT_EQ(firstOut.str().rfind("Proceso finalizado\n", 0), 0u) << firstOut.str();
    }
}

}  // namespace
