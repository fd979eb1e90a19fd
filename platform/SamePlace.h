// Whether two names lead to the same file, and whether a file lies inside a folder, however the
// names are written: relative or absolute, through links, with "." and "..", and on Windows in
// any letter case. Used to keep a file the program writes off the files a run reads.
#pragma once

#include <filesystem>

namespace platform {

// The same file on disk when both exist; otherwise the same absolute path once the links in its
// folders are resolved.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// `path` lies in `folder` or in a folder below it.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace platform
