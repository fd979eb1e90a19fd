// Comparing places on disk.
#include "platform/SamePlace.h"

#include "platform/FileNames.h"
#include "platform/System.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The path is made absolute first, then links are resolved in the part that exists. If either step
// fails it falls back to the path as given or its lexical normal form, so nothing throws.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

bool equalNames(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    return equalIgnoringCase(pathText(a), pathText(b));
#else
    return a == b;
#endif
}

}  // namespace

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // With the error_code overload, equivalent() gives false when either file is missing, so then
    // the resolved names decide.
    if (fs::equivalent(a, b, error)) return true;
    return equalNames(resolved(a), resolved(b));
}

bool isInside(const fs::path& path, const fs::path& folder) {
    const fs::path place = resolved(path);
    for (fs::path above = place.parent_path(); !above.empty(); above = above.parent_path()) {
        if (sameFile(above, folder)) return true;
        // The root is its own parent, so the walk stops there.
        if (above == above.parent_path()) break;
    }
    return false;
}

}  // namespace platform
