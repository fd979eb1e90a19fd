// What stands where a table goes. The export replaces and removes table files by name; a folder,
// a link or a device that bears such a name is the user's, not a table, and is never moved.
#pragma once

#include "exchange/ExchangeFolder.h"

#include <string>
#include <vector>

namespace exchange {

// The message for the first of `fileNames` ("PROFT.DBF", in any letter case in the folder) that
// is there and is not a plain file; empty when there is none. The message ends saying that no
// table has changed.
std::string nonFileWhereTableGoes(const ExchangeFolder& folder, const std::vector<std::string>& fileNames);

}  // namespace exchange
