// The time-frame question's logic: the frames offered, what is shown for one of them, and the
// check made when the question closes.
#include "export/FrameChoice.h"

#include "exchange/ExchangeDocument.h"
#include "platform/RunError.h"
#include "text/Clipper.h"

#include <algorithm>

namespace exportrun {

// A RunError while loading leaves m_loaded false and every list empty; other exceptions are not
// caught here.
FrameChoice::FrameChoice(const std::filesystem::path& document) {
    std::optional<exchange::ExchangeDocument> loadedDocument;
    try {
        loadedDocument.emplace(exchange::ExchangeDocument::load(document));
    } catch (const platform::RunError&) {
        return;
    }
    m_loaded = true;
    for (const auto& record : loadedDocument->records(exchange::blocks::JORNADAS_ESCOLARES))
        m_frames.push_back({record.field(0), record.field(1), record.field(2), record.field(3)});
    for (const auto& record : loadedDocument->records(exchange::blocks::TRAMOS_HORARIOS))
        m_slots.push_back({record.field(4), record.field(1)});
    // With a single frame record no code is offered and details() shows "-"; with a single slot
    // record slotCaptions() gives nothing.
    m_enoughFrames = m_frames.size() > 1;
    m_enoughSlots = m_slots.size() > 1;
    if (m_enoughFrames)
        for (const auto& frame : m_frames) m_codes.push_back(frame.code);
}

std::vector<std::string> FrameChoice::recordCodes() const {
    std::vector<std::string> codes;
    for (const auto& frame : m_frames) codes.push_back(frame.code);
    return codes;
}

FrameDetails FrameChoice::details(std::string_view code) const {
    FrameDetails shown;
    if (!m_enoughFrames) return shown;
    // The loop does not stop at a match, so the last record with that code is the one shown.
    for (const auto& frame : m_frames)
        if (frame.code == code) shown = {frame.name, frame.startDate, frame.endDate};
    return shown;
}

std::optional<std::vector<std::string>> FrameChoice::slotCaptions(std::string_view code) const {
    if (!m_enoughSlots) return std::nullopt;
    std::vector<std::string> captions;
    // A code with no slot gives an empty list rather than nothing.
    for (const auto& slot : m_slots)
        if (slot.frameCode == code) captions.push_back(slot.caption);
    return captions;
}

ClosingCheck FrameChoice::close(const std::vector<std::string>& items,
                                const std::vector<bool>& selected) {
    ClosingCheck check;
    check.eleccionValida = true;
    // Items past the end of `selected` count as not selected; extra entries in `selected` are
    // ignored.
    const auto isSelected = [&](std::size_t i) { return i < selected.size() && selected[i]; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < items.size(); ++i) count += isSelected(i) ? 1 : 0;
    // The choice is valid only for one or two selected items.
    if (count > 2) {
        check.message = kDemasiadosMarcos;
        check.eleccionValida = false;
    } else if (count < 1) {
        check.message = kAlMenosUnMarco;
        check.eleccionValida = false;
    }
    // The pieces and positions are filled even when the count is refused. "ABC" becomes "ABC"
    // followed by 7 blanks; a 12-character item keeps its first 10.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!isSelected(i)) continue;
        std::string piece = text::Left(items[i], 10);
        piece.resize(10, ' ');
        check.marcosElegidos += piece;
        check.positions.push_back(i);
    }
    return check;
}

}  // namespace exportrun
