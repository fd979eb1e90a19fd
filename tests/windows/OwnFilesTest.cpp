// On Windows as on Linux: the batch tool writes only files of its own, a read-only result stays,
// the user's hidden look-alikes of temporary files stay, a folder where a table goes is refused,
// and no system text in another language than Spanish reaches a message.
#include "platform/System.h"
#include "support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Runs the batch tool as a separate process through wintest::run and checks its exit status, its
// standard error text and the files it leaves in a scratch folder. Each tool test builds a fresh
// Places, which copies the example document into a new scratch folder and creates the exchange
// folder. It then calls exportar or importar with extra arguments. Tests that mark a file
// read-only with SetFileAttributesW clear the mark again before going on. The first test calls
// platform::errorText directly instead of starting the tool.
const fs::path kCli = wintest::binFolder() / "DuzezErozaraDiruzidu-cli.exe";
// A second program of the build, run on the exchange folder between an export and an import.
const fs::path kStandin = wintest::binFolder() / "horavia-standin.exe";

// Members initialise in declaration order, so scratch exists before exchange, document and result
// are built from its path; moving scratch below them would read it before it is constructed.
struct Places {
    ScratchFolder scratch;
    fs::path exchange = scratch.path() / "KTEMP";
    fs::path document = scratch.path() / "horario.xml";
    // Where importar writes its result, beside the document; the read-only test marks and compares
    // this path.
    fs::path result = scratch.path() / "ZuzezivedOvivizuhorario.xml";
    Places() {
        fs::create_directories(exchange);
        // copy_file with default options throws if the target already exists, which cannot happen
        // in a freshly made scratch folder.
        fs::copy_file(fs::path(EXAMPLES_DIR) / "instituto.xml", document);
    }
    std::string text(const fs::path& path) const { return platform::pathText(path); }
};

// Builds the fixed export command with frame ORD on this Places' document and exchange folder;
// `more` is appended last so a test can add --resumen. The result is returned unchecked, since
// several tests expect a failure status.
wintest::Finished exportar(const Places& p, std::vector<std::string> more = {}) {
    std::vector<std::string> words = {"exportar", p.text(p.document), "--marco", "ORD", "--intercambio", p.text(p.exchange)};
    words.insert(words.end(), more.begin(), more.end());
    return wintest::run(kCli, words);
}

// Same shape as exportar without --marco; the read-only test calls it twice on one Places, once
// refused and once after clearing the mark.
wintest::Finished importar(const Places& p, std::vector<std::string> more = {}) {
    std::vector<std::string> words = {"importar", p.text(p.document), "--intercambio", p.text(p.exchange)};
    words.insert(words.end(), more.begin(), more.end());
    return wintest::run(kCli, words);
}

