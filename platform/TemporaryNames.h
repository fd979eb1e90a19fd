// The names of the program's temporary files, short whatever file they stand in for, and how to
// recognise them when cleaning up: exactly the names the program makes, those of earlier versions
// included, and never a name a user could have given a file of their own.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// ".~dzd-<process>-<n>.tmp", new at every call within the process.
std::string temporaryName();

// True for a name temporaryName() makes, in this process or any other.
bool isTemporaryName(std::string_view name);

// True for the name earlier versions gave the temporary file that was to become `target`:
// "." + target + "." + process + "-" + n + ".tmp". Only a target the caller names counts, so that
// ".acta.odt.2024-09.tmp" of a user is never taken for one.
bool isEarlierTemporaryName(std::string_view name, std::string_view target);

// "<process>-<n>" as the program writes them: decimal numbers without leading zeros.
bool isProcessAndCounter(std::string_view text);

}  // namespace platform
