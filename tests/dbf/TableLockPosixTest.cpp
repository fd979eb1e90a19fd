// A table one process holds is refused to another, both ways round (fork: POSIX only).
#include "dbf/Table.h"

#include "platform/RunError.h"
#include "support/DbfTestSupport.h"
#include "support/SmallSoluc.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace dbftest;
using platform::RunError;
using dbf::OpenMode;
using dbf::Table;

// Runs `work` in a child process; returns its exit status.
int inChild(const std::function<int()>& work) {
    // The child runs `work` and leaves with _exit, which skips the test framework's exit handlers
    // in the copied process. A failed EXPECT in the child would not reach the parent, so the
    // result travels only as the exit status.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work());
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any end other than a normal exit, such as a crash, gives 99. That never equals the expected
    // 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Turns a check into an exit status for inChild: 0 when the action fails with exactly this
// message, 1 for any other message or for "(no error)".
int expectError(const std::function<void()>& action, const std::string& message) {
    return errorOf(action) == message ? 0 : 1;
}

TEST(TableLock, AnotherProcessIsExcludedToo) {
    TempDir dir;
    makeSoluc(dir.path(), 1);
    const std::string inUse = "La tabla " + (dir / "SOLUC.DBF").string() + " está en uso y no se ";
    {
        // The parent holds the table exclusively for the two child checks that follow. The child
        // opens it by its own call, in its own process.
        Table exclusive = Table::open(dir.path(), "SOLUC", OpenMode::Exclusive);
        EXPECT_EQ(inChild([&] {
                      return expectError([&] { Table::open(dir.path(), "SOLUC"); },
                                         inUse + "puede abrir.");
                  }),
                  0);
        EXPECT_EQ(inChild([&] {
                      return expectError([&] { Table::create(dir.path(), kSoluc); },
                                         inUse + "puede crear de nuevo (SOLUC.DBF está abierto).");
                  }),
                  0);
    }
    // The parent's table was closed when the block ended, so the child can now take it
    // exclusively. It reads "P0", the one row makeSoluc wrote.
    EXPECT_EQ(inChild([&] {
                  Table table = Table::open(dir.path(), "SOLUC", OpenMode::Exclusive);
                  return table.text("PROF") == "P0" ? 0 : 1;
              }),
              0);

    // The other way round: a child holds the table while the parent tries.
    int ready[2];
    int done[2];
    // The `ready` pipe lets the child say it holds the lock. The `done` pipe lets the parent tell
    // it to let go.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the table before it writes to `ready`. So when the parent's read
        // returns, the lock is already taken.
        Table table = Table::open(dir.path(), "SOLUC", OpenMode::Exclusive);
        char signal = 'r';
        (void)!::write(ready[1], &signal, 1);
        (void)!::read(done[0], &signal, 1);
        ::_exit(0);
    }
    char signal = 0;
    // This blocks until the child has written its one byte.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    EXPECT_EQ(errorOf([&] { Table::open(dir.path(), "SOLUC", OpenMode::Shared); }),
              inUse + "puede abrir.");
    (void)!::write(done[1], &signal, 1);
    // The parent waits until the child has exited, so its lock is gone before the next open is
    // tried.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(errorOf([&] { Table::open(dir.path(), "SOLUC", OpenMode::Shared); }), "(no error)");
    // Both ends of both pipes are closed in the parent. The child left with _exit without closing
    // them.
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
