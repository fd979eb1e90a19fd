// Horavia.ini is Horavia's file: the writer changes the one key and keeps every other byte.
#include "app/model/ProfileWriter.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;

// Runs the in-memory rewrite for the one section and key that every case here uses. The value
// defaults to "1", so most cases only need to give the file before and after.
std::string set(const std::string& before, const char* value = "1") {
    return app::withProfileString(before, "Transformadores", "Transformado", value);
}

TEST(ProfileWriter, SetsTheKeyAsTheWindowsProfileWriteDoes) {
    struct Case { const char* what; std::string before; std::string after; };
    // Each case pairs a whole file with the exact bytes expected back. For example,
    // "[Transformadores]" with no final newline comes back as the header plus CRLF and then the
    // key line. In the blanks case, "  TRANSFORMADO = 0" becomes "  TRANSFORMADO =1": the key part
    // up to '=' is kept as written, and only the text after '=' is replaced.
    const Case cases[] = {
        {"new file", "", "[Transformadores]\r\nTransformado=1\r\n"},
        {"value replaced", "[Transformadores]\r\nTransformado=0\r\n", "[Transformadores]\r\nTransformado=1\r\n"},
        {"empty value replaced", "[Transformadores]\r\nTransformado=\r\n", "[Transformadores]\r\nTransformado=1\r\n"},
        {"names ignore case and blanks", "[ transformadores ]\r\n  TRANSFORMADO = 0\r\n",
         "[ transformadores ]\r\n  TRANSFORMADO =1\r\n"},
        {"new key after the section's last key, before blank line and next section",
         "[Transformadores]\r\nOtro=5\r\n\r\n[Siguiente]\r\nk=v\r\n",
         "[Transformadores]\r\nOtro=5\r\nTransformado=1\r\n\r\n[Siguiente]\r\nk=v\r\n"},
        {"new key after a comment that ends the section",
         "[Transformadores]\r\nA=1\r\n; fin\r\n\r\n[B]\r\n",
         "[Transformadores]\r\nA=1\r\n; fin\r\nTransformado=1\r\n\r\n[B]\r\n"},
        {"header alone at the end without newline", "[Transformadores]", "[Transformadores]\r\nTransformado=1\r\n"},
        {"new section at the end, after a last line without newline", "[A]\r\nk=v",
         "[A]\r\nk=v\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"LF-only file keeps LF", "[A]\nk=v\n", "[A]\nk=v\n[Transformadores]\nTransformado=1\n"},
        {"a line without = is no key", "[Transformadores]\r\nTransformado\r\n",
         "[Transformadores]\r\nTransformado\r\nTransformado=1\r\n"},
        {"a commented key is no key", "[Transformadores]\r\n;Transformado=9\r\n",
         "[Transformadores]\r\n;Transformado=9\r\nTransformado=1\r\n"},
        {"text after = is all value, a ; included", "[Transformadores]\r\nTransformado=0 ; nota\r\n",
         "[Transformadores]\r\nTransformado=1\r\n"},
        {"the first of two matching sections",
         "[Transformadores]\r\nA=1\r\n[TRANSFORMADORES]\r\nTransformado=7\r\n",
         "[Transformadores]\r\nA=1\r\nTransformado=1\r\n[TRANSFORMADORES]\r\nTransformado=7\r\n"},
        {"a key of another section does not count", "[Otra]\r\nTransformado=3\r\n",
         "[Otra]\r\nTransformado=3\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"bytes before the first section, NUL included", "\0x\xF1\r\n[Transformadores]\r\nTransformado=0\r\n"s,
         "\0x\xF1\r\n[Transformadores]\r\nTransformado=1\r\n"s},
        {"UTF-8 byte-order mark before the header", "\xEF\xBB\xBF[Transformadores]\r\nTransformado=0\r\n",
         "\xEF\xBB\xBF[Transformadores]\r\nTransformado=1\r\n"},
        {"UTF-16 file stays UTF-16",
         "\xFF\xFE[\0A\0]\0\r\0\n\0"s,
         "\xFF\xFE[\0A\0]\0\r\0\n\0[\0T\0r\0a\0n\0s\0f\0o\0r\0m\0a\0d\0o\0r\0e\0s\0]\0\r\0\n\0"
         "T\0r\0a\0n\0s\0f\0o\0r\0m\0a\0d\0o\0=\0001\0\r\0\n\0"s},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure with the case's description. Because EXPECT_EQ does not
        // abort, every case is still checked after one fails.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(set(c.before), c.after);
    }
    // Replaces "1" with the longer "-1", so the line grows by one byte and the rest of the file
    // must shift intact.
    EXPECT_EQ(set("[Transformadores]\r\nTransformado=1\r\n", "-1"), "[Transformadores]\r\nTransformado=-1\r\n");
}

// What a settings library rewrites in such a file: comments, CRLF, key order, letter case of
// sections, backslashes, quotes, lists, spacing, odd names and windows-1252 bytes.
TEST(ProfileWriter, KeepsEveryOtherByteOfAFileOfHoravia) {
    // The expected file differs from this input only in the one value. Any other byte the writer
    // changes fails the comparison. The target section is written in lower case here and must
    // still be found.
    const std::string before =
        "; Horavia: configuración\r\n"
        "[General]\r\n"
        "Ruta=C:\\KTEMP\r\n"
        "Idioma = ES\r\n"
        "Lista=a,b,c\r\n"
        "Nombre=\"Centro, S.A.\"\r\n"
        "k=v ; nota\r\n"
        "barra/clave=1\r\n"
        "%raro=2\r\n"
        "A\xF1o=2024\r\n"
        "\r\n"
        "[Otra Seccion]\r\n"
        "Zeta=1\r\n"
        "Alfa=2\r\n"
        "\r\n"
        "[transformadores]\r\n"
        "; la escribe el convertidor\r\n"
        "Transformado=0\r\n"
        "Ultimo=x\r\n";
    std::string after = before;
    // 14 is the length of "Transformado=0", so only that text is swapped for the new line.
    after.replace(after.find("Transformado=0"), 14, "Transformado=-1");
    EXPECT_EQ(set(before, "-1"), after);
}

// Each test gets a fresh temporary folder, and the destructor removes it with everything inside.
struct ProfileFile : ::testing::Test {
    std::filesystem::path folder = apptest::makeTempFolder();
    std::filesystem::path ini = folder / "Horavia.ini";
    ~ProfileFile() override { std::filesystem::remove_all(folder); }
    bool write(const char* value) { return app::writeProfileString(ini, "Transformadores", "Transformado", value); }
    // Lists every entry of the folder. Comparing it with a one-name vector catches temporary files
    // or other entries left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }
};

// The first write creates the file with CRLF lines, and the second replaces the value. The final
// listing shows that neither write leaves a second file.
TEST_F(ProfileFile, CreatesAMissingFileAndReplacesTheValueLater) {
    ASSERT_TRUE(write("0"));
    EXPECT_EQ(apptest::readFile(ini), "[Transformadores]\r\nTransformado=0\r\n");
    ASSERT_TRUE(write("1"));
    EXPECT_EQ(apptest::readFile(ini), "[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"Horavia.ini"});
}

#ifndef _WIN32  // POSIX only, see tests/CMakeLists.txt
TEST_F(ProfileFile, KeepsTheFilePermissions) {
    apptest::writeFile(ini, "[A]\r\n");
    // Mode 0640 is set before the write. Afterwards the permission bits, masked with 0777, must
    // still read 0640, so a file that replaces the old one has to take over its mode.
    ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);
    ASSERT_TRUE(write("1"));
    struct stat info {};
    ASSERT_EQ(::stat(ini.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

#endif

TEST_F(ProfileFile, FailsWithoutTouchingAnythingWhenThePlaceCannotHoldTheFile) {
    // The parent folder "falta" does not exist, so the write must fail rather than create it.
    EXPECT_FALSE(app::writeProfileString(folder / "falta" / "Horavia.ini", "Transformadores", "Transformado", "1"));
    // With a directory holding the file's name, the write must fail and leave the directory in
    // place with nothing added beside it.
    std::filesystem::create_directory(ini);  // a folder where the file should be
    EXPECT_FALSE(write("1"));
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    EXPECT_EQ(entries(), std::vector<std::string>{"Horavia.ini"});
}

#ifndef _WIN32  // POSIX only, see tests/CMakeLists.txt
// An installation may put a link to Horavia's own file beside the program: the file behind it
// gets the value (Horavia reads that one) and the link stays a link.
TEST_F(ProfileFile, WritesTheFileBehindALinkAndKeepsTheLink) {
    std::filesystem::create_directory(folder / "horavia");
    // The real file sits in a subfolder, and the link in the fixture folder reaches it by a
    // relative path.
    const auto real = folder / "horavia" / "Horavia.ini";
    struct Case { const char* what; std::string before; std::string after; };
    const Case cases[] = {
        {"linked file", "; de Horavia\r\n[Transformadores]\r\nTransformado=0\r\n",
         "; de Horavia\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"link to a file not made yet", "", "[Transformadores]\r\nTransformado=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both paths are cleared at the start of each case; removing a path that does not exist
        // just returns false.
        std::filesystem::remove(ini);
        std::filesystem::remove(real);
        // An empty "before" leaves the target absent, so the link dangles.
        if (!c.before.empty()) apptest::writeFile(real, c.before);
        std::filesystem::create_symlink("horavia/Horavia.ini", ini);
        ASSERT_TRUE(write("1"));
        EXPECT_TRUE(std::filesystem::is_symlink(ini));
        EXPECT_EQ(apptest::readFile(real), c.after);
        // The two entries are the link and the subfolder; a third would be a leftover temporary
        // file.
        EXPECT_EQ(entries().size(), 2u) << "no temporary file is left";
    }
    std::filesystem::remove(ini);
    // A link that names itself cannot be resolved, and the write must report failure.
    std::filesystem::create_symlink("Horavia.ini", ini);  // a link to itself
    EXPECT_FALSE(write("1"));
}

// A folder that takes no new file (as root too: the immutable flag): the write fails and the
// file stays as it was.
TEST_F(ProfileFile, AFolderThatCannotBeWrittenLeavesTheFileAsItWas) {
    const std::string before = "[Transformadores]\r\nTransformado=0\r\n";
    apptest::writeFile(ini, before);
    // lock(true) makes the folder refuse new entries, and lock(false) undoes it. For a non-root
    // user, removing owner write permission is enough. For root, whom permissions do not stop, the
    // immutable attribute is set through ioctl instead. That can fail on file systems without it,
    // and then false is returned.
    const auto lock = [&](bool on) {
        if (::geteuid() != 0) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                         on ? std::filesystem::perm_options::remove
                                            : std::filesystem::perm_options::add);
            return true;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The && chain skips SETFLAGS when the open or GETFLAGS fails. The comma expression first
        // computes the new flags, and then SETFLAGS's result decides done.
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        // The descriptor is closed whether or not the ioctls succeeded.
        if (fd >= 0) ::close(fd);
        return done;
    };
    if (!lock(true)) GTEST_SKIP() << "this file system cannot refuse new files to root";
    const bool written = write("1");
    // The folder is unlocked before the checks, so the fixture's destructor can still remove it
    // when an expectation fails.
    lock(false);
    EXPECT_FALSE(written);
    // The old file must be unchanged and still the only entry.
    EXPECT_EQ(apptest::readFile(ini), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"Horavia.ini"});
}

// A write that fails half-way (here: the file-size limit, which also binds root) leaves the old
// file whole and no temporary file behind.
TEST_F(ProfileFile, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    // The old file is over 200 bytes, far more than the 64-byte limit set in the child, so a full
    // new copy cannot be written.
    const std::string before = "[Transformadores]\r\nTransformado=0\r\n; " + std::string(200, 'x') + "\r\n";
    apptest::writeFile(ini, before);
    // The limit is set in a forked child, so the test process itself never runs under it.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // In the child, ignoring SIGXFSZ makes a write past the limit fail with an error instead of
    // killing the process. The soft and hard limits are both 64 bytes. _exit skips the child's
    // copies of exit handlers and destructors; exit code 3 means the write reported failure.
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(write("1") ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have exited normally, not been killed by a signal, for its exit code to mean
    // anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write should have been reported as failed";
    EXPECT_EQ(apptest::readFile(ini), before);
    // Only Horavia.ini may remain; a leftover partial temporary file would show up here.
    EXPECT_EQ(entries(), std::vector<std::string>{"Horavia.ini"});
}

#endif

}  // namespace
