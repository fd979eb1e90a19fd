/*
 * Runs the batch tool in-process, with string streams in place of its output and error streams,
 * and returns both texts with the exit status.
 */
#include "app/cli/support/BatchToolRun.h"

#include "app/cli/BatchTool.h"
#include "platform/System.h"

#include <sstream>

namespace clitest {

ToolRun runTool(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    const int status = app::cli::runBatchTool(words, out, err);
    return {status, out.str(), err.str()};
}

ToolRun runCommand(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), command);
    return runTool(args);
}

std::string inJson(const std::filesystem::path& path) {
    std::string text;
    // Each backslash becomes two, so C:\KTEMP turns into C:\\KTEMP; every other character is
    // copied unchanged.
    for (const char c : platform::pathText(path)) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
}

}  // namespace clitest
