// The Windows side of the system seam: names in any language, errors in words, the run lock,
// the replacement that keeps the earlier file, the temporary files of dead writers, the locale.
#include "platform/FileNames.h"
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "platform/windows/DateTime.h"
#include "support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// "Año ñandú €": a name Windows keeps only in UTF-16, never in the ANSI code page as a whole.
const std::string kName = "A\xC3\xB1o \xC3\xB1\x61nd\xC3\xBA \xE2\x82\xAC \xCE\xA9";

// Exercises the platform layer on Windows directly, without starting the batch tool. Names travel
// as UTF-8 through platform::pathFromUtf8 and come back through pathText, and Windows and C
// library error codes go through errorText. Environment lookups are checked after the test sets
// variables with SetEnvironmentVariableW, and each such test restores or clears them before
// returning, as later tests in the same process read the same environment. File tests each work in
// their own ScratchFolder and check what is left in it. The locale tests call the date formatting
// functions with fixed times and pictures.
TEST(WindowsSeam, NamesInAnyLanguageGoThroughAsUtf8) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / platform::pathFromUtf8(kName);
    fs::create_directory(folder);
    const fs::path file = folder / platform::pathFromUtf8(kName + ".dbf");
    platform::Error error = 0;
    {
        platform::File created = platform::File::createNew(file, error);
        ASSERT_EQ(error, 0) << platform::errorText(error);
        ASSERT_EQ(created.write(0, "abc", 3), 0);
    }
    EXPECT_EQ(platform::fileNameOf(file), kName + ".dbf");
    // pathText joins the parts with backslashes and returns the name in UTF-8, byte for byte equal
    // to kName.
    EXPECT_EQ(platform::pathText(file), platform::pathText(scratch.path()) + "\\" + kName + "\\" + kName + ".dbf");
    // Looking up the upper-case ".DBF" finds the file created with ".dbf" and returns its real
    // path.
    EXPECT_EQ(platform::findFileIgnoringCase(folder, kName + ".DBF"), file);
    const fs::path renamed = folder / platform::pathFromUtf8("\xE2\x82\xAC.dbf");
    ASSERT_EQ(platform::renameReplacing(file, renamed), 0);
    EXPECT_EQ(ScratchFolder::read(renamed), "abc");
    EXPECT_EQ(platform::removeFile(renamed), 0);
    // An empty folder shows the rename moved the file and left no copy, and that removeFile
    // deleted it.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(WindowsSeam, UnpairedSurrogatesInANameAreShownEscaped) {
    EXPECT_EQ(platform::pathText(fs::path(std::wstring(L"a\xD800z"))), "a\\uD800z");
    EXPECT_EQ(platform::pathText(platform::pathFromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

TEST(WindowsSeam, CommonErrorsHaveSpanishWords) {
    struct Case { platform::Error error; const char* text; };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "no existe"},
        {ERROR_PATH_NOT_FOUND, "no existe"},
        {ERROR_ACCESS_DENIED, "permiso denegado"},
        {ERROR_SHARING_VIOLATION, "está en uso por otro programa"},
        {ERROR_LOCK_VIOLATION, "está en uso por otro programa"},
        {ERROR_DISK_FULL, "no queda espacio en el disco"},
        {ERROR_FILENAME_EXCED_RANGE, "el nombre es demasiado largo"},
        {ERROR_FILE_EXISTS, "ya existe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(platform::errorText(c.error), c.text);
    }
    // A generic-category error code gets the same words as the matching Windows code.
    EXPECT_EQ(platform::errorText(std::make_error_code(std::errc::no_such_file_or_directory)), "no existe");
    EXPECT_EQ(platform::errorText(platform::noSpaceError()), "no queda espacio en el disco");
    // Unknown codes are checked only by prefix, since further words may follow the number.
    EXPECT_EQ(platform::errorText(12345).rfind("error del sistema 12345", 0), 0u);
}

TEST(WindowsSeam, ExchangeFolderIsKtempOnDriveCUnlessTheVariableSaysOtherwise) {
    // wintest::variable returns empty both for an unset variable and for one of 1024 characters or
    // more.
    const std::wstring saved = wintest::variable(L"KTEMP");
    SetEnvironmentVariableW(L"KTEMP", nullptr);
    // With KTEMP unset the default is exactly C:\KTEMP.
    EXPECT_EQ(platform::defaultExchangeDir(), fs::path(L"C:\\KTEMP"));
    SetEnvironmentVariableW(L"KTEMP", wintest::wide("D:\\" + kName).c_str());
    EXPECT_EQ(platform::pathText(platform::defaultExchangeDir()), "D:\\" + kName);
    // An empty saved value is treated as unset, so the variable is removed rather than set to an
    // empty string.
    SetEnvironmentVariableW(L"KTEMP", saved.empty() ? nullptr : saved.c_str());
}

TEST(WindowsSeam, ProgramFileAndSettingsFolderComeFromWindows) {
    // The program file is this test executable itself, found beside the other built programs.
    EXPECT_EQ(platform::programFile(), wintest::binFolder() / "test_windows.exe");
    EXPECT_EQ(platform::userSettingsFolder(), fs::path(wintest::variable(L"APPDATA")));
    SetEnvironmentVariableW(L"DZD_PRUEBA", wintest::wide(kName).c_str());
    EXPECT_EQ(platform::environment("DZD_PRUEBA"), kName);
    SetEnvironmentVariableW(L"DZD_PRUEBA", nullptr);
    // Once removed, the variable reads as nullopt, not as an empty string.
    EXPECT_EQ(platform::environment("DZD_PRUEBA"), std::nullopt);
}

// The run lock is a file open without sharing: a second taker is refused, and the file goes
// with the handle.
TEST(WindowsSeam, RunLockRefusesASecondTakerAndGoesWithItsHolder) {
    ScratchFolder scratch;
    const fs::path lockFile = scratch.path() / ".~dzd-en-uso.lock";
    platform::Error error = 0;
    platform::FolderLock first, second;
    // The first take succeeds; the second on the same path reports Busy and leaves `second` not
    // held.
    ASSERT_EQ(platform::FolderLock::tryTake(lockFile, first, error), platform::FolderLock::Result::Taken);
    EXPECT_EQ(platform::FolderLock::tryTake(lockFile, second, error), platform::FolderLock::Result::Busy);
    EXPECT_FALSE(second.held());
    first.release();
    // Releasing removes the lock file, which lets the retake below succeed.
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ(platform::FolderLock::tryTake(lockFile, second, error), platform::FolderLock::Result::Taken);
}

// A temporary file of a live writer cannot be removed, this process's own included; once its
// writer has closed it (or died), it can.
TEST(WindowsSeam, OnlyTheTemporaryFilesOfDeadWritersAreRemoved) {
    ScratchFolder scratch;
    const fs::path file = scratch.path() / ".~dzd-1-1.tmp";
    platform::Error error = 0;
    platform::File writer = platform::File::createNew(file, error);
    ASSERT_EQ(error, 0);
    // This process's own open handle is enough to keep the file; removeIfAbandoned returns false
    // and the file stays.
    EXPECT_FALSE(platform::removeIfAbandoned(file));
    EXPECT_TRUE(fs::exists(file));
    writer.close();
    // After close the same call returns true and the file is gone.
    EXPECT_TRUE(platform::removeIfAbandoned(file));
    EXPECT_FALSE(fs::exists(file));
}

// A replacement whose target another program keeps open fails, names the target, and leaves it
// and the folder as they were.
TEST(WindowsSeam, AFailedReplacementKeepsTheEarlierFile) {
    ScratchFolder scratch;
    const fs::path target = scratch.write("resultado.xml", "anterior");
    // This handle shares reading only, so the commit below cannot replace the target while it is
    // open.
    const HANDLE other = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::string error;
    // Either write or commit may throw RunError; only its text is kept, to be checked after the
    // handle is closed.
    try {
        platform::ReplacingFile out(target);
        ASSERT_TRUE(out.write("nuevo", 5));
        out.commit();
    } catch (const platform::RunError& e) {
        error = e.what();
    }
    // Closed before the checks so the second replacement below can succeed.
    CloseHandle(other);
    EXPECT_EQ(error, "No se puede escribir el archivo " + platform::pathText(target) +
                         ": está en uso por otro programa");
    EXPECT_EQ(ScratchFolder::read(target), "anterior");
    // Exactly one entry in the folder shows the temporary file of the failed attempt was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);

    platform::ReplacingFile again(target);
    ASSERT_TRUE(again.write("nuevo", 5));
    again.commit();
    EXPECT_EQ(ScratchFolder::read(target), "nuevo");
    EXPECT_EQ(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the temporary file's hidden mark does not stay on the result";
}

TEST(WindowsDateTime, ShortDateWithFourDigitYearAndLongTime) {
    // tm_mon counts from 0, so 11 is December: es-ES puts the day first (11/12/2025), en-US the
    // month first (12/11/2025) and adds AM.
    std::tm when{};
    when.tm_year = 2025 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 11;
    when.tm_hour = 10;
    when.tm_min = 40;
    when.tm_sec = 0;
    struct Case { const char* locale; const char* text; };
    const Case cases[] = {
        {"es-ES", "11/12/2025 10:40:00"},
        {"en-US", "12/11/2025 10:40:00 AM"},
        {"xx-nada", "11/12/2025 10:40:00"},  // unknown to Windows: the plain form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(platform::formatDateTime(when, c.locale), c.text);
    }
    // The regex needs a run of exactly four digits not touching other digits, so a two-digit year
    // alone would fail.
    EXPECT_TRUE(std::regex_search(platform::localDateTimeText(), std::regex("(^|\\D)\\d{4}(\\D|$)")))
        << platform::localDateTimeText();
}

TEST(WindowsDateTime, TwoDigitYearsOfAPictureBecomeFour) {
    struct Case { const wchar_t* in; const wchar_t* out; };
    const Case cases[] = {
        {L"dd/MM/yy", L"dd/MM/yyyy"},
        {L"d/M/y", L"d/M/yyyy"},
        {L"yyyy-MM-dd", L"yyyy-MM-dd"},
        {L"dd' de 'MMMM' yy'", L"dd' de 'MMMM' yy'"},  // quoted text is kept
    };
    // y or yy outside quotes becomes yyyy; text inside single quotes, even a quoted yy, is copied
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(platform::withFourDigitYear(c.in), c.out);
}

}  // namespace
