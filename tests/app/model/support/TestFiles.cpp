// The file helpers of TestFiles.h.
#include "TestFiles.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace apptest {

// Names each folder from a random salt drawn once per process plus a shared counter;
// create_directory returns false when the name already exists, so the loop moves to the next
// counter value and throws only after 100 taken names in a row.
std::filesystem::path makeTempFolder() {
    // Also built into the Qt tests, whose include path does not reach tests/support.
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = base / ("apptest-" + std::to_string(salt) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(folder)) return folder;
    }
    throw std::runtime_error("no new temporary folder under " + base.string());
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads every byte, with no newline translation; a file that cannot be opened gives an empty
    // string rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
    // Replaces any earlier content in binary mode; a write that fails is not reported.
    std::ofstream(file, std::ios::binary) << content;
}

}  // namespace apptest
