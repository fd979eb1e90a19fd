// The export run: the school exchange document becomes the nine timetable tables that Horavia
// builds its timetable on.
#pragma once

#include "run/RunFrontEnd.h"
#include "run/RunHooks.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {
class ExchangeDocument;
}

namespace exportrun {

inline constexpr std::string_view kNivelexNoEncontrado =
    "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale DUZEZEROZARADIRUZIDU";

// What the time-frame question gave back: the closing check's two results, or that the user
// gave up (the run then stops).
struct FrameAnswer {
    bool cancelled = false;
    bool eleccionValida = false;
    std::string marcosElegidos;  // cp1252, one 10-character piece per chosen frame
    // The chosen frame records by their place in the document, from 0, when the question knows
    // them (the list of the dialog does): they tell apart records that share a code.
    std::vector<std::size_t> positions;
};

class FrontEnd : public virtual run::RunFrontEnd {
public:
    // Asks which one or two frames of the document to use; called only when the document holds
    // two or more, and again after every answer that is not valid.
    virtual FrameAnswer askFrames(const std::filesystem::path& document) = 0;

    // The run's own loaded document, with the exchange folder held, before anything is asked or
    // written. A front end told the frames beforehand (the batch tool's --marco) checks them here;
    // a text given back stops the run with that message, and no table is touched.
    virtual std::string checkDocument(exchange::ExchangeDocument&) { return {}; }
};

struct ExportSettings {
    std::filesystem::path document;        // ArchivoXML
    std::filesystem::path exchangeDir;     // Horavia's C:\KTEMP
    std::filesystem::path referenceTable;  // NIVELEX.DBF, normally beside the program
    run::RunHooks hooks = {};              // a test's; none in the programs
};

// What keeps `file` from serving as the reference table (missing, a folder, damaged, without a
// field the export reads); empty when nothing.
std::string referenceTableProblem(const std::filesystem::path& file);

// From the input tests to "Proceso finalizado". Messages and the frame question go through
// `frontEnd`; a failure inside a step is a platform::RunError (tables already written stay).
run::RunOutcome runExport(const ExportSettings& settings, FrontEnd& frontEnd);

}  // namespace exportrun
