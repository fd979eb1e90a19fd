// Error words, path texts, the program file, the environment and the user's folders on POSIX.
#include "platform/ErrorTexts.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "text/LetterCase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

// The length of the UTF-8 sequence at `s[i]`, or 0 when the bytes there are not one.
std::size_t utf8SequenceAt(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // 0xC0 and 0xC1 can start only overlong two-byte forms, and 0xF5 and above would lie beyond
    // U+10FFFF, so these get 0. Example: "é" is C3 A9, which gives 2.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A sequence cut off by the end of the string is not one.
    if (length == 0 || i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    if (length == 3) {  // no overlong forms, no surrogates
        if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
        if (lead == 0xED && byte(i + 1) >= 0xA0) return 0;
    }
    // F0 with a second byte below 0x90 would be an overlong form, and F4 with 0x90 or above would
    // be past U+10FFFF. Example: F4 90 80 80 would be U+110000, which gives 0.
    if (length == 4) {
        if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;
        if (lead == 0xF4 && byte(i + 1) >= 0x90) return 0;
    }
    return length;
}

}  // namespace

std::string errorText(Error error) { return cLibraryErrorText(error); }

// The value is used as an errno whatever the code's category is.
std::string errorText(const std::error_code& error) { return errorText(error.value()); }

Error noSpaceError() { return ENOSPC; }
bool isNotFound(Error error) { return error == ENOENT; }
bool isAlreadyThere(Error error) { return error == EEXIST; }
// A read-only file system counts as access denied.
bool isAccessDenied(Error error) { return error == EACCES || error == EPERM || error == EROFS; }
bool isInUse(Error error) { return error == EBUSY || error == ETXTBSY; }

// Valid UTF-8 is copied as it is, and each other byte is written as \x and two uppercase hex
// digits. Example: the bytes a, FF, b give the text a\xFFb.
std::string pathText(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t length = utf8SequenceAt(bytes, i)) {
            shown.append(bytes, i, length);
            i += length;
            continue;
        }
        static const char digits[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 0xF];
    }
    return shown;
}

// POSIX paths are bytes, so the UTF-8 is used as it is.
std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

// The raw bytes of the name, without the escaping of pathText().
std::string fileNameOf(const std::filesystem::path& path) { return path.filename().native(); }

std::filesystem::path programFile() {
    std::error_code error;
    // /proc/self/exe is Linux's link to the running program. A failure throws RunError rather than
    // returning an empty path.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw RunError("No se puede saber en qué carpeta está el programa: " +
                       errorText(error));
    return program;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one are treated the same.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::filesystem::path homeFolder() {
    // HOME comes first, then the user's passwd entry, and "/" when both are missing.
    if (auto home = environment("HOME")) return *home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? std::filesystem::path(user->pw_dir)
                                                      : std::filesystem::path("/");
}

std::filesystem::path userSettingsFolder() {
    // Only an absolute XDG_CONFIG_HOME counts, as the XDG rules say.
    if (auto config = environment("XDG_CONFIG_HOME"); config && config->front() == '/') return *config;
    return homeFolder() / ".config";
}

std::filesystem::path userDataFolder() {
    // The same rule as for XDG_CONFIG_HOME. front() always has a character, because environment()
    // never gives an empty string.
    if (auto data = environment("XDG_DATA_HOME"); data && data->front() == '/') return *data;
    return homeFolder() / ".local" / "share";
}

std::uint32_t processId() { return static_cast<std::uint32_t>(::getpid()); }

std::filesystem::path horaviaExchangeFolder() {
    const auto prefix = environment("WINEPREFIX");
    const auto driveC = (prefix ? std::filesystem::path(*prefix) : homeFolder() / ".wine") /
                        "dosdevices" / "c:";
    // Any letter case, as on drive C: itself; "KTEMP" first, then the first in byte order.
    std::optional<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(driveC, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = fileNameOf(it->path());
        if (!text::EqualIgnoringAsciiCase(name, "KTEMP")) continue;
        // Example: with "ktemp" and "Ktemp", "Ktemp" is kept, since uppercase sorts first in
        // bytes. An exact "KTEMP" wins over both. An error while listing ends the loop and falls
        // back to "KTEMP".
        if (!found || name == "KTEMP" || (*found != "KTEMP" && name < *found)) found = name;
    }
    return driveC / (found ? *found : std::string("KTEMP"));
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    // Skips argv[0], the program name. With argc 0 the vector is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void printText(bool toStandardError, std::string_view text) {
    std::FILE* stream = toStandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    // Flushing after every text keeps output in order between stdout and stderr.
    std::fflush(stream);
}

}  // namespace platform
