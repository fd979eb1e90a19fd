// Telling a table file from whatever else bears its name.
#include "exchange/TablePlaces.h"

#include "platform/System.h"

#include <filesystem>

namespace exchange {
namespace {

namespace fs = std::filesystem;

// What the thing is, after "es": "una carpeta", "un enlace" ...; empty for a plain file.
std::string kindOf(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (error || !fs::exists(status) || fs::is_regular_file(status)) return {};
    if (fs::is_directory(status)) return "una carpeta";
    if (fs::is_symlink(status)) return "un enlace";
    return "algo que no es un archivo";
}

}  // namespace

std::string nonFileWhereTableGoes(const ExchangeFolder& folder, const std::vector<std::string>& fileNames) {
    for (const auto& name : fileNames) {
        for (const auto& path : folder.variants(name)) {
            const std::string kind = kindOf(path);
            if (kind.empty()) continue;
            return "En la carpeta de intercambio " + platform::pathText(folder.path()) + ", " +
                   platform::pathText(path.filename()) + " es " + kind + ", no una tabla, y el programa solo "
                   "sustituye tablas. Cámbiele el nombre o quítelo de la carpeta de intercambio y vuelva "
                   "a exportar. No se ha modificado ninguna tabla.";
        }
    }
    return {};
}

}  // namespace exchange
