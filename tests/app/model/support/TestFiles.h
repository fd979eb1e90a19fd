// Files for the window tests: a temporary folder of the test's own, whole files read and written.
#pragma once

#include <filesystem>
#include <string>

namespace apptest {

std::filesystem::path makeTempFolder();
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

}  // namespace apptest
