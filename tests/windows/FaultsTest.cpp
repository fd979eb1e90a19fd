// A batch run that dies, is interrupted (the console's close event) or whose disk fails, at any
// change it makes to the exchange folder, leaves the earlier tables or the new ones, never a
// mixture; the next run cleans up after it. The same fault points as on Linux, in the batch
// tool's test twin converter-faults (CONVERTER_TEST_KILL_AT, CONVERTER_TEST_TERM_AT,
// CONVERTER_TEST_FAIL_AT; tests/faults/).
#include "platform/System.h"
#include "support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

const fs::path kCli = wintest::binFolder() / "converter-faults.exe";

// Every entry of the folder, hidden ones included, with its bytes; but the history of replaced
// sets, which an export keeps on purpose (its own tests are in HistoryTest.cpp).
std::map<std::string, std::string> imageOf(const fs::path& folder) {
    std::map<std::string, std::string> image;
    for (const auto& entry : fs::directory_iterator(folder))
        if (platform::fileNameOf(entry.path()) != ".dzd-historial")
            image[platform::fileNameOf(entry.path())] =
                entry.is_regular_file() ? ScratchFolder::read(entry.path()) : "(carpeta)";
    return image;
}

wintest::Finished exportFrame(const fs::path& exchange, const char* frame,
                              const std::map<std::wstring, std::wstring>& environment = {}) {
    return wintest::run(kCli, {"exportar", platform::pathText(fs::path(EXAMPLES_DIR) / "instituto.xml"), "--marco", frame,
                               "--intercambio", platform::pathText(exchange)},
                        environment);
}

// The earlier tables are those of frame INT, the new ones those of frame ORD.
struct Images {
    std::map<std::string, std::string> earlier, later;
    Images() {
        ScratchFolder a, b;
        EXPECT_EQ(exportFrame(a.path(), "INT").status, 0u);
        EXPECT_EQ(exportFrame(b.path(), "ORD").status, 0u);
        earlier = imageOf(a.path());
        later = imageOf(b.path());
    }
};

TEST(Faults, ARunThatDiesAnywhereLeavesOneWholeSetAndTheNextRunFinishes) {
    const Images images;
    ASSERT_NE(images.earlier, images.later);
    int died = 0;
    for (int change = 1;; change += 7) {
        SCOPED_TRACE("killed at change " + std::to_string(change));
        ScratchFolder folder;
        ASSERT_EQ(exportFrame(folder.path(), "INT").status, 0u);
        const auto killed = exportFrame(folder.path(), "ORD", {{L"CONVERTER_TEST_KILL_AT", std::to_wstring(change)}});
        if (killed.status == 0) break;
        ++died;
        EXPECT_EQ(killed.status, 9u);
        const auto again = exportFrame(folder.path(), "ORD");
        EXPECT_EQ(again.status, 0u) << again.err;
        EXPECT_EQ(imageOf(folder.path()), images.later);
    }
    EXPECT_GT(died, 5);
}

// Without the program's own hidden entries (staging folder, temporary files).
std::map<std::string, std::string> tablesOf(const fs::path& folder) {
    auto image = imageOf(folder);
    std::erase_if(image, [](const auto& entry) { return entry.first.rfind(".~dzd-", 0) == 0; });
    return image;
}

// The cleanup removes what the run registered; a file the run still has open goes as the
// process ends, and the folder that held it (empty by then) with the next run.
TEST(Faults, ARunInterruptedAnywhereLeavesOneWholeSetAndTheNextRunCleansUp) {
    const Images images;
    int interrupted = 0;
    for (int change = 1;; change += 11) {
        SCOPED_TRACE("interrupted at change " + std::to_string(change));
        ScratchFolder folder;
        ASSERT_EQ(exportFrame(folder.path(), "INT").status, 0u);
        const auto run = exportFrame(folder.path(), "ORD", {{L"CONVERTER_TEST_TERM_AT", std::to_wstring(change)}});
        if (run.status == 0) break;
        ++interrupted;
        EXPECT_EQ(run.status, 0xC000013Au);
        const auto tables = tablesOf(folder.path());
        EXPECT_TRUE(tables == images.earlier || tables == images.later);
        for (const auto& [name, bytes] : imageOf(folder.path())) {
            if (name.rfind(".~dzd-", 0) != 0) continue;
            EXPECT_EQ(bytes, "(carpeta)") << name << ": only folders stay";
        }
        const auto again = exportFrame(folder.path(), "ORD");
        EXPECT_EQ(again.status, 0u) << again.err;
        EXPECT_EQ(imageOf(folder.path()), images.later);
    }
    EXPECT_GT(interrupted, 5);
}

TEST(Faults, AFailedChangeAnywhereLeavesTheEarlierTablesExactly) {
    const Images images;
    int failed = 0;
    for (int change = 1;; change += 5) {
        SCOPED_TRACE("failing change " + std::to_string(change));
        ScratchFolder folder;
        ASSERT_EQ(exportFrame(folder.path(), "INT").status, 0u);
        const auto run = exportFrame(folder.path(), "ORD", {{L"CONVERTER_TEST_FAIL_AT", std::to_wstring(change)}});
        if (run.status == 0) {
            // A failure while it cleans up after itself may leave its hidden folder, which the
            // next run removes.
            const auto image = tablesOf(folder.path());
            EXPECT_EQ(image, images.later);
            if (image.size() == imageOf(folder.path()).size()) break;  // past the run's last change
            EXPECT_EQ(exportFrame(folder.path(), "ORD").status, 0u);
            EXPECT_EQ(imageOf(folder.path()), images.later);
            continue;
        }
        ++failed;
        EXPECT_EQ(run.status, 1u);
        EXPECT_NE(run.err.find("error de entrada/salida"), std::string::npos) << run.err;
        EXPECT_EQ(imageOf(folder.path()), images.earlier);
    }
    EXPECT_GT(failed, 5);
}

}  // namespace
