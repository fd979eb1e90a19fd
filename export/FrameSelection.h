// The one or two time frames the export applies, as the frame question hands them to the step
// that writes DIASHORAST and PERIODOS.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exportrun {

class FrameSelection {
public:
    struct Frame {
        std::string code;     // cp1252, trimmed, at most 10 characters: compared with the slots'
        std::size_t record;   // its JORNADAS_ESCOLARES record, from 0 in document order
    };

    // A second frame exists only when two were chosen, so with one frame a slot or frame record
    // without a code is not taken for a second frame.
    explicit FrameSelection(Frame first, std::optional<Frame> second = std::nullopt)
        : m_first(std::move(first)), m_second(std::move(second)) {}

    const Frame& first() const { return m_first; }
    const std::optional<Frame>& second() const { return m_second; }

    bool isFirst(std::string_view code) const { return code == m_first.code; }
    bool isSecond(std::string_view code) const { return m_second && code == m_second->code; }
    bool contains(std::string_view code) const { return isFirst(code) || isSecond(code); }

    // The chosen records in document order, each once.
    std::vector<std::size_t> records() const {
        std::vector<std::size_t> places{m_first.record};
        if (m_second && m_second->record != m_first.record) places.push_back(m_second->record);
        std::sort(places.begin(), places.end());
        return places;
    }

private:
    Frame m_first;
    std::optional<Frame> m_second;
};

}  // namespace exportrun
