// The batch tool's "importar" in-process, with a document name of 239 bytes: its result's name
// comes near the 255 bytes a POSIX file name may have (Windows limits the whole path instead).
#include "app/cli/support/BatchToolRun.h"
#include "app/cli/support/ImportCommandFixture.h"

#include <gtest/gtest.h>

namespace {

using clitest::ImportCommand;

// The result's name is 16 bytes longer than the document's; the temporary file it is written
// through must not be longer still, or a name near the system's limit of 255 could not be saved.
TEST_F(ImportCommand, ADocumentNameNearTheLimitStillGetsItsResult) {
    const std::string name = std::string(235, 'h') + ".xml";
    m_folder.write(name, importtest::schoolDocument());
    const auto run = clitest::runCommand("importar", {"--intercambio", exchange(), (m_folder.path() / name).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / ("ZuzezivedOvivizu" + name)));
}

}  // namespace
