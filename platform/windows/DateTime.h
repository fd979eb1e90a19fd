// The date and time in the user's regional formats on Windows (what localDateTimeText() gives),
// exposed for its tests.
#pragma once

#include <ctime>
#include <string>

namespace platform {

// `when` as the short date of the Windows locale `localeName` ("es-ES", "en-US"; empty: the
// user's own settings) with a four-digit year, one blank, and its long time, in UTF-8. A locale
// that Windows does not know gives "dd/mm/yyyy hh:mm:ss".
std::string formatDateTime(const std::tm& when, const std::string& localeName);

// A Windows date picture with every one- or two-letter year ("y", "yy") made "yyyy"; quoted
// text is left alone.
std::wstring withFourDigitYear(const std::wstring& picture);

}  // namespace platform
