// The record of the school document that the tables of an exchange folder were exported from:
// its name, size, date and a SHA-256 of its bytes, kept as .dzd-origen.ini beside the tables and
// put in place with them. An import reads it to tell whether it was given the same document;
// the same content is the same document, whatever its name or folder.
#pragma once

#include "platform/DiskFaults.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace exchange {

inline constexpr std::string_view kExportOriginFile = ".dzd-origen.ini";

struct ExportOrigin {
    std::string name;        // nombre: the document's file name (UTF-8)
    std::string path;        // ruta: where it was when exported (UTF-8), for the messages only
    std::uint64_t size = 0;  // tamano: bytes
    std::string date;        // fecha: when it was last changed, local time, "2024-09-01 10:00:00"
    std::string sha256;      // sha256: of its bytes, 64 lower-case hexadecimal digits

    // The document file as it is now. A platform::RunError, naming the file, when it cannot be read.
    static ExportOrigin of(const std::filesystem::path& document);

    // The record as the file holds it: UTF-8 ini text, section [origen].
    std::string text() const;
    // Nothing when `text` lacks a key or its sha256 is no digest.
    static std::optional<ExportOrigin> parse(std::string_view text);

    // Writes the record as `folder`/.dzd-origen.ini, which must not exist yet (the export's new
    // set of tables), past `faults` when there are any. A platform::RunError naming the file when
    // it cannot be written.
    void writeInto(const std::filesystem::path& folder, platform::DiskFaults* faults = nullptr) const;
    // The record in `file`; nothing when there is none, or it cannot be read or is no record
    // (then nothing can be told about the document).
    static std::optional<ExportOrigin> read(const std::filesystem::path& file);

    bool sameDocument(const ExportOrigin& other) const { return sha256 == other.sha256; }
    // For a person: «horario.xml» (/datos/horario.xml, 2.048 bytes, modificado el 01/09/2024 10:00).
    std::string described() const;
};

}  // namespace exchange
