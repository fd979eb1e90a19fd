// File names that ignore letter case, the program folder and the exchange directory.
#include "platform/FileNames.h"

#include "platform/RunError.h"
#include "platform/System.h"
#include "text/LetterCase.h"

#include <algorithm>

namespace platform {

namespace fs = std::filesystem;

bool equalIgnoringCase(std::string_view a, std::string_view b) { return text::EqualIgnoringAsciiCase(a, b); }

std::vector<fs::path> filesIgnoringCase(const fs::path& dir, std::string_view name) {
    std::vector<fs::path> found;
    std::error_code error;
    // A folder that cannot be opened, or an error partway through, ends the loop quietly, so the
    // result is empty or holds only the entries seen so far.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (equalIgnoringCase(platform::fileNameOf(it->path()), name)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return platform::fileNameOf(a) < platform::fileNameOf(b);
    });
    return found;
}

// For "soluc.dbf" with entries "Soluc.Dbf" and "soluc.dbf", the exact "soluc.dbf" is returned. For
// "SOLUC.DBF" with the same two, the first by bytes wins: "Soluc.Dbf", because 'S' sorts before
// 's'.
std::optional<fs::path> findFileIgnoringCase(const fs::path& dir, std::string_view name) {
    const auto found = filesIgnoringCase(dir, name);
    if (found.empty()) return std::nullopt;
    for (const auto& path : found)
        if (platform::fileNameOf(path) == name) return path;
    return found.front();
}

bool fileExistsIgnoringCase(const fs::path& dir, std::string_view name) {
    return findFileIgnoringCase(dir, name).has_value();
}


fs::path programFolder() { return platform::programFile().parent_path(); }

fs::path defaultExchangeDir() {
    // environment() gives nothing for an empty KTEMP as well, so an empty value falls back to
    // Horavia's folder.
    if (auto ktemp = platform::environment("KTEMP")) return platform::pathFromUtf8(*ktemp);
    return platform::horaviaExchangeFolder();
}

}  // namespace platform
