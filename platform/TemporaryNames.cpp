// Temporary file names.
#include "platform/TemporaryNames.h"

#include "platform/System.h"

#include <atomic>

namespace platform {
namespace {

constexpr std::string_view kPrefix = ".~dzd-";
constexpr std::string_view kSuffix = ".tmp";

// A number as std::to_string writes an unsigned 32-bit value.
bool isNumber(std::string_view s) {
    // Leading zeros are refused, as to_string never writes them, so "007" does not match. Ten
    // digits is the longest an unsigned 32-bit value takes.
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s.front() == '0')) return false;
    return s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

bool isProcessAndCounter(std::string_view text) {
    const auto dash = text.find('-');
    // Only the first dash splits the text, so "12-3-4" fails because "3-4" is not a number.
    return dash != std::string_view::npos && isNumber(text.substr(0, dash)) && isNumber(text.substr(dash + 1));
}

std::string temporaryName() {
    // The counter is atomic, so threads of one process never draw the same number. Together with
    // the process id, this keeps the names of writers that are alive at the same time apart.
    static std::atomic<unsigned> counter{0};
    return std::string(kPrefix) + std::to_string(platform::processId()) + "-" +
           std::to_string(counter++) + std::string(kSuffix);
}

bool isTemporaryName(std::string_view name) {
    // The strict length test requires at least one character between the prefix and the suffix.
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
        !endsWith(name, kSuffix))
        return false;
    return isProcessAndCounter(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
}

bool isEarlierTemporaryName(std::string_view name, std::string_view target) {
    // Take target "acta.odt" and name ".acta.odt.123-0.tmp". The name has a dot at index 0, the
    // target from index 1, and a dot at index 9. Then "123-0" runs from index 10 up to the suffix.
    if (target.empty() || name.size() <= 2 + target.size() + kSuffix.size()) return false;
    if (name.front() != '.' || name.substr(1, target.size()) != target || name[1 + target.size()] != '.' ||
        !endsWith(name, kSuffix))
        return false;
    const auto start = 2 + target.size();
    return isProcessAndCounter(name.substr(start, name.size() - start - kSuffix.size()));
}

}  // namespace platform
