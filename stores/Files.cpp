// File names that ignore letter case, the program folder and the exchange directory.
#include "stores/Files.h"

#include "stores/RunError.h"
#include "stores/System.h"
#include "stores/dbf/ByteFile.h"

#include <algorithm>

namespace stores {
namespace {

namespace fs = std::filesystem;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Another opener of the table holds the file: it keeps it and we leave it alone.
bool heldByAnotherOpener(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    try {
        auto opened = dbf::ByteFile::openExisting(file);
        return !opened.tryLock(dbf::LockKind::Exclusive);
    } catch (const RunError&) {
        return false;  // cannot even be opened: let the deletion try and fail quietly
    }
}

}  // namespace

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::vector<fs::path> filesIgnoringCase(const fs::path& dir, std::string_view name) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (equalIgnoringCase(sys::fileNameOf(it->path()), name)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return sys::fileNameOf(a) < sys::fileNameOf(b);
    });
    return found;
}

std::optional<fs::path> findFileIgnoringCase(const fs::path& dir, std::string_view name) {
    const auto found = filesIgnoringCase(dir, name);
    if (found.empty()) return std::nullopt;
    for (const auto& path : found)
        if (sys::fileNameOf(path) == name) return path;
    return found.front();
}

bool fileExistsIgnoringCase(const fs::path& dir, std::string_view name) {
    return findFileIgnoringCase(dir, name).has_value();
}

void deleteFileIgnoringCase(const fs::path& dir, std::string_view name) {
    for (const auto& path : filesIgnoringCase(dir, name)) {
        if (heldByAnotherOpener(path)) continue;
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(path, error))) continue;
        (void)sys::removeFile(path);  // a failed deletion is not reported; creating then fails
    }
}

fs::path programFolder() { return sys::programFile().parent_path(); }

fs::path defaultExchangeDir() {
    if (auto ktemp = sys::environment("KTEMP")) return sys::pathFromUtf8(*ktemp);
    return sys::horaviaExchangeFolder();
}

}  // namespace stores
