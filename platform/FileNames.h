// File names in the exchange directory and the program folder. Horavia and Veltrana come from a
// file system that ignores letter case, so "SOLUC.DBF", "soluc.dbf" and "Soluc.Dbf" name the
// same table here too, whatever the file system underneath does.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// ASCII letters compared without their case; every other byte as it is.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The entry of `dir` whose name equals `name` ignoring ASCII letter case. An exact match wins;
// among other matches the first in byte order is taken. Nothing when there is none (or `dir`
// cannot be read).
std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& dir,
                                                          std::string_view name);

// Every entry of `dir` whose name equals `name` ignoring ASCII letter case, in byte order.
std::vector<std::filesystem::path> filesIgnoringCase(const std::filesystem::path& dir,
                                                     std::string_view name);

bool fileExistsIgnoringCase(const std::filesystem::path& dir, std::string_view name);


// The folder of the running program file (reference table, Horavia.ini, help file).
std::filesystem::path programFolder();

// Where Horavia's C:\KTEMP is: $KTEMP when set; otherwise the KTEMP folder on Wine's drive C:
// ($WINEPREFIX, else ~/.wine, through dosdevices/c:). The folder is never created.
std::filesystem::path defaultExchangeDir();

}  // namespace platform
