// File names that ignore letter case, the program folder and where the exchange directory is.
#include "platform/FileNames.h"

#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace dbftest;

// Only the name matters, so any content will do.
void touch(const fs::path& file) { writeBytes(file, "x"); }

TEST(Files, FindingIgnoresCasePrefersTheExactNameThenByteOrder) {
    TempDir dir;
    for (const char* name : {"soluc.dbf", "Soluc.Dbf", "SOLUC.DBF.BAK", "NIVELEX.DBF"})
        touch(dir / name);
    struct Case {
        const char* asked;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"soluc.dbf", "soluc.dbf"},     // exact match
        {"SOLUC.DBF", "Soluc.Dbf"},     // "Soluc.Dbf" < "soluc.dbf" in byte order
        {"nivelex.dbf", "NIVELEX.DBF"},
        {"NIVELEX.dbf", "NIVELEX.DBF"},
        {"SOLUC", std::nullopt},        // the whole name must match
        {"SOLUC.DB", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const auto found = platform::findFileIgnoringCase(dir.path(), c.asked);
        EXPECT_EQ(found ? std::optional<std::string>(found->filename().string()) : std::nullopt, c.found);
        EXPECT_EQ(platform::fileExistsIgnoringCase(dir.path(), c.asked), c.found.has_value());
    }
    // A folder that does not exist gives no match rather than an error.
    EXPECT_FALSE(platform::findFileIgnoringCase(dir / "missing", "SOLUC.DBF"));
}

TEST(Files, ProgramFolderIsTheFolderOfTheRunningExecutable) {
    EXPECT_EQ(fs::canonical(platform::programFolder()), fs::canonical(BIN_DIR));
}

// Sets or clears environment variables for one test and puts them back afterwards.
class Environment {
public:
    void set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        // The value from before this call is saved, as null when the variable was unset, so the
        // destructor can also remove variables that did not exist.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }
    ~Environment() {
        // Restoring in reverse order means a name set twice ends up with the value it had before
        // the first set.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) apply(it->first, it->second);
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
        ::_putenv_s(name, value ? value->c_str() : "");
#else
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
#endif
    }
    // Names are kept as the pointers given, so they must outlive the object; here they are string
    // literals.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(Files, ExchangeDirectoryComesFromKtempOrWinesDriveC) {
    TempDir home;
    TempDir prefix;
    // The prefix's c: drive is a relative link to drive_c, whose Ktemp folder differs in case from
    // KTEMP. ~/.wine has a c: drive with no such folder.
    fs::create_directories(prefix / "drive_c" / "Ktemp");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directories(home / ".wine" / "dosdevices" / "c:");
    const fs::path wineDrive = prefix / "dosdevices" / "c:";

    struct Case {
        const char* name;
        std::optional<std::string> ktemp, winePrefix;
        fs::path expected;
    };
    // Expected paths go through the c: link rather than drive_c, and a folder that is not found is
    // named KTEMP.
    const Case cases[] = {
        {"KTEMP wins", "/srv/intercambio", prefix.path().string(), "/srv/intercambio"},
        {"empty KTEMP counts as unset", "", prefix.path().string(), wineDrive / "Ktemp"},
        {"Wine prefix, folder found ignoring case", std::nullopt, prefix.path().string(),
         wineDrive / "Ktemp"},
        {"empty prefix: ~/.wine, folder missing", std::nullopt, "",
         home / ".wine" / "dosdevices" / "c:" / "KTEMP"},
        {"no prefix: ~/.wine", std::nullopt, std::nullopt,
         home / ".wine" / "dosdevices" / "c:" / "KTEMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Environment in each iteration puts HOME, KTEMP and WINEPREFIX back before the
        // next case starts.
        Environment environment;
        environment.set("HOME", home.path().string());
        environment.set("KTEMP", c.ktemp);
        environment.set("WINEPREFIX", c.winePrefix);
        EXPECT_EQ(platform::defaultExchangeDir(), c.expected);
    }
    EXPECT_FALSE(fs::exists(home / ".wine" / "dosdevices" / "c:" / "KTEMP")) << "never created";
}

}  // namespace
