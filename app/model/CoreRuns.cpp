// The runs' settings from the places the window decided.
#include "app/model/CoreRuns.h"

#include "import/ImportRun.h"
#include "import/TimetablePage.h"

namespace app {

run::RunOutcome CoreRuns::exportRun(const RunPlaces& places, exportrun::FrontEnd& frontEnd) {
    return exportrun::runExport({places.document, places.exchangeDir, places.referenceTable}, frontEnd);
}

run::RunOutcome CoreRuns::importRun(const RunPlaces& places, run::RunFrontEnd& frontEnd) {
    importrun::ImportSettings settings;
    settings.document = places.document;
    settings.exchangeDir = places.exchangeDir;
    settings.keptResults = places.keptResults;
    // The window always leaves the page beside the result; the finished box offers to open it.
    settings.timetablePage = importrun::timetablePagePathFor(importrun::resultPathFor(places.document));
    return importrun::runImport(settings, frontEnd).outcome;
}

}  // namespace app
