// The files the batch tool writes besides the run's own (--resumen, --horario) may only be files
// of the tool: never a file the run reads or writes, nothing in the exchange folder, nothing in a
// folder that does not exist, and no file of the user's that is already there.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace app::cli {

// What the run reads and writes, to keep an output file off them.
struct RunFiles {
    std::string runWord;                   // "exporta" or "importa", for the messages
    std::filesystem::path document;
    std::filesystem::path exchangeDir;
    std::filesystem::path referenceTable;  // the export's; empty for the import
    std::filesystem::path resultFile;      // the import's; empty for the export
};

enum class OutputKind {
    Summary,        // JSON written by --resumen
    TimetablePage,  // HTML written by --horario
};

struct OutputFile {
    std::string option;  // "--resumen"
    std::filesystem::path file;
    OutputKind kind;
};

// Throws UsageError, before anything is done, when one of `outputs` may not be written: it names
// a file of the run, lies in the exchange folder, names the same file as another output, is a
// folder, lies in a folder that does not exist, or is a file that this tool did not write (an
// empty file, made beforehand for the tool, may be written).
void checkOutputFiles(const std::vector<OutputFile>& outputs, const RunFiles& files);

}  // namespace app::cli
