// Links planted where the program makes its own files are never followed: neither for the run
// lock nor for the temporary file of a replacing save.
#include "platform/ReplacingFile.h"
#include "platform/System.h"
#include "platform/TemporaryNames.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

TEST(FolderLock, ALinkInTheLockFilesPlaceIsNotFollowed) {
    ScratchFolder dir;
    const auto lockFile = dir.path() / ".~dzd-en-uso.lock";
    const auto elsewhere = dir.path() / "elsewhere";
    const auto precious = dir.write("precious", "datos del usuario");
    ::mkfifo((dir.path() / "fifo").c_str(), 0600);
    struct Case { const char* name; fs::path target; };
    const Case cases[] = {
        {"dangling link", elsewhere},  // following it would create the file there
        {"link to a file", precious},
        {"link to a pipe", dir.path() / "fifo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(lockFile);
        fs::create_symlink(c.target, lockFile);
        platform::FolderLock lock;
        platform::Error error = 0;
        EXPECT_EQ(platform::FolderLock::tryTake(lockFile, lock, error), platform::FolderLock::Result::Failed);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(lockFile)));
    }
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(ScratchFolder::read(precious), "datos del usuario");

    fs::remove(lockFile);
    ::mkfifo(lockFile.c_str(), 0600);
    platform::FolderLock lock;
    platform::Error error = 0;
    EXPECT_EQ(platform::FolderLock::tryTake(lockFile, lock, error), platform::FolderLock::Result::Failed)
        << "a pipe in the lock file's place neither blocks nor counts as the lock";
}

// The next temporary names of this process, each a link to a file of the user's: the save goes
// to a name of its own, and the user's file keeps its bytes.
TEST(ReplacingFile, LinksAtTheNextTemporaryNamesAreNotFollowed) {
    ScratchFolder dir;
    const auto precious = dir.write("precious", "datos del usuario");
    const std::string last = platform::temporaryName();  // ".~dzd-<pid>-<n>.tmp"
    const auto dash = last.rfind('-');
    const unsigned next = static_cast<unsigned>(std::stoul(last.substr(dash + 1))) + 1;
    for (unsigned n = next; n < next + 5; ++n)
        fs::create_symlink(precious, dir.path() / (last.substr(0, dash + 1) + std::to_string(n) + ".tmp"));
    platform::ReplacingFile out(dir.path() / "resultado.xml");
    ASSERT_TRUE(out.write("<SERVICIO/>", 11));
    out.commit();
    EXPECT_EQ(ScratchFolder::read(dir.path() / "resultado.xml"), "<SERVICIO/>");
    EXPECT_EQ(ScratchFolder::read(precious), "datos del usuario");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / "resultado.xml")));
}

}  // namespace
