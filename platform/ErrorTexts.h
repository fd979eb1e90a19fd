// The C library's error numbers (errno) in Spanish, on every system, for messages that follow a
// file name: the words of the Spanish system texts, with "archivo" and "carpeta" as the rest of
// the program says.
#pragma once

#include <string>

namespace platform {

// The Spanish words for `error`, an errno value; "error del sistema número N" for a number
// without words, so that no text of the system's own language ever reaches the user.
std::string cLibraryErrorText(int error);

}  // namespace platform
