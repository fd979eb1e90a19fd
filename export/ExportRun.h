// The export run: the school exchange document becomes the nine timetable tables that Horavia
// builds its timetable on.
#pragma once

#include "export/FrameQuestion.h"
#include "run/RunFrontEnd.h"
#include "run/RunHooks.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {
class ExchangeDocument;
}

namespace exportrun {

inline constexpr std::string_view kNivelexNoEncontrado =
    "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale DUZEZEROZARADIRUZIDU";

class FrontEnd : public virtual run::RunFrontEnd {
public:
    // Lets the user answer the frame question (the Plantillas dialog). Called, after
    // question.open(), only when the document holds two or more frames and the settings name
    // none, and again after every closing the question refused. Returning with the question
    // still open gives the choice up.
    virtual void askFrames(FrameQuestion& question) = 0;
};

struct ExportSettings {
    std::filesystem::path document;        // ArchivoXML
    std::filesystem::path exchangeDir;     // Horavia's C:\KTEMP
    std::filesystem::path referenceTable;  // NIVELEX.DBF, normally beside the program
    // Frames named beforehand (the batch tool's options): the question is answered with them,
    // whatever the number of frames, and nobody is asked.
    std::optional<GivenFrames> frames = std::nullopt;
    run::RunHooks hooks = {};              // a test's; none in the programs
};

// What keeps `file` from serving as the reference table (missing, a folder, damaged, without a
// field the export reads); empty when nothing.
std::string referenceTableProblem(const std::filesystem::path& file);

// From the input tests to "Proceso finalizado". Messages and the frame question go through
// `frontEnd`; a failure inside a step is a platform::RunError (tables already written stay).
run::RunOutcome runExport(const ExportSettings& settings, FrontEnd& frontEnd);

}  // namespace exportrun
