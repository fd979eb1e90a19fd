// A disk that fills up, or on which a table file may not grow past a size, handed to the one
// table or run a test writes through; everything else in the test uses the disk as it is.
#pragma once

#include "platform/DiskFaults.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace testsupport {

class FailingDisk : public platform::DiskFaults {
public:
    // From now on the table writes handed this disk store `bytes` more in total; the write that
    // crosses the limit stores what still fits and fails with "no queda espacio en el disco",
    // and so does every write after it.
    void fillAfter(std::uint64_t bytes) { m_room = bytes; }
    // Writes succeed again.
    void makeRoom() { m_room.reset(); }
    // A table file may not pass `bytes` (instead of 2 GiB).
    void limitFiles(std::uint64_t bytes) { m_largest = bytes; }

    std::size_t roomFor(std::size_t size) override {
        if (!m_room) return size;
        const auto granted = static_cast<std::size_t>(std::min<std::uint64_t>(*m_room, size));
        *m_room -= granted;
        return granted;
    }
    std::uint64_t largestFile() const override { return m_largest; }

private:
    std::optional<std::uint64_t> m_room;
    std::uint64_t m_largest = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace testsupport
