// The disk as a test makes it misbehave: a change that fails or ends the process there, a disk
// that fills up, files that may not grow past a size. A test hands one to the run, or to the
// file or table it writes; whoever is handed none (the programs users install) uses the disk as
// it is.
#pragma once

#include "platform/System.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace platform {

class DiskFaults {
public:
    virtual ~DiskFaults() = default;

    // Before every change made through it (a file created, written, cut, renamed or removed):
    // 0, or the error the change fails with. It may end the process there, or wait.
    virtual Error beforeChange() { return 0; }

    // How many of `size` bytes a table write may still store; a write cut short fails as on a
    // full disk.
    virtual std::size_t roomFor(std::size_t size) { return size; }

    // The largest a table file may grow on this disk.
    virtual std::uint64_t largestFile() const { return std::numeric_limits<std::uint64_t>::max(); }
};

// 0 without faults; else what `faults` says of the next change.
inline Error beforeChange(DiskFaults* faults) { return faults == nullptr ? 0 : faults->beforeChange(); }

}  // namespace platform
