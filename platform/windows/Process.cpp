// Error words, path texts, the program file, the environment, the user's folders and the console
// on Windows. Every name and text crosses the API as UTF-16 and reaches the core as UTF-8.
#include "platform/ErrorTexts.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "platform/windows/Text.h"

#include <windows.h>

#ifndef ERROR_DIRECTORY_NOT_SUPPORTED  // newer than MinGW's headers
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif
#ifndef ERROR_VIRUS_INFECTED
#define ERROR_VIRUS_INFECTED 225L
#endif
#ifndef ERROR_VIRUS_DELETED
#define ERROR_VIRUS_DELETED 226L
#endif
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// The system's own words for `error` in the language `language`; empty when it has none.
std::wstring systemWords(Error error, WORD language) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, FormatMessageW allocates the text itself and stores its
    // address through the buffer argument, which is why the address of `buffer` is passed cast;
    // the text is released with LocalFree.
    wchar_t* buffer = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(error), language,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The null checks cover a call that produced no message in that language: `text` is then
    // empty, which callers take as "no words".
    std::wstring text(buffer != nullptr ? buffer : L"", buffer != nullptr ? length : 0);
    LocalFree(buffer);
    // System messages end in a period and a line break, so trailing CR, LF, periods and spaces are
    // stripped so the text can follow "error del sistema N: " on one line; for example "Foo.\r\n"
    // becomes "Foo".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                             text.back() == L' '))
        text.pop_back();
    return text;
}

// What the system itself says, for codes without a text of ours: its Spanish text where Windows
// has one, else the number alone. A system that answers a request for Spanish in English (as Wine
// may) is not believed, so no English ever reaches the user.
std::string systemText(Error error) {
    // The number is kept in every outcome, so a code with no usable text still shows as, for
    // example, "error del sistema 1234".
    const std::string code = "error del sistema " + std::to_string(error);
    std::wstring spanish;
    // Modern Spanish is tried first, then traditional, then neutral; the first non-empty answer is
    // kept.
    for (const WORD sublanguage : {SUBLANG_SPANISH_MODERN, SUBLANG_SPANISH, SUBLANG_NEUTRAL}) {
        spanish = systemWords(error, MAKELANGID(LANG_SPANISH, sublanguage));
        if (!spanish.empty()) break;
    }
    // When the Spanish answer equals the US English one, the system has fallen back to English,
    // and only the number is returned.
    if (spanish.empty() || spanish == systemWords(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)))
        return code;
    return code + ": " + utf8FromWide(spanish);
}

// The C library's numbers, which some of the standard library's file functions report here.
std::string runtimeErrorText(int error) {
    // C library numbers are mapped onto the matching Windows codes, so the user reads the same
    // Spanish words whichever layer reported the failure; ENOTDIR and EISDIR get the same texts
    // errorText gives for ERROR_DIRECTORY and ERROR_DIRECTORY_NOT_SUPPORTED.
    switch (error) {
    case ENOENT: return errorText(ERROR_FILE_NOT_FOUND);
    case EACCES:
    case EPERM: return errorText(ERROR_ACCESS_DENIED);
    case ENOSPC: return errorText(ERROR_DISK_FULL);
    case EEXIST: return errorText(ERROR_ALREADY_EXISTS);
    case ENOTEMPTY: return errorText(ERROR_DIR_NOT_EMPTY);
    case ENAMETOOLONG: return errorText(ERROR_FILENAME_EXCED_RANGE);
    case EBUSY: return errorText(ERROR_SHARING_VIOLATION);
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EROFS: return errorText(ERROR_WRITE_PROTECT);
    case EIO: return errorText(ERROR_IO_DEVICE);
    default: return cLibraryErrorText(error);
    }
}

// An unset variable and one set to the empty string both give an empty result, since
// GetEnvironmentVariableW returns 0 for both.
std::wstring variable(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(0);
        // A buffer that is too small makes the call return the size needed including the
        // terminating null, so the loop grows to that and asks again; a fitting call returns the
        // length without the null. For a 300-character value: 301, resize to 301, then 300, which
        // is below 301, so the first 300 characters are returned.
        const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return {};
        if (length < value.size()) return value.substr(0, length);
        value.resize(length);
    }
}

}  // namespace

