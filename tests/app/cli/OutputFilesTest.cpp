// What --resumen and --horario may name, checked before any run: the tool writes only files of
// its own, and says which file of the run an option named.
#include "app/cli/Commands.h"
#include "app/cli/OutputFiles.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using app::cli::OutputFile;
using app::cli::OutputKind;
using testsupport::ScratchFolder;

// Calls the check and turns its outcome into text: the UsageError's message when it refuses, and
// an empty string when it accepts. That way each case below is a single string comparison. Any
// other exception leaves this function and fails the test.
std::string refusal(const std::vector<OutputFile>& outputs, const app::cli::RunFiles& files) {
    try {
        app::cli::checkOutputFiles(outputs, files);
    } catch (const app::cli::UsageError& e) {
        return e.what();
    }
    return "";
}

TEST(OutputFiles, OnlyANewFileOrOneTheToolWroteMayBeWritten) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "centro");
    // The history folder exists, so r.json inside it has a real parent folder; the case for it
    // expects the refusal for lying inside the exchange folder.
    fs::create_directories(dir.path() / "KTEMP" / ".dzd-historial");
    const auto document = dir.write("centro/horario.xml", "<SERVICIO/>");
    // Not written to disk: the result does not exist yet, and naming it must still be refused as
    // the run's result.
    const auto result = dir.path() / "centro" / "ZuzezivedOvivizuhorario.xml";
    const auto reference = dir.write("NIVELEX.DBF", "tabla");
    dir.write("acta.odt", "PK acta");
    // The cases rely on the content of these three files: the empty one and the one holding a JSON
    // summary may take a summary, while the one that begins like an HTML page may take a timetable
    // page but is refused as a summary.
    dir.write("vacio.json", "");
    dir.write("anterior.json", "{\r\n\t\"proceso\": \"importar\"}");
    dir.write("anterior.html", "<!DOCTYPE html>\n<html lang=\"es\">\n<head>");
    // The import run names a result and no reference table; the export run names a reference table
    // and no result, so each case picks the run whose files it names.
    const app::cli::RunFiles importing{"importa", document, dir.path() / "KTEMP", {}, result};
    const app::cli::RunFiles exporting{"exporta", document, dir.path() / "KTEMP", reference, {}};
    // The prefix and the platform separator rebuild the paths that the messages quote, such as at
    // + sep + "falta" for the missing folder.
    const std::string at = dir.path().string();
    const auto sep = std::string(1, static_cast<char>(fs::path::preferred_separator));
    struct Case {
        const char* name;
        OutputFile output;
        const app::cli::RunFiles& files;
        std::string refusal;  // empty: may be written
    };
    const Case cases[] = {
        {"the document, another way", {"--resumen", dir.path() / "centro" / ".." / "centro" / "horario.xml", OutputKind::Summary},
         importing, "es el documento que se importa, y el resumen lo sustituiría. Indique otro archivo."},
        {"the result, not there yet", {"--horario", result, OutputKind::TimetablePage}, importing,
         "es el resultado de la importación, y el horario lo sustituiría. Indique otro archivo."},
        {"the reference table", {"--resumen", reference, OutputKind::Summary}, exporting,
         "es la tabla de referencia, y el resumen lo sustituiría. Indique otro archivo."},
        {"the exchange folder", {"--resumen", dir.path() / "KTEMP", OutputKind::Summary}, exporting,
         "es la carpeta de intercambio, y el resumen lo sustituiría. Indique otro archivo."},
        {"inside the history folder", {"--resumen", dir.path() / "KTEMP" / ".dzd-historial" / "r.json", OutputKind::Summary},
         exporting, "es un archivo de la carpeta de intercambio " + at + sep + "KTEMP, y el resumen lo sustituiría. "
         "Indique otro archivo."},
        {"a folder that does not exist", {"--resumen", dir.path() / "falta" / "r.json", OutputKind::Summary}, exporting,
         "la carpeta " + at + sep + "falta no existe. Créela o indique otro archivo."},
        {"a file for a folder", {"--resumen", dir.path() / "acta.odt" / "r.json", OutputKind::Summary}, exporting,
         at + sep + "acta.odt no es una carpeta. Indique otro archivo."},
        {"a folder", {"--resumen", dir.path() / "centro", OutputKind::Summary}, exporting,
         "es una carpeta. Indique el archivo donde se escribe el resumen."},
        {"another program's file", {"--resumen", dir.path() / "acta.odt", OutputKind::Summary}, exporting,
         "ese archivo ya existe y no lo escribió este programa, así que no se sustituye. Indique otro archivo, "
         "o bórrelo antes si ya no lo necesita."},
        {"a page where a summary goes", {"--resumen", dir.path() / "anterior.html", OutputKind::Summary}, exporting,
         "ese archivo ya existe y no lo escribió este programa, así que no se sustituye. Indique otro archivo, "
         "o bórrelo antes si ya no lo necesita."},
        {"a new file", {"--resumen", dir.path() / "nuevo.json", OutputKind::Summary}, exporting, ""},
        {"an empty file made for it", {"--resumen", dir.path() / "vacio.json", OutputKind::Summary}, exporting, ""},
        {"an earlier summary", {"--resumen", dir.path() / "anterior.json", OutputKind::Summary}, importing, ""},
        {"an earlier page", {"--horario", dir.path() / "anterior.html", OutputKind::TimetablePage}, importing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is expected with the option and the path exactly as given in front of it, so
        // the first case quotes centro/../centro/horario.xml even though the check recognised that
        // path as the document.
        EXPECT_EQ(refusal({c.output}, c.files),
                  c.refusal.empty() ? "" : c.output.option + " " + c.output.file.string() + ": " + c.refusal);
    }
    // Two spellings of one file, neither existing yet, are refused together; the message names
    // --horario before --resumen and quotes the spelling given with --horario.
    EXPECT_EQ(refusal({{"--resumen", dir.path() / "salida", OutputKind::Summary},
                       {"--horario", dir.path() / "." / "salida", OutputKind::TimetablePage}},
                      importing),
              "--horario y --resumen indican el mismo archivo, " + (dir.path() / "." / "salida").string() +
                  ". Indique uno distinto para cada uno.");
}

}  // namespace