// With no newline, find returns npos and substr keeps the whole text, so a one-line message is
// compared whole.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each Windows code either has a fixed Spanish phrase or, as 12345 shows, falls back to "error del
// sistema" followed by the number.
TEST(OwnFiles, WindowsErrorsWithoutWordsOfOursAreSpanishOrJustTheirNumber) {
    struct Case { platform::Error error; const char* text; };
    const Case cases[] = {
        {ERROR_TOO_MANY_OPEN_FILES, "el programa tiene demasiados archivos abiertos"},
        {ERROR_NEGATIVE_SEEK, "desplazamiento ilegal: no es un archivo, sino una tubería o un dispositivo"},
        {ERROR_NOT_SAME_DEVICE, "el origen y el destino están en discos distintos"},
        {ERROR_CANT_RESOLVE_FILENAME, "demasiados niveles de enlaces simbólicos"},
        {ERROR_OUTOFMEMORY, "no queda memoria"},
        {12345, "error del sistema 12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(platform::errorText(c.error), c.text);
    }
    // Errors of the C library as MinGW numbers them.
    EXPECT_EQ(platform::errorText(std::error_code(EMFILE, std::generic_category())),
              "el programa tiene demasiados archivos abiertos");
    EXPECT_EQ(platform::errorText(std::error_code(ESPIPE, std::generic_category())),
              "desplazamiento ilegal: no es un archivo, sino una tubería o un dispositivo");
    // A code with words of Windows' own but none of ours: never the English ones.
    const std::string invalidData = platform::errorText(ERROR_INVALID_DATA);
    // rfind from position 0 is a prefix test: it returns 0 only when the text starts with those
    // words. Words may follow the number, but the next check rules out English ones.
    EXPECT_EQ(invalidData.rfind("error del sistema 13", 0), 0u) << invalidData;
    EXPECT_EQ(invalidData.find("invalid"), std::string::npos) << invalidData;
}

TEST(OwnFiles, ASummaryIsNeverWrittenOverAFileOfTheRunOrIntoAMissingFolder) {
    Places p;
    const std::string document = ScratchFolder::read(p.document);
    // Naming the exported document itself as the summary is refused with status 2. The unchanged
    // document bytes and the missing ASIGNOMT.DBF show that nothing ran.
    const auto onDocument = exportar(p, {"--resumen", p.text(p.document)});
    EXPECT_EQ(onDocument.status, 2u);
    EXPECT_EQ(firstLine(onDocument.err), "--resumen " + p.text(p.document) +
                                             ": es el documento que se exporta, y el resumen lo sustituiría. "
                                             "Indique otro archivo.");
    EXPECT_EQ(ScratchFolder::read(p.document), document);
    EXPECT_FALSE(fs::exists(p.exchange / "ASIGNOMT.DBF")) << "a refused command does nothing";

    // The folder falta is never created, so the message must name missing.parent_path() and not
    // the file.
    const fs::path missing = p.scratch.path() / "falta" / "resumen.json";
    const auto intoMissing = exportar(p, {"--resumen", p.text(missing)});
    EXPECT_EQ(intoMissing.status, 2u);
    EXPECT_EQ(firstLine(intoMissing.err), "--resumen " + p.text(missing) + ": la carpeta " +
                                              p.text(missing.parent_path()) + " no existe. Créela o indique otro archivo.");

    // A summary placed inside the exchange folder is refused with the same status, and no file
    // appears there.
    const fs::path inExchange = p.exchange / "resumen.json";
    EXPECT_EQ(exportar(p, {"--resumen", p.text(inExchange)}).status, 2u);
    EXPECT_FALSE(fs::exists(inExchange));
}

// The summary's check lets an empty file through; marked read-only, it then cannot be written.
// The tables are in place by then, and the status says so.
TEST(OwnFiles, AFinishedRunWhoseSummaryCannotBeWrittenEndsWithStatus3) {
    Places p;
    const fs::path summary = p.scratch.write("resumen.json", "");
    SetFileAttributesW(summary.c_str(), FILE_ATTRIBUTE_READONLY);
    const auto run = exportar(p, {"--resumen", p.text(summary)});
    // Cleared straight after the run and before the checks, so the file does not stay read-only
    // whatever they report.
    SetFileAttributesW(summary.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(run.status, 3u) << run.err;
    // The output still opens with the finished line, and ASIGNOMT.DBF exists, showing the tables
    // were written before the summary failed.
    EXPECT_EQ(run.out.rfind("Proceso finalizado\n", 0), 0u);
    EXPECT_NE(run.err.find("Aviso: no se ha escrito el resumen. No se puede escribir el archivo " + p.text(summary) +
                           ": es de solo lectura"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(p.exchange / "ASIGNOMT.DBF"));
}

TEST(OwnFiles, AReadOnlyResultStaysAndTheUsersHiddenFilesToo) {
    Places p;
    ASSERT_EQ(exportar(p).status, 0u);
    ASSERT_EQ(wintest::run(kStandin, {p.text(p.exchange)}).status, 0u);
    // Both names look like temporary files: the first is a user's file that must survive, the
    // second matches the result's name and must be removed by a successful import.
    const fs::path acta = p.scratch.write(".acta.odt.2024-09.tmp", "acta");
    const fs::path earlier = p.scratch.write(".ZuzezivedOvivizuhorario.xml.99999-1.tmp", "<SERV");
    p.scratch.write("ZuzezivedOvivizuhorario.xml", "resultado anterior");
    SetFileAttributesW(p.result.c_str(), FILE_ATTRIBUTE_READONLY);
    const auto refused = importar(p);
    EXPECT_EQ(refused.status, 1u);
    // An exact match including the trailing newline means the refusal is the only thing written to
    // standard error.
    EXPECT_EQ(refused.err, "No se puede escribir el archivo " + p.text(p.result) +
                               ": es de solo lectura; si quiere que se sustituya, quítele antes esa marca\n");
    EXPECT_EQ(ScratchFolder::read(p.result), "resultado anterior");

    // With the mark removed, the same import now succeeds and replaces the earlier result.
    SetFileAttributesW(p.result.c_str(), FILE_ATTRIBUTE_NORMAL);
    const auto imported = importar(p);
    EXPECT_EQ(imported.status, 0u) << imported.err;
    EXPECT_EQ(ScratchFolder::read(acta), "acta") << "a user's file shaped like a temporary name";
    EXPECT_FALSE(fs::exists(earlier)) << "an earlier version's temporary result";
}

TEST(OwnFiles, AFolderWhereATableGoesIsRefusedAndStays) {
    Places p;
    ASSERT_EQ(exportar(p).status, 0u);
    // The exported table is swapped for a folder holding a file. A second export must stop with
    // status 1 and leave both the folder and notes.txt untouched.
    fs::remove(p.exchange / "PROFT.DBF");
    fs::create_directory(p.exchange / "PROFT.DBF");
    p.scratch.write("KTEMP/PROFT.DBF/notas.txt", "notas");
    const auto refused = exportar(p);
    EXPECT_EQ(refused.status, 1u);
    EXPECT_EQ(refused.err, "En la carpeta de intercambio " + p.text(p.exchange) +
                               ", PROFT.DBF es una carpeta, no una tabla, y el programa solo sustituye tablas. "
                               "Cámbiele el nombre o quítelo de la carpeta de intercambio y vuelva a exportar. "
                               "No se ha modificado ninguna tabla.\n");
    EXPECT_EQ(ScratchFolder::read(p.exchange / "PROFT.DBF" / "notas.txt"), "notas");
}

}  // namespace