// Codes with the same meaning for the user share one text, e.g. both not-found codes give "no
// existe"; any code not listed goes to systemText.
std::string errorText(Error error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "no existe";
    case ERROR_INVALID_DRIVE: return "la unidad no existe";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return "permiso denegado";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "está en uso por otro programa";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return "no queda espacio en el disco";
    case ERROR_FILE_TOO_LARGE: return "el archivo supera el tamaño máximo permitido";
    case ERROR_WRITE_PROTECT: return "el disco es de solo lectura";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return "el nombre es demasiado largo";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "el nombre no es válido";
    case ERROR_DIRECTORY: return "una parte de la ruta no es una carpeta";
    case ERROR_DIRECTORY_NOT_SUPPORTED: return "es una carpeta";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "ya existe";
    case ERROR_DIR_NOT_EMPTY: return "la carpeta no está vacía";
    case ERROR_DELETE_PENDING: return "se está borrando";
    case ERROR_NOT_READY: return "el disco no está preparado";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE: return "error de entrada/salida";
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR: return "no se puede acceder a la ruta de red";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES: return "no queda memoria";
    case ERROR_TOO_MANY_OPEN_FILES: return "el programa tiene demasiados archivos abiertos";
    case ERROR_SEEK_ON_DEVICE:
    case ERROR_NEGATIVE_SEEK: return "desplazamiento ilegal: no es un archivo, sino una tubería o un dispositivo";
    case ERROR_CANT_RESOLVE_FILENAME: return "demasiados niveles de enlaces simbólicos";
    case ERROR_NOT_SAME_DEVICE: return "el origen y el destino están en discos distintos";
    case ERROR_BROKEN_PIPE: return "tubería rota";
    case ERROR_INVALID_PARAMETER: return "argumento inválido";
    case ERROR_INVALID_HANDLE: return "descriptor de archivo erróneo";
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return "la operación no está soportada";
    case ERROR_OPERATION_ABORTED: return "operación cancelada";
    case ERROR_NETWORK_ACCESS_DENIED: return "permiso denegado en la ruta de red";
    case ERROR_DEV_NOT_EXIST: return "no existe el dispositivo";
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT: return "el disco o el archivo está dañado";
    case ERROR_CANT_ACCESS_FILE: return "no se puede acceder al archivo";
    case ERROR_FILE_OFFLINE: return "el archivo no está disponible sin conexión";
    case ERROR_VIRUS_INFECTED:
    case ERROR_VIRUS_DELETED: return "el antivirus lo ha bloqueado";
    case ERROR_FILE_ENCRYPTED: return "el archivo está cifrado";
    default: return systemText(error);
    }
}

std::string errorText(const std::error_code& error) {
    // An error in the generic category holds a C library number and goes through runtimeErrorText;
    // any other category is treated as a Windows code.
    if (error.category() == std::generic_category()) return runtimeErrorText(error.value());
    return errorText(error.value());
}

Error noSpaceError() { return ERROR_DISK_FULL; }
bool isNotFound(Error error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
bool isAlreadyThere(Error error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
bool isAccessDenied(Error error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_PRIVILEGE_NOT_HELD;
}
bool isInUse(Error error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

std::string pathText(const std::filesystem::path& path) { return utf8FromWide(path.native()); }

std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(wideFromUtf8(text)); }

std::string fileNameOf(const std::filesystem::path& path) { return pathText(path.filename()); }

// With a null module, GetModuleFileNameW names this process's executable. A name that does not fit
// is cut and its length equals the buffer size, so the buffer doubles (260, 520, 1040, ...) until
// the length is smaller; 0 is failure and throws RunError.
std::filesystem::path programFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            throw RunError("No se puede saber en qué carpeta está el programa: " +
                           errorText(static_cast<Error>(GetLastError())));
        if (length < name.size()) return std::filesystem::path(name.substr(0, length));
        name.resize(name.size() * 2);
    }
}

// Both an unset and an empty variable give nullopt, because variable() returns empty for both.
std::optional<std::string> environment(const char* name) {
    const std::wstring value = variable(wideFromUtf8(name).c_str());
    if (value.empty()) return std::nullopt;
    return utf8FromWide(value);
}

// With no USERPROFILE, HOMEDRIVE and HOMEPATH are joined as plain text, e.g. "D:" and "\\Users\\x"
// give "D:\\Users\\x"; with neither set, the result is the root of drive C.
std::filesystem::path homeFolder() {
    if (auto profile = variable(L"USERPROFILE"); !profile.empty()) return profile;
    const auto drive = variable(L"HOMEDRIVE"), home = variable(L"HOMEPATH");
    if (!drive.empty() && !home.empty()) return drive + home;
    return L"C:\\";
}

std::filesystem::path userSettingsFolder() {
    // Without APPDATA, the usual roaming folder under the home folder is built.
    if (auto appData = variable(L"APPDATA"); !appData.empty()) return appData;
    return homeFolder() / L"AppData" / L"Roaming";
}

std::filesystem::path userDataFolder() {
    // Without LOCALAPPDATA, the usual local folder under the home folder is built.
    if (auto localAppData = variable(L"LOCALAPPDATA"); !localAppData.empty()) return localAppData;
    return homeFolder() / L"AppData" / L"Local";
}

std::uint32_t processId() { return GetCurrentProcessId(); }

// Horavia's own fixed place. The variable KTEMP, which may move it, is looked at by the caller.
std::filesystem::path horaviaExchangeFolder() { return L"C:\\KTEMP"; }

// From the wide command line, whatever argv holds: the C library's argv is in the ANSI code page
// and loses every letter outside it.
std::vector<std::string> commandLineArguments(int, char**) {
    int count = 0;
    // CommandLineToArgvW splits the wide command line by the Windows quoting rules; its first word
    // is the program and is skipped, and a null result gives an empty list.
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromWide(words[i]));
    LocalFree(words);
    return arguments;
}

// A console shows UTF-16 through WriteConsoleW whatever its code page; a file or a pipe gets the
// UTF-8 bytes.
void printText(bool toStandardError, std::string_view text) {
    std::FILE* stream = toStandardError ? stderr : stdout;
    // The writes below go straight to the handle, past the C stream's buffer, so anything already
    // queued through stdout or stderr is flushed first to keep the order.
    std::fflush(stream);
    const HANDLE handle = GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    // Only a character device that answers GetConsoleMode is a console; other character devices
    // fail it and get the UTF-8 bytes.
    if (GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = wideFromUtf8(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        // At most 1 MiB goes per call; a short write advances by what was written and loops, while
        // a failed or zero-byte write stops and drops the rest.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
        if (!WriteFile(handle, text.data(), wanted, &written, nullptr) || written == 0) return;
        text.remove_prefix(written);
    }
}

}  // namespace platform
