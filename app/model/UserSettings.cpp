// The user's settings file, read and written with the program's own ini routines.
#include "app/model/UserSettings.h"

#include "app/model/ProfileWriter.h"
#include "app/model/WindowTexts.h"
#include "platform/System.h"

#include <system_error>

namespace app {
namespace {

constexpr std::string_view kSection = "Carpetas";

// The name as the file keeps it, so that reading it back gives the same path.
std::string storedForm(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::filesystem::path UserSettings::defaultFile() {
    return platform::userSettingsFolder() / kApplicationTitle / (std::string(kApplicationTitle) + ".ini");
}

std::optional<std::filesystem::path> UserSettings::path(std::string_view key) const {
    const auto unsaved = m_unsaved.find(key);
    const auto value = unsaved != m_unsaved.end() ? std::optional(unsaved->second)
                                                  : readProfileString(m_file, kSection, key);
    if (!value || value->empty()) return std::nullopt;
    return platform::pathFromUtf8(*value);
}

std::string UserSettings::set(std::string_view key, const std::filesystem::path& value) {
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (writeProfileString(m_file, kSection, key, storedForm(value))) {
        m_unsaved.erase(std::string(key));
        return {};
    }
    m_unsaved[std::string(key)] = storedForm(value);
    return "No se puede guardar la configuración en " + platform::pathText(m_file) +
           ": se usará solo hasta que se cierre el programa.";
}

}  // namespace app
