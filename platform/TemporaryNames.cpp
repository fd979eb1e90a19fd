// Temporary file names.
#include "platform/TemporaryNames.h"

#include "platform/System.h"

#include <atomic>

namespace platform {
namespace {

constexpr std::string_view kPrefix = ".~dzd-";
constexpr std::string_view kSuffix = ".tmp";

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<digits>-<digits>"
bool processAndCounter(std::string_view s) {
    const auto dash = s.find('-');
    return dash != std::string_view::npos && allDigits(s.substr(0, dash)) &&
           allDigits(s.substr(dash + 1));
}

}  // namespace

std::string temporaryName() {
    static std::atomic<unsigned> counter{0};
    return std::string(kPrefix) + std::to_string(platform::processId()) + "-" +
           std::to_string(counter++) + std::string(kSuffix);
}

bool isTemporaryName(std::string_view name) {
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    const auto body = name.substr(0, name.size() - kSuffix.size());
    if (body.substr(0, kPrefix.size()) == kPrefix) return processAndCounter(body.substr(kPrefix.size()));
    // Earlier versions: "." + the file's name + "." + process + "-" + counter.
    const auto dot = body.rfind('.');
    return body.size() > 1 && body.front() == '.' && dot != std::string_view::npos && dot > 1 &&
           processAndCounter(body.substr(dot + 1));
}

}  // namespace platform
