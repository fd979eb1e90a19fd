// The batch tool called in-process, as its main() calls it: what it printed on each stream and
// its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The tool with these words after its name (UTF-8).
ToolRun runTool(const std::vector<std::string>& words);

// The same with the command word put first ("exportar", "importar").
ToolRun runCommand(const std::string& command, std::vector<std::string> args);

// A path as the summary's JSON writes it (a backslash, on Windows, doubled).
std::string inJson(const std::filesystem::path& path);

}  // namespace clitest
