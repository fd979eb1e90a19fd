// The two conversion runs as the window starts them. The program's implementation calls the
// export and import runs; tests may script outcomes instead.
#pragma once

#include "export/ExportRun.h"
#include "run/RunFrontEnd.h"

#include <filesystem>

namespace app {

// Where a run of the window works.
struct RunPlaces {
    std::filesystem::path document;        // ArchivoXML (possibly empty)
    std::filesystem::path exchangeDir;     // Horavia's exchange folder
    std::filesystem::path referenceTable;  // NIVELEX.DBF (the export only)
    std::filesystem::path keptResults;     // where the import keeps the result it replaces
};

class Runs {
public:
    virtual ~Runs() = default;
    // Failures are thrown (platform::RunError).
    virtual run::RunOutcome exportRun(const RunPlaces& places, exportrun::FrontEnd& frontEnd) = 0;
    virtual run::RunOutcome importRun(const RunPlaces& places, run::RunFrontEnd& frontEnd) = 0;
};

}  // namespace app
