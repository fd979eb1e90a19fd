// DuzezErozaraDiruzidu-cli: the export and import runs for scripts, without a window. Everything
// but the process itself is in app/cli's library.
#include "app/cli/ProgramMain.h"

int main(int argc, char** argv) { return app::cli::programMain(argc, argv); }
