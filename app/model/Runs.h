// The two conversion runs as the window starts them. The program's implementation calls the
// export and import runs; tests may script outcomes instead.
#pragma once

#include "export/ExportRun.h"
#include "stores/RunFrontEnd.h"

#include <filesystem>

namespace app {

// Where a run of the window works.
struct RunPlaces {
    std::filesystem::path document;        // ArchivoXML (possibly empty)
    std::filesystem::path exchangeDir;     // Horavia's exchange folder
    std::filesystem::path referenceTable;  // NIVELEX.DBF (the export only)
};

class Runs {
public:
    virtual ~Runs() = default;
    // Failures are thrown (stores::RunError).
    virtual stores::RunOutcome exportRun(const RunPlaces& places, exportrun::FrontEnd& frontEnd) = 0;
    virtual stores::RunOutcome importRun(const RunPlaces& places, stores::RunFrontEnd& frontEnd) = 0;
};

}  // namespace app
