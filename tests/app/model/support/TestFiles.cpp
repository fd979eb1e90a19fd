// The file helpers of TestFiles.h.
#include "TestFiles.h"

#include "support/UniqueFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace apptest {

std::filesystem::path makeTempFolder() {
    return testsupport::makeUniqueFolder("apptest");
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

}  // namespace apptest
