// The time-frame question's logic: the frames offered, what is shown for one of them, and the
// check that turns the selection into the frames the export applies. A chosen code that belongs
// to more than one frame record is refused when nothing says which record was meant: the slots
// of such records could not be told apart.
#include "export/FrameQuestion.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangeFolder.h"
#include "platform/System.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <algorithm>

namespace exportrun {
namespace {

constexpr std::size_t kPiece = 10;

// A chosen item's code as the tables take it: its first 10 characters, trimmed.
std::string chosenCode(std::string_view item) { return text::AllTrim(text::Left(item, kPiece)); }

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string listed(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " y " : ", ") + items[i];
    return list;
}

std::string nothingToChoose(const std::filesystem::path& document) {
    return "El documento " + platform::pathText(document) +
           " no ofrece ningún Marco Horario que elegir: no se puede leer o tiene menos de dos.";
}

std::string positionList(std::size_t count) {
    return "El documento tiene " + std::to_string(count) + " marcos horarios (posiciones 1 a " +
           std::to_string(count) + ").";
}

}  // namespace

FrameQuestion::FrameQuestion(exchange::ExchangeDocument& document, std::filesystem::path documentFile)
    : m_documentFile(std::move(documentFile)) {
    for (const auto& record : document.records(exchange::blocks::JORNADAS_ESCOLARES))
        m_frames.push_back({record.field(0), record.field(1), record.field(2), record.field(3)});
    for (const auto& record : document.records(exchange::blocks::TRAMOS_HORARIOS))
        m_slots.push_back({record.field(4), record.field(1)});
    if (offersChoice())
        for (const auto& frame : m_frames) m_items.push_back(frame.code);
    open();
}

FrameSelection FrameQuestion::onlyFrame() const {
    const std::string code = text::AllTrim(m_frames.front().code);
    if (code.size() == 2 * kPiece)
        return FrameSelection({chosenCode(code), 0}, FrameSelection::Frame{text::AllTrim(code.substr(kPiece)), 0});
    return FrameSelection({chosenCode(code), 0});
}

void FrameQuestion::open() {
    m_selected.assign(m_items.size(), false);
    m_captions.clear();
    m_state = State::Open;
    m_selection.reset();
    m_stopMessage.clear();
    show(m_items.empty() ? -1 : 0);
}

void FrameQuestion::show(int item) {
    m_shown = item >= 0 && static_cast<std::size_t>(item) < m_items.size() ? item : -1;
    const std::string code = m_shown < 0 ? std::string() : m_items[static_cast<std::size_t>(m_shown)];
    m_details = {};
    if (offersChoice())
        for (const auto& frame : m_frames)
            if (frame.code == code) m_details = {frame.name, frame.startDate, frame.endDate};
    if (m_slots.size() < 2) return;
    m_captions.clear();
    for (const auto& slot : m_slots)
        if (slot.frameCode == code) m_captions.push_back(slot.caption);
}

void FrameQuestion::setSelected(std::size_t item, bool selected) {
    if (item < m_selected.size()) m_selected[item] = selected;
}

std::vector<std::size_t> FrameQuestion::selectedItems() const {
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i]) items.push_back(i);
    return items;
}

std::string FrameQuestion::countProblem(std::size_t count) const {
    if (count > 2) return std::string(kDemasiadosMarcos);
    if (count < 1) return std::string(kAlMenosUnMarco);
    return {};
}

// A document with nothing to choose would keep the user in the question for ever, so its
// closing gives the choice up.
std::string FrameQuestion::close() {
    if (m_items.empty()) {
        m_state = State::GivenUp;
        return nothingToChoose(m_documentFile);
    }
    const auto items = selectedItems();
    if (std::string problem = countProblem(items.size()); !problem.empty()) {
        m_state = State::Refused;
        return problem;
    }
    choose(items, false);
    return {};
}

void FrameQuestion::giveUp() { m_state = State::GivenUp; }

void FrameQuestion::stop(std::string message) {
    m_state = State::Stopped;
    m_stopMessage = std::move(message);
}

// "el 1 («Ordinario», del 01/09/2025 al 30/06/2026)"
std::string FrameQuestion::describedRecord(std::size_t index) const {
    const Frame& frame = m_frames[index];
    return "el " + std::to_string(index + 1) + " («" + text::utf8FromCp1252(text::AllTrim(frame.name)) +
           "», del " + text::utf8FromCp1252(text::AllTrim(frame.startDate)) + " al " +
           text::utf8FromCp1252(text::AllTrim(frame.endDate)) + ")";
}

