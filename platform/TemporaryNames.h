// The names of the program's temporary files, short whatever file they stand in for, and how to
// recognise them (those of earlier versions of the program included) when cleaning up.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// ".~dzd-<process>-<n>.tmp", new at every call within the process.
std::string temporaryName();

// True for a name temporaryName() makes, and for the ".<file>.<process>-<n>.tmp" names of
// earlier versions.
bool isTemporaryName(std::string_view name);

}  // namespace platform
