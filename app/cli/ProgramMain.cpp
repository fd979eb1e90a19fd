// The process around the batch tool: its arguments, its console, its interruption.
#include "app/cli/ProgramMain.h"

#include "app/cli/BatchTool.h"
#include "platform/System.h"

#include <ostream>
#include <sstream>
#include <string>

namespace app::cli {
namespace {

// The tool's UTF-8 text handed to the system's standard output or error at every flush: as bytes
// to a file or a pipe, and so that it reads right in a Windows console.
class SystemStreamBuffer : public std::stringbuf {
public:
    explicit SystemStreamBuffer(bool toStandardError) : m_toStandardError(toStandardError) {}
    ~SystemStreamBuffer() override { sync(); }

protected:
    int sync() override {
        const std::string text = str();
        if (!text.empty()) platform::printText(m_toStandardError, text);
        str({});
        return 0;
    }

private:
    bool m_toStandardError;
};

}  // namespace

int programMain(int argc, char** argv, const run::RunHooks& hooks) {
    // Ctrl-C and the like remove the run's temporary files; a write past a file-size limit fails
    // with its error (and the run stops with a message) instead of killing the program.
    platform::installInterruptCleanup();
    SystemStreamBuffer outBuffer(false), errBuffer(true);
    std::ostream out(&outBuffer), err(&errBuffer);
    const int status = runBatchTool(platform::commandLineArguments(argc, argv), out, err, hooks);
    out.flush();
    err.flush();
    return status;
}

}  // namespace app::cli
