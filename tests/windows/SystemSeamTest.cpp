// The Windows side of the system seam: names in any language, errors in words, the run lock,
// the replacement that keeps the earlier file, the temporary files of dead writers, the locale.
#include "stores/Files.h"
#include "stores/ReplacingFile.h"
#include "stores/RunError.h"
#include "stores/System.h"
#include "stores/system/WindowsDateTime.h"
#include "stores/support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

namespace fs = std::filesystem;
namespace sys = stores::sys;
using testsupport::ScratchFolder;

// "Año ñandú €": a name Windows keeps only in UTF-16, never in the ANSI code page as a whole.
const std::string kName = "A\xC3\xB1o \xC3\xB1\x61nd\xC3\xBA \xE2\x82\xAC \xCE\xA9";

TEST(WindowsSeam, NamesInAnyLanguageGoThroughAsUtf8) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / sys::pathFromUtf8(kName);
    fs::create_directory(folder);
    const fs::path file = folder / sys::pathFromUtf8(kName + ".dbf");
    sys::Error error = 0;
    {
        sys::File created = sys::File::createNew(file, error);
        ASSERT_EQ(error, 0) << sys::errorText(error);
        ASSERT_EQ(created.write(0, "abc", 3), 0);
    }
    EXPECT_EQ(sys::fileNameOf(file), kName + ".dbf");
    EXPECT_EQ(sys::pathText(file), sys::pathText(scratch.path()) + "\\" + kName + "\\" + kName + ".dbf");
    EXPECT_EQ(stores::findFileIgnoringCase(folder, kName + ".DBF"), file);
    const fs::path renamed = folder / sys::pathFromUtf8("\xE2\x82\xAC.dbf");
    ASSERT_EQ(sys::renameReplacing(file, renamed), 0);
    EXPECT_EQ(ScratchFolder::read(renamed), "abc");
    EXPECT_EQ(sys::removeFile(renamed), 0);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(WindowsSeam, UnpairedSurrogatesInANameAreShownEscaped) {
    EXPECT_EQ(sys::pathText(fs::path(std::wstring(L"a\xD800z"))), "a\\uD800z");
    EXPECT_EQ(sys::pathText(sys::pathFromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

TEST(WindowsSeam, CommonErrorsHaveSpanishWords) {
    struct Case { sys::Error error; const char* text; };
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
        EXPECT_EQ(sys::errorText(c.error), c.text);
    }
    EXPECT_EQ(sys::errorText(std::make_error_code(std::errc::no_such_file_or_directory)), "no existe");
    EXPECT_EQ(sys::errorText(sys::noSpaceError()), "no queda espacio en el disco");
    EXPECT_EQ(sys::errorText(12345).rfind("error del sistema 12345", 0), 0u);
}

TEST(WindowsSeam, ExchangeFolderIsKtempOnDriveCUnlessTheVariableSaysOtherwise) {
    const std::wstring saved = wintest::variable(L"KTEMP");
    SetEnvironmentVariableW(L"KTEMP", nullptr);
    EXPECT_EQ(stores::defaultExchangeDir(), fs::path(L"C:\\KTEMP"));
    SetEnvironmentVariableW(L"KTEMP", wintest::wide("D:\\" + kName).c_str());
    EXPECT_EQ(sys::pathText(stores::defaultExchangeDir()), "D:\\" + kName);
    SetEnvironmentVariableW(L"KTEMP", saved.empty() ? nullptr : saved.c_str());
}

TEST(WindowsSeam, ProgramFileAndSettingsFolderComeFromWindows) {
    EXPECT_EQ(sys::programFile(), wintest::binFolder() / "test_windows.exe");
    EXPECT_EQ(sys::userSettingsFolder(), fs::path(wintest::variable(L"APPDATA")));
    SetEnvironmentVariableW(L"DZD_PRUEBA", wintest::wide(kName).c_str());
    EXPECT_EQ(sys::environment("DZD_PRUEBA"), kName);
    SetEnvironmentVariableW(L"DZD_PRUEBA", nullptr);
    EXPECT_EQ(sys::environment("DZD_PRUEBA"), std::nullopt);
}

// The run lock is a file open without sharing: a second taker is refused, and the file goes
// with the handle.
TEST(WindowsSeam, RunLockRefusesASecondTakerAndGoesWithItsHolder) {
    ScratchFolder scratch;
    const fs::path lockFile = scratch.path() / ".~dzd-en-uso.lock";
    sys::Error error = 0;
    sys::FolderLock first, second;
    ASSERT_EQ(sys::FolderLock::tryTake(lockFile, first, error), sys::FolderLock::Result::Taken);
    EXPECT_EQ(sys::FolderLock::tryTake(lockFile, second, error), sys::FolderLock::Result::Busy);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ(sys::FolderLock::tryTake(lockFile, second, error), sys::FolderLock::Result::Taken);
}

// A temporary file of a live writer cannot be removed, this process's own included; once its
// writer has closed it (or died), it can.
TEST(WindowsSeam, OnlyTheTemporaryFilesOfDeadWritersAreRemoved) {
    ScratchFolder scratch;
    const fs::path file = scratch.path() / ".~dzd-1-1.tmp";
    sys::Error error = 0;
    sys::File writer = sys::File::createNew(file, error);
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(sys::removeIfAbandoned(file));
    EXPECT_TRUE(fs::exists(file));
    writer.close();
    EXPECT_TRUE(sys::removeIfAbandoned(file));
    EXPECT_FALSE(fs::exists(file));
}

// A replacement whose target another program keeps open fails, names the target, and leaves it
// and the folder as they were.
TEST(WindowsSeam, AFailedReplacementKeepsTheEarlierFile) {
    ScratchFolder scratch;
    const fs::path target = scratch.write("resultado.xml", "anterior");
    const HANDLE other = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::string error;
    try {
        stores::ReplacingFile out(target);
        ASSERT_TRUE(out.write("nuevo", 5));
        out.commit();
    } catch (const stores::RunError& e) {
        error = e.what();
    }
    CloseHandle(other);
    EXPECT_EQ(error, "No se puede escribir el archivo " + sys::pathText(target) +
                         ": está en uso por otro programa");
    EXPECT_EQ(ScratchFolder::read(target), "anterior");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);

    stores::ReplacingFile again(target);
    ASSERT_TRUE(again.write("nuevo", 5));
    again.commit();
    EXPECT_EQ(ScratchFolder::read(target), "nuevo");
    EXPECT_EQ(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the temporary file's hidden mark does not stay on the result";
}

TEST(WindowsDateTime, ShortDateWithFourDigitYearAndLongTime) {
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
        EXPECT_EQ(sys::formatDateTime(when, c.locale), c.text);
    }
    EXPECT_TRUE(std::regex_search(sys::localDateTimeText(), std::regex("(^|\\D)\\d{4}(\\D|$)")))
        << sys::localDateTimeText();
}

TEST(WindowsDateTime, TwoDigitYearsOfAPictureBecomeFour) {
    struct Case { const wchar_t* in; const wchar_t* out; };
    const Case cases[] = {
        {L"dd/MM/yy", L"dd/MM/yyyy"},
        {L"d/M/y", L"d/M/yyyy"},
        {L"yyyy-MM-dd", L"yyyy-MM-dd"},
        {L"dd' de 'MMMM' yy'", L"dd' de 'MMMM' yy'"},  // quoted text is kept
    };
    for (const auto& c : cases) EXPECT_EQ(sys::withFourDigitYear(c.in), c.out);
}

}  // namespace
