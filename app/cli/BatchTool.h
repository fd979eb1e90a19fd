// The batch tool as a library call: the words of a command line in; its output, its messages and
// its exit status out. The program DuzezErozaraDiruzidu-cli is a thin main() over it, and the
// tests call it in-process.
#pragma once

#include "run/RunHooks.h"

#include <ostream>
#include <string>
#include <vector>

namespace app::cli {

// `words` are the arguments after the program's name, as UTF-8. What the tool prints goes to `out`
// (standard output) and `err` (standard error) as UTF-8 text; the exit status comes back: 0 when
// the run finished, 1 when it stopped or failed, 2 for a command line that cannot be run. A test
// may hand the run `hooks`; the program hands none.
int runBatchTool(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                 const run::RunHooks& hooks = {});

}  // namespace app::cli
