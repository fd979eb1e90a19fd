// Checking --resumen and --horario against the run's own files before the run starts.
#include "app/cli/OutputFiles.h"

#include "app/cli/Commands.h"
#include "platform/SamePlace.h"
#include "platform/System.h"

#include <algorithm>
#include <fstream>

namespace app::cli {
namespace {

namespace fs = std::filesystem;

// The first bytes of a file: enough to tell whether this tool wrote it.
std::string opening(const fs::path& file) {
    // Reads at most 64 bytes; `gcount` gives how many were read, so a shorter file yields only its
    // own bytes and a file that cannot be opened yields none.
    std::ifstream in(file, std::ios::binary);
    std::string bytes(64, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A file with no opening bytes counts as the tool's, so an empty file made beforehand may be
// written.
bool writtenByTheTool(const fs::path& file, OutputKind kind) {
    std::string start = opening(file);
    if (start.empty()) return true;
    // The page must begin with exactly these bytes; `rfind(prefix, 0) == 0` only tests whether the
    // text starts with the prefix.
    if (kind == OutputKind::TimetablePage) return start.rfind("<!DOCTYPE html>\n<html lang=\"es\">", 0) == 0;
    // Spaces, tabs and line breaks are dropped before matching, so a summary that opens as `{\n
    // "proceso": …` becomes `{"proceso":…` and is still recognised within the first 64 bytes.
    start.erase(std::remove_if(start.begin(), start.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }),
                start.end());
    return start.rfind("{\"proceso\":", 0) == 0;
}

// Names the output in the messages: "el resumen" for the summary, "el horario" for every other
// kind.
std::string what(OutputKind kind) { return kind == OutputKind::Summary ? "el resumen" : "el horario"; }

// Which of the run's own files `file` is, as the message names it; empty when none.
std::string runFileNamed(const fs::path& file, const RunFiles& files) {
    // An export has no result file and an import has no reference table, so each of those is only
    // compared when set; the exchange folder itself is tested before anything inside it.
    if (platform::sameFile(file, files.document)) return "el documento que se " + files.runWord;
    if (!files.resultFile.empty() && platform::sameFile(file, files.resultFile)) return "el resultado de la importación";
    if (!files.referenceTable.empty() && platform::sameFile(file, files.referenceTable))
        return "la tabla de referencia";
    if (platform::sameFile(file, files.exchangeDir)) return "la carpeta de intercambio";
    if (platform::isInside(file, files.exchangeDir))
        return "un archivo de la carpeta de intercambio " + platform::pathText(files.exchangeDir);
    return {};
}

// Checks run from the cheapest refusal to the last: the run's own files, then the file's kind,
// then its folder.
void checkOne(const OutputFile& output, const RunFiles& files) {
    const std::string named = output.option + " " + platform::pathText(output.file);
    const std::string runFile = runFileNamed(output.file, files);
    if (!runFile.empty())
        throw UsageError(named + ": es " + runFile + ", y " + what(output.kind) +
                         " lo sustituiría. Indique otro archivo.");
    // The error code keeps `status` from throwing; a failed lookup reads as "not found" and leads
    // on to the folder checks.
    std::error_code error;
    const auto status = fs::status(output.file, error);
    if (fs::is_directory(status))
        throw UsageError(named + ": es una carpeta. Indique el archivo donde se escribe " + what(output.kind) + ".");
    if (fs::exists(status)) {
        // Anything existing that is not a regular file, such as a device or a pipe, is refused
        // whatever its bytes.
        if (!fs::is_regular_file(status) || !writtenByTheTool(output.file, output.kind))
            throw UsageError(named + ": ese archivo ya existe y no lo escribió este programa, así que no se "
                             "sustituye. Indique otro archivo, o bórrelo antes si ya no lo necesita.");
        // An existing file of the tool needs no folder check: its folder is already there.
        return;
    }
    // A bare name such as `resumen.json` has no parent path, so its folder is the current one.
    const fs::path folder = output.file.has_parent_path() ? output.file.parent_path() : fs::path(".");
    const auto folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus))
        throw UsageError(named + ": la carpeta " + platform::pathText(folder) + " no existe. Créela o indique otro archivo.");
    if (!fs::is_directory(folderStatus))
        throw UsageError(named + ": " + platform::pathText(folder) + " no es una carpeta. Indique otro archivo.");
}

}  // namespace

// Each output is checked alone, then against the earlier ones only, so every pair is compared
// once: with three outputs, the second is compared with the first, and the third with the first
// and second.
void checkOutputFiles(const std::vector<OutputFile>& outputs, const RunFiles& files) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        checkOne(outputs[i], files);
        for (std::size_t k = 0; k < i; ++k)
            if (platform::sameFile(outputs[i].file, outputs[k].file))
                throw UsageError(outputs[i].option + " y " + outputs[k].option + " indican el mismo archivo, " +
                                 platform::pathText(outputs[i].file) + ". Indique uno distinto para cada uno.");
    }
}

}  // namespace app::cli
