// A temporary folder of its own for each document test, removed with everything in it.
#pragma once

#include "support/UniqueFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

// Owns one new folder from makeUniqueFolder for the object's lifetime. Copying is deleted so that
// two objects can never remove the same folder.
class ScratchFolder {
public:
    ScratchFolder() : m_path(makeUniqueFolder("stores-test")) {}
    ~ScratchFolder() {
        // The error_code overload keeps remove_all from throwing out of a destructor; any failure
        // to remove is ignored.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(std::string_view name, std::string_view bytes) const {
        const auto file = m_path / name;
        // Binary mode writes the bytes with no newline translation, and an existing file of that
        // name is truncated. The stream is a temporary, so it is flushed and closed before the
        // path is returned.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file as raw bytes. A missing file gives an empty string, because the
        // failed stream yields no characters.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
