/*
 * Checks how the platform layer turns a broken-down time into text on POSIX: which locale it takes
 * from the environment, how it writes a date and time in a given locale, and what the current time
 * looks like with no locale set. Environment changes variables for the span of one case and
 * restores them when it goes out of scope, so cases do not leak into each other. The formatting
 * test builds its locales with localedef into a scratch folder and points LOCPATH at it before any
 * formatting call, so no installed locale is needed.
 */
#include "platform/posix/DateTime.h"
#include "platform/System.h"
#include "support/DbfTestSupport.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

// glibc's newlocale keeps the list it makes from LOCPATH (about 40 bytes a call); the sanitizer
// build would call that a leak of this test.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

using testsupport::ScratchFolder;

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // The old value is saved before the change; a null value unsets the variable, so a case can
    // tell "not set" apart from "set to empty".
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Restores in reverse order so that a name set twice ends with its very first value: after
    // set("A","1") and set("A","2") the saved list is [unset, "1"]; "1" is put back first, then A
    // is unset.
    ~Environment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The fixed moment is 5 March 2025, 08:07:09; tm_year counts from 1900 and tm_mon from 0, hence
// 125 and 2.
std::tm fifthOfMarch() {
    std::tm when{};
    when.tm_year = 2025 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 8;
    when.tm_min = 7;
    when.tm_sec = 9;
    return when;
}

// The first variable that is set and not empty decides, even when a lower one names a real locale;
// C, POSIX and C.UTF-8 come out as the empty string, as does having none of the three set.
TEST(DateTimeText, TheLocaleComesFromLcAllThenLcTimeThenLang) {
    struct Case { const char* lcAll; const char* lcTime; const char* lang; const char* locale; };
    const Case cases[] = {
        {"es_ES.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8"},
        {"", "en_US.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, nullptr, nullptr, ""},
        {"C", "en_US.UTF-8", nullptr, ""},
        {nullptr, "POSIX", nullptr, ""},
        {nullptr, nullptr, "C.UTF-8", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcTime ? c.lcTime : "-") + " " +
                     (c.lang ? c.lang : "-"));
        Environment environment;
        environment.set("LC_ALL", c.lcAll);
        environment.set("LC_TIME", c.lcTime);
        environment.set("LANG", c.lang);
        EXPECT_EQ(platform::timeLocaleFromEnvironment(), c.locale);
    }
}

// The locales are built into a private folder (LOCPATH), so the test needs none installed.
TEST(DateTimeText, ShortDateWithAFourDigitYearThenLongTime) {
    // The exit status of localedef is not checked; whether the built folder exists decides, and
    // the command's output is shown when it does not.
    ScratchFolder locales;
    for (const char* name : {"es_ES", "en_US", "ja_JP"}) {
        int status = 0;
        const auto made = dbftest::runCommand("localedef -i " + std::string(name) + " -f UTF-8 " +
                                              dbftest::shellQuoted((locales.path() / (std::string(name) + ".UTF-8")).string()),
                                              status);
        ASSERT_TRUE(std::filesystem::exists(locales.path() / (std::string(name) + ".UTF-8")))
            << "localedef (package locales): " << made;
    }
    Environment environment;
    // LOCPATH is set before any formatting call so that locale lookup finds the folders just
    // built.
    environment.set("LOCPATH", locales.path().c_str());
    struct Case { const char* locale; const char* text; };
    const Case cases[] = {
        {"es_ES.UTF-8", "05/03/2025 08:07:09"},     // %d/%m/%y, widened to four digits
        {"es_ES", "05/03/2025 08:07:09"},           // taken in its UTF-8 variant
        {"en_US.UTF-8", "03/05/2025 08:07:09 AM"},
        {"ja_JP.UTF-8", "2025年03月05日 08時07分09秒"},  // kept as the locale writes it
        {"", "05/03/2025 08:07:09"},
        {"xx_YY.UTF-8", "05/03/2025 08:07:09"},     // not installed: the plain form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(platform::formatDateTime(fifthOfMarch(), c.locale), c.text);
    }
}

// With LC_ALL, LC_TIME and LANG all unset, the text must be the plain form: two-digit day, then
// month, a year of the 2000s and a 24-hour time.
TEST(DateTimeText, WithoutALocaleTheCurrentTimeIsDayMonthYear) {
    Environment environment;
    environment.set("LC_ALL", nullptr);
    environment.set("LC_TIME", nullptr);
    environment.set("LANG", nullptr);
    const std::string now = platform::localDateTimeText();
    EXPECT_TRUE(std::regex_match(now, std::regex(R"([0-3]\d/[01]\d/20\d\d [0-2]\d:[0-5]\d:[0-5]\d)"))) << now;
}

}  // namespace
