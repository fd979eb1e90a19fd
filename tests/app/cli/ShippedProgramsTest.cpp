// The programs users install carry no fault points: none of them holds the names of the test
// variables that converter-faults reads, while converter-faults itself does (so the search would
// find them if they came back into the shipped code).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kExe = ".exe";
#else
constexpr const char* kExe = "";
#endif

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holdsTestVariables(const fs::path& program) {
    const std::string bytes = bytesOf(program);
    return bytes.find("CONVERTER_TEST_") != std::string::npos;
}

fs::path program(const std::string& name) { return fs::path(BIN_DIR) / (name + kExe); }

TEST(ShippedPrograms, HoldNoFaultPointsWhichOnlyTheTestProgramHas) {
    ASSERT_TRUE(fs::exists(program("converter-faults")));
    EXPECT_TRUE(holdsTestVariables(program("converter-faults")));
    ASSERT_TRUE(fs::exists(program("DuzezErozaraDiruzidu-cli")));
    EXPECT_FALSE(holdsTestVariables(program("DuzezErozaraDiruzidu-cli")));
    // The window program (Qt, or Win32 on Windows) when this build makes it.
    if (fs::exists(program("DuzezErozaraDiruzidu"))) {
        EXPECT_FALSE(holdsTestVariables(program("DuzezErozaraDiruzidu")));
    }
}

}  // namespace
