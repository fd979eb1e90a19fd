// A new, empty folder under the system's temporary folder, named so that tests running at the
// same time (in this and other processes) never share one. Works the same on Linux and Windows.
#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace testsupport {

inline std::filesystem::path makeUniqueFolder(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = base / (prefix + "-" + std::to_string(salt) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(folder)) return folder;
    }
    throw std::runtime_error("no new temporary folder under " + base.string());
}

}  // namespace testsupport
