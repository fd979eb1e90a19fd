// The time-frame question without any toolkit: the frames offered, what is shown for the frame
// clicked last, the selection, and the one check that turns a selection into the frames the
// export applies. The Plantillas dialogs only draw it and forward clicks to it; the batch tool
// answers it with its options.
#pragma once

#include "export/FrameSelection.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {
class ExchangeDocument;
}

namespace exportrun {

inline constexpr std::string_view kDemasiadosMarcos =
    "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios";
inline constexpr std::string_view kAlMenosUnMarco = "Debe al menos seleccionar 1 Marco Horario.";

// The details shown for the frame clicked last; "-" where no frame record matches.
struct FrameDetails {
    std::string name = "-";
    std::string startDate = "-";
    std::string endDate = "-";
};

// Frames named before the run, as the batch tool's --marco and --marco-n options name them.
struct GivenFrames {
    std::vector<std::string> codes;   // cp1252, compared exactly with the codes of the list
    std::vector<std::size_t> places;  // places in the list, from 0
};

class FrameQuestion {
public:
    enum class State {
        Open,     // being answered, or left without a closing
        Chosen,   // selection() holds the frames
        Refused,  // the closing check refused the selection: the user is asked again
        GivenUp,  // the user gave the choice up: the export stops
        Stopped,  // the answer cannot be applied: the export stops with stopMessage()
    };

    // Takes the frame and slot records of the run's loaded document; `documentFile` is only named
    // in messages.
    FrameQuestion(exchange::ExchangeDocument& document, std::filesystem::path documentFile);

    const std::filesystem::path& documentFile() const { return m_documentFile; }
    std::size_t frameCount() const { return m_frames.size(); }
    // Two or more frame records: the user chooses. With one, the export takes it (onlyFrame).
    bool offersChoice() const { return m_frames.size() > 1; }
    // The document's single frame record: its code, trimmed, as the choice of the export. A code
    // of exactly 20 characters reads as two codes of 10, as a choice of two frames does. Needs a
    // frame record.
    FrameSelection onlyFrame() const;

    // One showing of the dialog: nothing selected, the first frame shown, no slot listed before.
    void open();

    // ListBox2 (and the hidden ComboBoxPlantilla): position 0 of every frame record, untrimmed,
    // in document order; empty when the document holds fewer than two. Texts are cp1252.
    const std::vector<std::string>& items() const { return m_items; }

    // The item clicked last, whose details and slots are shown; -1 for none.
    int shownItem() const { return m_shown; }
    void show(int item);
    // Name, start and end date of the last frame record whose code is the shown item's.
    const FrameDetails& details() const { return m_details; }
    // Captions (position 1) of the slots whose position 4 is the shown item's code, in document
    // order. With fewer than two slot records the list keeps what it held.
    const std::vector<std::string>& slotCaptions() const { return m_captions; }

    void setSelected(std::size_t item, bool selected);
    bool isSelected(std::size_t item) const { return item < m_selected.size() && m_selected[item]; }

    // Continuar: the closing check of the selection. Gives the message the dialog shows, empty
    // when none (the frames are chosen, or the answer is stopped and the export tells why).
    std::string close();
    // The close box or Escape.
    void giveUp();
    // The batch tool's answer. There is nobody to ask again, so any refusal stops the export.
    void answer(const GivenFrames& given);

    State state() const { return m_state; }
    // The chosen frames, when state() is Chosen.
    const std::optional<FrameSelection>& selection() const { return m_selection; }
    const std::string& stopMessage() const { return m_stopMessage; }  // UTF-8

private:
    struct Frame { std::string code, name, startDate, endDate; };
    struct Slot { std::string frameCode, caption; };

    std::vector<std::size_t> selectedItems() const;
    std::string countProblem(std::size_t count) const;
    void choose(const std::vector<std::size_t>& items, bool byCode);
    std::string recordsByCode(std::vector<FrameSelection::Frame>& chosen) const;
    std::string sameCodeProblem(const std::vector<FrameSelection::Frame>& chosen) const;
    std::string describedRecord(std::size_t index) const;
    std::string codeList() const;
    void stop(std::string message);
    std::string answerOnlyFrame(const GivenFrames& given) const;
    std::string answerProblem(const GivenFrames& given) const;

    std::filesystem::path m_documentFile;
    std::vector<Frame> m_frames;
    std::vector<Slot> m_slots;
    std::vector<std::string> m_items;
    std::vector<bool> m_selected;
    int m_shown = -1;
    FrameDetails m_details;
    std::vector<std::string> m_captions;
    State m_state = State::Open;
    std::optional<FrameSelection> m_selection;
    std::string m_stopMessage;
};

}  // namespace exportrun
