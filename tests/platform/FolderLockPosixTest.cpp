// The run lock file is never created or opened through a link planted in its place.
#include "platform/System.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Each case plants a symbolic link at the lock file's name and expects tryTake to refuse it; the
// link must still be there afterwards, so taking the lock neither followed nor replaced it.
TEST(FolderLock, ALinkInTheLockFilesPlaceIsNotFollowed) {
    ScratchFolder dir;
    const auto lockFile = dir.path() / ".~dzd-en-uso.lock";
    const auto elsewhere = dir.path() / "elsewhere";
    // These are the witnesses: afterwards elsewhere must not exist, which a create through the
    // dangling link would make, and precious must keep its bytes.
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
        // Each case starts with no entry at the lock name, because create_symlink fails when the
        // name already exists.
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

    // The last check puts a named pipe itself, not a link, at the lock name; on POSIX, opening a
    // pipe for writing with no reader can wait indefinitely.
    fs::remove(lockFile);
    ::mkfifo(lockFile.c_str(), 0600);
    platform::FolderLock lock;
    platform::Error error = 0;
    EXPECT_EQ(platform::FolderLock::tryTake(lockFile, lock, error), platform::FolderLock::Result::Failed)
        << "a pipe in the lock file's place neither blocks nor counts as the lock";
}

}  // namespace
