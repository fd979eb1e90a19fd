// The window program's own settings, kept between starts in the user's settings file (never in
// Horavia.ini): the exchange folder the user chose, the folder of the last school document, and a
// reference table chosen instead of the bundled one. The file is an ini file of our own, written
// at once and whole at every change.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class UserSettings {
public:
    // Where the settings of the user running the program go: the platform's place for them
    // (XDG config folder on Linux, %APPDATA% on Windows), in a folder of the program's.
    static std::filesystem::path defaultFile();

    // Reads nothing yet; a missing or unreadable file means no settings.
    explicit UserSettings(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& file() const { return m_file; }

    std::optional<std::filesystem::path> exchangeFolder() const { return path("Intercambio"); }
    std::optional<std::filesystem::path> documentFolder() const { return path("Documentos"); }
    std::optional<std::filesystem::path> referenceTable() const { return path("Nivelex"); }

    // Each writes the file at once. Empty when done, otherwise what to tell the user: the value
    // then holds until the program ends. An empty path forgets the setting.
    std::string setExchangeFolder(const std::filesystem::path& folder) { return set("Intercambio", folder); }
    std::string setDocumentFolder(const std::filesystem::path& folder) { return set("Documentos", folder); }
    std::string setReferenceTable(const std::filesystem::path& table) { return set("Nivelex", table); }

private:
    std::optional<std::filesystem::path> path(std::string_view key) const;
    std::string set(std::string_view key, const std::filesystem::path& value);

    std::filesystem::path m_file;
    std::map<std::string, std::string, std::less<>> m_unsaved;  // values the file did not take
};

}  // namespace app
