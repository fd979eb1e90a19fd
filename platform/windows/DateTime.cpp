// The date and time of the result in the user's formats, from the Windows locale: the short date
// (its year widened to four digits, as the result has always shown it) and the long time.
#include "platform/windows/DateTime.h"

#include "platform/System.h"
#include "platform/windows/Text.h"

#include <windows.h>

#include <cstdio>
#include <optional>

namespace platform {
namespace {

// tm_year counts from 1900 and tm_mon from 0, so 2025 is tm_year 125. Milliseconds stay 0.
SYSTEMTIME systemTimeOf(const std::tm& when) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(when.tm_year + 1900);
    time.wMonth = static_cast<WORD>(when.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(when.tm_wday);
    time.wDay = static_cast<WORD>(when.tm_mday);
    time.wHour = static_cast<WORD>(when.tm_hour);
    time.wMinute = static_cast<WORD>(when.tm_min);
    time.wSecond = static_cast<WORD>(when.tm_sec);
    return time;
}

// Day first: 11 December 2025 at 10:40:00 gives "11/12/2025 10:40:00".
std::string plain(const std::tm& when) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", when.tm_mday, when.tm_mon + 1,
                  when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

std::optional<std::wstring> shortDatePicture(const wchar_t* locale) {
    wchar_t picture[128];
    const int length = GetLocaleInfoEx(locale, LOCALE_SSHORTDATE, picture, 128);
    if (length <= 0) return std::nullopt;
    // The length counts the terminating null, hence length - 1.
    return std::wstring(picture, static_cast<std::size_t>(length - 1));
}

std::optional<std::wstring> formatted(const wchar_t* locale, const SYSTEMTIME& time) {
    const auto picture = shortDatePicture(locale);
    if (!picture) return std::nullopt;
    wchar_t date[128], clock[128];
    const std::wstring wide = withFourDigitYear(*picture);
    if (GetDateFormatEx(locale, 0, &time, wide.c_str(), date, 128, nullptr) <= 0) return std::nullopt;
    // A null format gives the locale's default time format. Any failure gives nullopt, and the
    // caller then uses plain().
    if (GetTimeFormatEx(locale, 0, &time, nullptr, clock, 128) <= 0) return std::nullopt;
    return std::wstring(date) + L" " + clock;
}

}  // namespace

// A quoted run is copied as it is, and an unclosed quote runs to the end. Runs of one or two y
// become four, and longer runs stay as they are. Example: "d/M/yy" becomes "d/M/yyyy", and "yyy"
// stays.
std::wstring withFourDigitYear(const std::wstring& picture) {
    std::wstring out;
    for (std::size_t i = 0; i < picture.size();) {
        if (picture[i] == L'\'') {
            const std::size_t close = picture.find(L'\'', i + 1);
            const std::size_t end = close == std::wstring::npos ? picture.size() : close + 1;
            out.append(picture, i, end - i);
            i = end;
            continue;
        }
        if (picture[i] != L'y') {
            out += picture[i++];
            continue;
        }
        std::size_t run = 0;
        while (i + run < picture.size() && picture[i + run] == L'y') ++run;
        out.append(run <= 2 ? 4 : run, L'y');
        i += run;
    }
    return out;
}

std::string formatDateTime(const std::tm& when, const std::string& localeName) {
    const std::wstring name = wideFromUtf8(localeName);
    // An unknown non-empty name gives plain() without asking Windows to format.
    if (!localeName.empty() && !IsValidLocaleName(name.c_str())) return plain(when);
    const auto text = formatted(localeName.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(), systemTimeOf(when));
    return text ? utf8FromWide(*text) : plain(when);
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_s here is the Microsoft one, whose arguments are the reverse of C11's.
    localtime_s(&local, &now);
    return local;
}

std::string localDateTimeText() { return formatDateTime(localNow(), ""); }

}  // namespace platform
