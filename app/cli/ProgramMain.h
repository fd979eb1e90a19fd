// What main() of a batch-tool program does around the library: the interruption cleanup, the
// command line as UTF-8, and the system's standard output and error. Built into the programs
// only, never into app_cli.
#pragma once

#include "run/RunHooks.h"

namespace app::cli {

int programMain(int argc, char** argv, const run::RunHooks& hooks = {});

}  // namespace app::cli
