// Which time frames the export applies: asked before any table is written, and refused when a
// chosen code belongs to more than one frame record (its slots could not be told apart).
#include "export/ExportSteps.h"

#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <algorithm>

namespace exportrun {
namespace {

// Each frame code takes a fixed piece of 10 characters in the question's answer, so a 20-character
// answer carries two codes.
constexpr std::size_t kPiece = 10;

// An answer that is neither cancelled nor valid asks again, with no limit on the number of tries.
std::optional<FrameAnswer> askUntilValid(const std::filesystem::path& documentFile, FrontEnd& frontEnd) {
    for (;;) {
        FrameAnswer answer = frontEnd.askFrames(documentFile);
        if (answer.cancelled) return std::nullopt;
        if (answer.eleccionValida) return answer;
    }
}

ChosenFrames framesOf(const std::string& choice) {
    // Only an answer of exactly 20 characters gives two codes: "ORD       EXT       " gives "ORD"
    // and "EXT". Any other length keeps the trimmed first 10 characters with no second code, and
    // an empty choice gives an empty first code.
    if (choice.size() == 2 * kPiece)
        return {text::AllTrim(choice.substr(0, kPiece)), text::AllTrim(choice.substr(kPiece)), {}};
    return {text::AllTrim(text::Left(choice, kPiece)), std::nullopt, {}};
}

// "el 1 («Ordinario», del 01/09/2025 al 30/06/2026)"
std::string describedRecord(const exchange::DocumentRecord& frame, std::size_t index) {
    // The index is shown counting from 1. Fields 1, 2 and 3 of the record are trimmed and
    // converted from code page 1252 to UTF-8.
    return "el " + std::to_string(index + 1) + " («" + text::utf8FromCp1252(frame.trimmed(1)) +
           "», del " + text::utf8FromCp1252(frame.trimmed(2)) + " al " +
           text::utf8FromCp1252(frame.trimmed(3)) + ")";
}

std::string listed(const std::vector<std::string>& items) {
    std::string list;
    // ["a"] gives "a", ["a","b"] gives "a y b", and ["a","b","c"] gives "a, b y c".
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " y " : ", ") + items[i];
    return list;
}

// The chosen records found by their codes; a message when a code names several of them.
std::string recordsByCode(const std::vector<exchange::DocumentRecord>& frames, ChosenFrames& chosen) {
    // The first code is always looked up, the second only when present. Every record matching a
    // code is appended to chosen.records, and a code that matches no record adds nothing and
    // raises no message.
    for (const std::optional<std::string>& code : {std::optional(chosen.first), chosen.second}) {
        if (!code) continue;
        std::vector<std::string> named;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].trimmed(0) != *code) continue;
            named.push_back(describedRecord(frames[i], i));
            chosen.records.push_back(i);
        }
        // With two or more matches the message is returned at once, and the caller then discards
        // the partly filled records.
        if (named.size() < 2) continue;
        return "El código de marco horario «" + text::utf8FromCp1252(*code) + "» lo tienen " +
               std::to_string(named.size()) + " registros de JORNADAS_ESCOLARES: " + listed(named) +
               ". No se sabe cuál de ellos se ha elegido; elija uno por su posición en la lista "
               "de marcos, o corrija el documento en Veltrana. No se ha modificado ninguna tabla.";
    }
    // Sorting puts the records in document order whatever order the codes were given in.
    std::sort(chosen.records.begin(), chosen.records.end());
    return {};
}

// The records the question named by place, checked against their codes.
std::string recordsByPlace(const std::vector<exchange::DocumentRecord>& frames,
                           const std::vector<std::size_t>& positions, ChosenFrames& chosen) {
    // Positions count from 0 (the message adds 1). Any position past the last record is refused
    // before chosen.records is set.
    for (const auto position : positions)
        if (position >= frames.size())
            return "El marco horario elegido (posición " + std::to_string(position + 1) +
                   ") no está en el documento. No se ha modificado ninguna tabla.";
    chosen.records = positions;
    std::sort(chosen.records.begin(), chosen.records.end());
    // Two chosen frames with the same code are refused, because their slots could not be told
    // apart by code.
    if (chosen.second && chosen.first == *chosen.second)
        return "Los dos marcos horarios elegidos, " + describedRecord(frames[chosen.records[0]], chosen.records[0]) +
               " y " + describedRecord(frames[chosen.records[1]], chosen.records[1]) +
               ", tienen el mismo código «" + text::utf8FromCp1252(chosen.first) +
               "»: sus tramos horarios no se pueden separar. Elija uno solo, o corrija el "
               "documento en Veltrana. No se ha modificado ninguna tabla.";
    return {};
}

}  // namespace

FrameDecision decideFrames(exchange::ExchangeDocument& document,
                           const std::filesystem::path& documentFile, FrontEnd& frontEnd) {
    const auto frames = document.records(exchange::blocks::JORNADAS_ESCOLARES);
    // With fewer than two frames no question is asked. A single frame's code is taken with record
    // 0, and no frames gives an empty code and no records.
    if (frames.size() < 2) {
        ChosenFrames chosen = framesOf(frames.empty() ? std::string() : frames.front().trimmed(0));
        if (!frames.empty()) chosen.records = {0};
        return {std::move(chosen), {}, false};
    }
    auto answer = askUntilValid(documentFile, frontEnd);
    // Only a cancellation sets the third member to true; a refused choice returns its message with
    // false.
    if (!answer)
        return {std::nullopt, "Exportación cancelada: no se ha elegido ningún marco horario. "
                              "No se ha modificado ninguna tabla.", true};
    ChosenFrames chosen = framesOf(answer->marcosElegidos);
    // When the answer names positions, those decide and the codes are only checked against them;
    // otherwise the records are found by code.
    const std::string problem = answer->positions.empty()
                                    ? recordsByCode(frames, chosen)
                                    : recordsByPlace(frames, answer->positions, chosen);
    if (!problem.empty()) return {std::nullopt, problem, false};
    return {std::move(chosen), {}, false};
}

}  // namespace exportrun
