// Hooks for tests of the table engine: make its writes fail as on a full disk, or its tables
// reach their size limit sooner.
#pragma once

#include <cstdint>

namespace dbf::testing {

// From now on every write of the engine, in any table of this process, succeeds for `bytes`
// more bytes in total; the write that crosses the limit stores what still fits and fails with
// "no queda espacio en el disco" (ENOSPC), and so does every write after it.
void failWritesAfter(std::uint64_t bytes);

// Writes succeed again.
void stopFailingWrites();

// From now on a table file may not pass `bytes` (instead of 2 GiB).
void limitTableSize(std::uint64_t bytes);
void stopLimitingTableSize();

}  // namespace dbf::testing
