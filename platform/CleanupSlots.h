// The paths to remove if the program is interrupted, in a fixed table that a signal handler (or
// Windows' console control handler) can walk without allocating or taking a lock. Both platforms'
// CleanupOnInterrupt keep their registrations here.
#pragma once

#include <filesystem>

namespace platform::cleanup {

using Char = std::filesystem::path::value_type;

// Keeps a copy of the path and returns its slot, or -1 when memory or slots ran out (the path is
// then left to the next run's cleanup of dead runs' files).
int take(const std::filesystem::path& path, bool folder);

// Forgets the slot's path (nothing is removed); -1 is ignored.
void release(int slot);

// Hands every registered path to remove once, the files before the folders, and forgets it.
void drain(void (*remove)(const Char* path, bool folder));

}  // namespace platform::cleanup
