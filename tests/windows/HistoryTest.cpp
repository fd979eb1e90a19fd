// The batch tool's history on Windows: an export and an import keep what they replace (the
// results in %LOCALAPPDATA%), "restaurar" puts it back byte for byte and can itself be undone.
#include "platform/System.h"
#include "support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// The same two programs as in the batch tool tests, found beside the test binary.
const fs::path kCli = wintest::binFolder() / "DuzezErozaraDiruzidu-cli.exe";
const fs::path kStandin = wintest::binFolder() / "horavia-standin.exe";

// The folder's files but the program's hidden ones, with their bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    // Keeps only regular files whose name does not start with '.', which leaves out the history
    // folder and the staging files. The map is keyed by name with each file's bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && platform::fileNameOf(entry.path()).front() != '.')
            files[platform::fileNameOf(entry.path())] = ScratchFolder::read(entry.path());
    return files;
}

// Each test gets its own scratch folder holding KTEMP, datos and a copy of the example document.
// result is the name the import writes beside that document.
struct History : ::testing::Test {
    ScratchFolder scratch;
    fs::path exchange = scratch.path() / "KTEMP";
    fs::path data = scratch.path() / "datos";
    fs::path document = scratch.path() / "instituto.xml";
    fs::path result = scratch.path() / "ZuzezivedOvivizuinstituto.xml";
    History() {
        fs::create_directories(exchange);
        fs::create_directories(data);
        fs::copy_file(fs::path(EXAMPLES_DIR) / "instituto.xml", document);
    }
    wintest::Finished cli(std::vector<std::string> words) {
        // Every run of the tool gets LOCALAPPDATA set to datos, so the result history goes under
        // it. The standin is run without it.
        return wintest::run(kCli, words, {{L"LOCALAPPDATA", data.wstring()}});
    }
    std::string text(const fs::path& path) const { return platform::pathText(path); }
};

TEST_F(History, AReplacedSetComesBackAndTheRestoreCanBeUndone) {
    // Exporting frame ORD and then INT makes the second export save ORD's tables as set 1.
    ASSERT_EQ(cli({"exportar", text(document), "--marco", "ORD", "--intercambio", text(exchange)}).status, 0u);
    const auto ordinary = filesIn(exchange);
    const auto second = cli({"exportar", text(document), "--marco", "INT", "--intercambio", text(exchange)});
    ASSERT_EQ(second.status, 0u) << second.err;
    EXPECT_NE(second.out.find("\nLas tablas que había se han guardado en el historial (conjunto 1).\n"), std::string::npos);
    const auto intensive = filesIn(exchange);
    ASSERT_NE(ordinary, intensive);

    const auto listed = cli({"historial", "--intercambio", text(exchange)});
    EXPECT_EQ(listed.status, 0u);
    EXPECT_NE(listed.out.find("\n1. Tablas del "), std::string::npos) << listed.out;
    // The listing shows the saved set's row counts per table, here those of frame ORD for the
    // example document.
    EXPECT_NE(listed.out.find("\n   Filas: ASIGNOMT 40, PROFT 14, AULAT 13, CURSOST 7, GRUPOST 15, ASIGT 121, "
                              "DIASHORAST 49, DIASHORAST2 0, PERIODOS 1.\n"),
              std::string::npos) << listed.out;

    const auto restored = cli({"restaurar", "1", "--intercambio", text(exchange)});
    ASSERT_EQ(restored.status, 0u) << restored.err;
    EXPECT_EQ(filesIn(exchange), ordinary);
    // Restoring set 1 again brings frame INT back. That can only be so if the first restore kept
    // what it replaced as set 1.
    ASSERT_EQ(cli({"restaurar", "1", "--intercambio", text(exchange)}).status, 0u);
    EXPECT_EQ(filesIn(exchange), intensive);
}

TEST_F(History, AReplacedResultComesBackFromTheLocalAppDataFolder) {
    ASSERT_EQ(cli({"exportar", text(document), "--marco", "ORD", "--intercambio", text(exchange)}).status, 0u);
    ASSERT_EQ(wintest::run(kStandin, {text(exchange)}).status, 0u);
    ASSERT_EQ(cli({"importar", text(document), "--intercambio", text(exchange)}).status, 0u);
    const std::string first = ScratchFolder::read(result);
    // A second import over an existing result saves the earlier one as resultado 1 under
    // datos/DuzezErozaraDiruzidu/resultados.
    const auto second = cli({"importar", text(document), "--intercambio", text(exchange)});
    ASSERT_EQ(second.status, 0u) << second.err;
    EXPECT_NE(second.out.find("\nEl resultado que había se ha guardado en el historial (resultado 1).\n"),
              std::string::npos) << second.out;
    EXPECT_TRUE(fs::exists(data / "DuzezErozaraDiruzidu" / "resultados"));

    // Something else in its place, as a later import would leave it; restaurar brings the first back.
    {
        // The block ends the stream's scope, so the bytes are on disk before the next run reads
        // the file.
        std::ofstream(result, std::ios::binary | std::ios::trunc) << "<SERVICIO/>";
    }
    // Given a document instead of --intercambio, restaurar works on that document's result
    // history. Asking for 2 fails with status 1, since only one earlier result is kept.
    const auto restored = cli({"restaurar", "2", text(document)});
    ASSERT_EQ(restored.status, 1u) << "only one earlier result is kept: " << restored.out;
    EXPECT_EQ(restored.err, "No hay ningún resultado 2 en el historial de " + text(result) +
                                ": solo está el 1. No se ha modificado nada.\n");
    ASSERT_EQ(cli({"restaurar", "1", text(document)}).status, 0u);
    EXPECT_EQ(ScratchFolder::read(result), first);
    // The second restore gives back "<SERVICIO/>", so the first restore saved what it replaced.
    ASSERT_EQ(cli({"restaurar", "1", text(document)}).status, 0u);
    EXPECT_EQ(ScratchFolder::read(result), "<SERVICIO/>");
}

}  // namespace