// A chosen code names the record whose trimmed code it is; none when the code was cut, and then
// the item's own record, which gives no period anyway. A message when the code names several.
std::string FrameQuestion::recordsByCode(std::vector<FrameSelection::Frame>& chosen) const {
    for (auto& frame : chosen) {
        std::vector<std::size_t> named;
        for (std::size_t i = 0; i < m_frames.size(); ++i)
            if (text::AllTrim(m_frames[i].code) == frame.code) named.push_back(i);
        if (named.size() == 1) frame.record = named.front();
        if (named.size() < 2) continue;
        std::vector<std::string> descriptions;
        for (const auto i : named) descriptions.push_back(describedRecord(i));
        return "El código de marco horario «" + text::utf8FromCp1252(frame.code) + "» lo tienen " +
               std::to_string(named.size()) + " registros de JORNADAS_ESCOLARES: " + listed(descriptions) +
               ". No se sabe cuál de ellos se ha elegido; elija uno por su posición en la lista de marcos, o "
               "corrija el documento en Veltrana." + std::string(exchange::kNoTableChanged);
    }
    return {};
}

// Two records chosen by their place must not share a code.
std::string FrameQuestion::sameCodeProblem(const std::vector<FrameSelection::Frame>& chosen) const {
    if (chosen.size() != 2 || chosen[0].code != chosen[1].code) return {};
    return "Los dos marcos horarios elegidos, " + describedRecord(chosen[0].record) + " y " +
           describedRecord(chosen[1].record) + ", tienen el mismo código «" + text::utf8FromCp1252(chosen[0].code) +
           "»: sus tramos horarios no se pueden separar. Elija uno solo, o corrija el documento en Veltrana." +
           std::string(exchange::kNoTableChanged);
}

// The selected items, in list order, become the chosen frames, or the answer is stopped.
void FrameQuestion::choose(const std::vector<std::size_t>& items, bool byCode) {
    std::vector<FrameSelection::Frame> chosen;
    for (const auto item : items) chosen.push_back({chosenCode(m_items[item]), item});
    if (std::string problem = byCode ? recordsByCode(chosen) : sameCodeProblem(chosen); !problem.empty())
        return stop(std::move(problem));
    m_selection.emplace(chosen.front(), chosen.size() > 1 ? std::optional(chosen.back()) : std::nullopt);
    m_state = State::Chosen;
}

std::string FrameQuestion::codeList() const {
    std::string list;
    for (const auto& frame : m_frames) list += (list.empty() ? "" : ", ") + text::utf8FromCp1252(frame.code);
    return "Marcos horarios del documento: " + list + ".";
}

// With one frame record the export takes it: a code given must name it, trimmed or not, and a
// place must be the first.
std::string FrameQuestion::answerOnlyFrame(const GivenFrames& given) const {
    const std::string& code = m_frames.front().code;
    for (const auto& option : given.codes)
        if (option != code && option != text::AllTrim(code))
            return "El documento no tiene el marco horario «" + text::utf8FromCp1252(option) + "». " + codeList();
    for (const auto place : given.places)
        if (place != 0)
            return "El documento no tiene un marco horario en la posición " + std::to_string(place + 1) + ". " +
                   positionList(1);
    return {};
}

// Every code must be an item of the list, and every place inside it.
std::string FrameQuestion::answerProblem(const GivenFrames& given) const {
    for (const auto& code : given.codes)
        if (!contains(m_items, code))
            return "El documento no tiene el marco horario «" + text::utf8FromCp1252(code) + "». " + codeList();
    for (const auto place : given.places)
        if (place >= m_items.size())
            return "El documento no tiene un marco horario en la posición " + std::to_string(place + 1) + ". " +
                   positionList(m_items.size());
    return {};
}

// Given codes select every item with that code, so a code shared by two records is caught;
// places say which record was meant.
void FrameQuestion::answer(const GivenFrames& given) {
    open();
    if (m_frames.empty()) return stop(nothingToChoose(m_documentFile));
    if (!offersChoice()) {
        if (std::string problem = answerOnlyFrame(given); !problem.empty()) return stop(std::move(problem));
        m_selection = onlyFrame();
        m_state = State::Chosen;
        return;
    }
    if (std::string problem = answerProblem(given); !problem.empty()) return stop(std::move(problem));
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_selected[i] = contains(given.codes, m_items[i]) ||
                        std::find(given.places.begin(), given.places.end(), i) != given.places.end();
    const auto items = selectedItems();
    if (std::string problem = countProblem(items.size()); !problem.empty())
        return stop(given.codes.empty() && given.places.empty() ? problem + "\n" + codeList() : problem);
    choose(items, given.places.empty());
}

}  // namespace exportrun
