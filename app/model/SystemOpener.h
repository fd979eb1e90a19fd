// Opening a file or a folder in the program the desktop uses for it (the browser for the
// timetable page, the file manager for a folder): xdg-open on Linux, ShellExecuteW on Windows.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace app {

// Opens `target`; empty when the opener was started, otherwise what to tell the user (Spanish).
using OpenInSystem = std::function<std::string(const std::filesystem::path& target)>;

// The system's opener. On Linux it runs the xdg-open found on PATH, without waiting for it: some
// desktops keep it running as long as the browser.
std::string openInSystem(const std::filesystem::path& target);

}  // namespace app
