// What a run needs from the program that started it (window or command line): show one of the
// system's messages, and show that it is busy. A run never shows anything itself.
#pragma once

#include "run/RunSummary.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// How a run ended, for the front end's outcome code and buttons. A failure is not an outcome:
// it is a platform::RunError thrown out of the run.
enum class RunOutcome {
    Finished,    // every step ran; "Proceso finalizado" was shown
    NoDocument,  // "No existe archivo" was shown (outcome -1 in host mode)
    Cancelled,   // the user gave up a question of the run; its message was shown (-1 too)
    Stopped,     // the run stopped with one of its own messages, which was shown
};

namespace messages {
inline constexpr std::string_view kNoExisteArchivo = "No existe archivo";
inline constexpr std::string_view kProcesoFinalizado = "Proceso finalizado";
// Shown by every front end when memory runs out, whatever the run was doing.
inline constexpr std::string_view kOutOfMemory = "No hay memoria suficiente para terminar el proceso.";
}  // namespace messages

// What a run found, before it replaced anything, that makes its result doubtful: a result worse
// than the one it would replace, or one made from inputs that do not belong together.
struct Doubts {
    std::string run;                      // the command word: "importar"
    std::filesystem::path replaced;       // what going on replaces (it may not exist yet)
    std::vector<SummaryWarning> reasons;  // one each: what is wrong and what to do about it
};

class RunFrontEnd {
public:
    virtual ~RunFrontEnd() = default;
    // A modal message; returns when the user has read it. The text is UTF-8.
    virtual void showMessage(const std::string& text) = 0;
    // true while the run works (hourglass cursor), false when it has stopped working.
    virtual void setBusy(bool busy) = 0;
    // The end of a finished run: "Proceso finalizado" and what the run did. By default the
    // message alone, with the warnings under it when there are any.
    virtual void showFinished(const RunSummary& summary);
    // The exchange folder is missing or is not a folder; `problem` says which. The front end may
    // offer the user to choose another and return it (the run then goes on there); nothing, and
    // the run shows `problem` and stops. By default nothing.
    virtual std::optional<std::filesystem::path> chooseExchangeFolder(const std::string& problem);
    // Before the run replaces anything: true lets it go on despite `doubts` (the reasons then
    // stay in its summary); false stops it, with nothing replaced. By default the run stops,
    // after stoppedByDoubtsMessage() was shown.
    virtual bool goOnDespite(const Doubts& doubts);
};

// The exchange folder a run can use: `dir`, or the one the front end's user chose instead when
// `dir` is missing or is no folder. Nothing when there is none: the problem, followed by
// `ending` ("; no se ha modificado ninguna tabla."), was shown.
std::optional<std::filesystem::path> usableExchangeFolder(std::filesystem::path dir, RunFrontEnd& frontEnd,
                                                          const std::string& ending);

// "No existe archivo", and the path the run looked at on a line of its own.
std::string noDocumentMessage(const std::filesystem::path& document);

// The reasons, one line "- …" each.
std::string doubtLines(const Doubts& doubts);
// The run stopped before replacing anything, and why.
std::string stoppedByDoubtsMessage(const Doubts& doubts);
// Whether to go on and replace anyway, and why one should not.
std::string doubtsQuestion(const Doubts& doubts);

// How many names of each sort of change a message box shows; the batch tool shows all it keeps.
inline constexpr std::size_t kShortChangeExamples = 3;

// "Proceso finalizado", then what the run did (with `withDetails`), then the warnings when there
// are any, each after `bullet`.
std::string finishedMessage(const RunSummary& summary, bool withDetails, std::string_view bullet = "- ");

}  // namespace run
