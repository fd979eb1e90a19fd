// The host-mode command line: "<exportar|importar|other word> <window handle in hexadecimal>".
#include "app/model/CommandLine.h"

#include "app/model/WindowTexts.h"
#include "text/LetterCase.h"

namespace app {

// Only the count of words is checked, so "abc 1F" also asks for host mode; the words themselves
// are read later, by directionOf and parseWindowHandle.
bool isHostCommandLine(const std::vector<std::string>& arguments) {
    return arguments.size() == 2;
}

std::optional<std::uint32_t> parseWindowHandle(std::string_view text) {
    // Refusing more than 8 digits keeps value * 16 + digit inside 32 bits, since the largest
    // accepted text, "FFFFFFFF", is 4294967295; an empty text is refused as well.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // Letters of either case count the same; for "1a" the value goes 0 → 1 → 1 * 16 + 10 = 26.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// For the argument "12G" the message is "'$12G' is not a valid integer value".
std::string handleConversionError(std::string_view argument) {
    // The handle is read with the hexadecimal marker "$" in front, and the error names that text.
    return "'$" + std::string(argument) + "' is not a valid integer value";
}

std::optional<std::string> programInformation(const std::vector<std::string>& arguments) {
    // Only a command line of exactly one word is answered here, so "--help x" or no words at all
    // go on to open the window.
    if (arguments.size() != 1) return std::nullopt;
    const std::string version = std::string(kApplicationTitle) + " " + kVersion + "\n";
    if (arguments[0] == "--version") return version;
    // "--version" gives just the title-and-version line; the help text repeats that same line
    // before the usage.
    if (arguments[0] != "--help" && arguments[0] != "-h") return std::nullopt;
    return version +
           "Convierte los datos de horarios entre Veltrana y Horavia.\n\n"
           "Uso:\n"
           "  DuzezErozaraDiruzidu [--intercambio CARPETA]\n"
           "      Abre la ventana del convertidor.\n"
           "  DuzezErozaraDiruzidu exportar|importar VENTANA\n"
           "      Modo Horavia: se coloca dentro de la ventana VENTANA de Horavia (su identificador\n"
           "      en hexadecimal), hace la exportación o la importación y deja el resultado en\n"
           "      Horavia.ini (Transformado=1 terminado, -1 sin documento o cancelado, 0 si no).\n\n"
           "La carpeta de intercambio es la de --intercambio, si se indica; si no, la de la\n"
           "variable de entorno KTEMP; si no, la que se eligió en la ventana (Ctrl+K); si no,\n"
           "C:\\KTEMP de Horavia.\n"
           "Para convertir sin ventana, use DuzezErozaraDiruzidu-cli.\n";
}

Direction directionOf(std::string_view word) {
    // The word is lowered before comparing, so "Importar" and "IMPORTAR" both give Import, and any
    // other word gives None.
    const std::string lower = text::LowerAscii(word);
    if (lower == "importar") return Direction::Import;
    if (lower == "exportar") return Direction::Export;
    return Direction::None;
}

}  // namespace app
