// The files this process has open through platform::File on Windows, found again by identity: Windows
// renames and removes a file that is open (without delete sharing) only through a handle to it.
#pragma once

#include <filesystem>

namespace platform {

// Handles are kept as void*, the HANDLE of the Windows API, so that this header needs no
// system header. `canDelete`: the handle was opened with delete access.
void noteHeld(void* handle, bool canDelete);
void forgetHeld(void* handle);

// True when this process has the file at `path` open.
bool isHeld(const std::filesystem::path& path);
// A handle with delete access of this process to the file at `path`; null when it has none.
void* heldHandleFor(const std::filesystem::path& path);

}  // namespace platform
