// UTF-8 and the UTF-16 of the Windows API, for the Windows side of the system seam only.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Unpaired surrogates, which Windows allows in names, come out as "\uD800"-style escapes, so
// the text is always valid UTF-8.
std::string utf8FromWide(std::wstring_view wide);
// Bytes that are not UTF-8 each become U+FFFD.
std::wstring wideFromUtf8(std::string_view text);

}  // namespace platform
