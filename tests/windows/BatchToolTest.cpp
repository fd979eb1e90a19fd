// The batch tool on Windows, as a separate program: names in any language from the command line
// to the result, UTF-8 on a redirected output, the run lock against a second run and after a
// crashed one, and tables that another process holds refused with the same words as on Linux.
#include "dbf/Table.h"
#include "exchange/ExchangeFolder.h"
#include "platform/System.h"
#include "support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Both programs are looked for beside the test binary. The tests run horavia-standin.exe on the
// exchange folder after an export and before an import.
const fs::path kCli = wintest::binFolder() / "DuzezErozaraDiruzidu-cli.exe";
const fs::path kStandin = wintest::binFolder() / "horavia-standin.exe";

// "Centro Año € ñandú" and "horário ñ €.xml".
const std::string kFolderName = "Centro A\xC3\xB1o \xE2\x82\xAC \xC3\xB1\x61nd\xC3\xBA";
// The folder, exchange folder and document names are all non-ASCII UTF-8, so every path crosses
// the command line and the redirected output in that form.
const std::string kDocumentName = "hor\xC3\xA1rio \xC3\xB1 \xE2\x82\xAC.xml";

struct Places {
    ScratchFolder scratch;
    // Members initialize in declaration order: scratch must come first, and folder must come
    // before exchange and document, which are built from it.
    fs::path folder = scratch.path() / platform::pathFromUtf8(kFolderName);
    fs::path exchange = folder / platform::pathFromUtf8("KTEMP \xC3\xB1");
    fs::path document = folder / platform::pathFromUtf8(kDocumentName);
    Places() {
        // create_directories also makes the non-ASCII parent folder, so copy_file finds its target
        // folder in place.
        fs::create_directories(exchange);
        fs::copy_file(fs::path(EXAMPLES_DIR) / "instituto.xml", document);
    }
    // Gives the UTF-8 text of a path, the form the tool receives and prints, so it can be compared
    // with the tool's output byte for byte.
    std::string text(const fs::path& path) const { return platform::pathText(path); }
};

// wintest::run returns the exit status with the captured out and err text. Both helpers always use
// the same document and exchange folder.
wintest::Finished exportar(const Places& p) {
    return wintest::run(kCli, {"exportar", p.text(p.document), "--marco", "ORD", "--intercambio", p.text(p.exchange)});
}

wintest::Finished importar(const Places& p) {
    return wintest::run(kCli, {"importar", p.text(p.document), "--intercambio", p.text(p.exchange)});
}

// Covers the whole cycle. The export writes tables such as ASIGNOMT.DBF, the standin works on
// them, and the import writes the result beside the document under the prefix ZuzezivedOvivizu.
TEST(BatchTool, DocumentAndFoldersNamedInAnyLanguageGoTheWholeWayRound) {
    Places p;
    const auto exported = exportar(p);
    ASSERT_EQ(exported.status, 0u) << exported.err;
    EXPECT_TRUE(fs::exists(p.exchange / "ASIGNOMT.DBF"));
    const auto solved = wintest::run(kStandin, {p.text(p.exchange)});
    ASSERT_EQ(solved.status, 0u) << solved.err;
    const auto imported = importar(p);
    ASSERT_EQ(imported.status, 0u) << imported.err;

    const fs::path result = p.folder / platform::pathFromUtf8("ZuzezivedOvivizu" + kDocumentName);
    ASSERT_TRUE(fs::exists(result));
    // Redirected output is UTF-8: the result's path, as the second line, byte for byte.
    EXPECT_EQ(imported.out.rfind("Proceso finalizado\n" + p.text(result) + "\n", 0), 0u) << imported.out;
    const std::string saved = ScratchFolder::read(result);
    std::smatch fecha;
    // Captures the value of the first fecha attribute. The next check requires a four-digit year,
    // a blank, then a time whose separators may be any non-digit, so "14:30:00" and "9.05.07" both
    // pass.
    ASSERT_TRUE(std::regex_search(saved, fecha, std::regex("fecha=\"([^\"]*)\""))) << saved.substr(0, 300);
    EXPECT_TRUE(std::regex_match(fecha[1].str(), std::regex(".*\\d{4}.* .*\\d{1,2}\\D\\d{2}\\D\\d{2}.*")))
        << "short date with a four-digit year, a blank, the long time: " << fecha[1];
}

TEST(BatchTool, MessagesNamingFilesAreUtf8WhenRedirected) {
    Places p;
    const auto missing = p.folder / platform::pathFromUtf8("no est\xC3\xA1.xml");
    const auto stopped = wintest::run(kCli, {"importar", p.text(missing), "--intercambio", p.text(p.exchange)});
    // Status 1 and the whole message on err: the missing path is printed alone on its own line.
    EXPECT_EQ(stopped.status, 1u);
    EXPECT_EQ(stopped.err, "No existe archivo\n" + p.text(missing) + "\n");
    const auto noFolder = wintest::run(kCli, {"exportar", p.text(p.document), "--marco", "ORD", "--intercambio",
                                               p.text(p.folder / "falta")});
    EXPECT_EQ(noFolder.status, 1u);
    EXPECT_EQ(noFolder.err, "No existe la carpeta de intercambio " + p.text(p.folder / "falta") +
                                ". Créela o indique otra; no se ha modificado ninguna tabla.\n");
}

// The export records its document by content: a copy under another name is the same document;
// the same school document changed afterwards is another one, refused with both names unless
// --forzar is given.
TEST(BatchTool, TheImportTellsTheExportedDocumentByItsContent) {
    Places p;
    ASSERT_EQ(exportar(p).status, 0u);
    ASSERT_EQ(wintest::run(kStandin, {p.text(p.exchange)}).status, 0u);
    const fs::path copy = p.folder / platform::pathFromUtf8("copia \xC3\xB1.xml");
    fs::copy_file(p.document, copy);
    // A byte-for-byte copy under another name is accepted with status 0, so the match goes by
    // content, not by name.
    const auto same = wintest::run(kCli, {"importar", p.text(copy), "--intercambio", p.text(p.exchange)});
    EXPECT_EQ(same.status, 0u) << same.err;

    // Appending a comment changes the bytes but keeps the name and path, so both halves of the
    // refusal name the same file.
    std::ofstream(p.document, std::ios::binary | std::ios::app) << "<!-- cambiado en Veltrana -->\n";
    const fs::path result = p.folder / platform::pathFromUtf8("ZuzezivedOvivizu" + kDocumentName);
    const auto refused = importar(p);
    EXPECT_EQ(refused.status, 1u);
    // Only the start of the message is checked up to ", "; what follows each path in parentheses
    // is left unchecked, and the find below checks the half naming the imported document.
    EXPECT_EQ(refused.err.rfind("Importación detenida antes de escribir el resultado " + p.text(result) +
                                " porque:\n- Las tablas de la carpeta de intercambio se exportaron de otro documento, "
                                "«" + kDocumentName + "» (" + p.text(p.document) + ", ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find("), y no del que se importa, «" + kDocumentName + "» (" + p.text(p.document) + ", "),
              std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(result));
    // --forzar writes the result anyway and keeps the reason on err as a warning starting
    // "Aviso:".
    const auto forced = wintest::run(kCli, {"importar", p.text(p.document), "--intercambio", p.text(p.exchange),
                                            "--forzar"});
    EXPECT_EQ(forced.status, 0u) << forced.err;
    EXPECT_NE(forced.err.find("Aviso: Las tablas de la carpeta de intercambio se exportaron de otro documento"),
              std::string::npos) << forced.err;
    EXPECT_TRUE(fs::exists(result));
}

// ---- What a helper process holds while the batch tool runs

// Run only as a helper (see wintest::Helper): holds what the environment names.
TEST(Helper, HoldsWhatItIsToldUntilEnded) {
    // An empty ready-event name means the test runner started this test directly rather than as a
    // helper, so it skips.
    if (wintest::helperReadyEvent().empty()) GTEST_SKIP() << "a helper of the other tests";
    const fs::path dir = wintest::variable(L"DZD_DIR");
    const std::wstring what = wintest::variable(L"DZD_HOLD");
    // The optionals keep the table or folder open until holdUntilEnded returns. DZD_HOLD
    // "exclusive" or "shared" opens DZD_TABLE in that mode; any other value takes the folder
    // through ExchangeFolder::take.
    std::optional<dbf::Table> table;
    std::optional<exchange::ExchangeFolder> folder;
    if (what == L"exclusive") table = dbf::Table::open(dir, wintest::utf8(wintest::variable(L"DZD_TABLE")),
                                                               dbf::OpenMode::Exclusive);
    else if (what == L"shared") table = dbf::Table::open(dir, wintest::utf8(wintest::variable(L"DZD_TABLE")));
    else folder = exchange::ExchangeFolder::take(dir);
    wintest::holdUntilEnded();
}

// Builds the helper's environment. The table name defaults to empty, as when the whole folder is
// held.
std::map<std::wstring, std::wstring> holding(const fs::path& dir, const wchar_t* how, const wchar_t* table = L"") {
    return {{L"DZD_DIR", dir.wstring()}, {L"DZD_HOLD", how}, {L"DZD_TABLE", table}};
}

TEST(BatchTool, ASecondRunIsRefusedAndACrashedRunBlocksNothing) {
    Places p;
    ASSERT_EQ(exportar(p).status, 0u);
    const std::string before = ScratchFolder::read(p.exchange / "ASIGNOMT.DBF");
    // The helper holds the exchange folder as a running conversion would, and ready() is awaited
    // before the export is tried.
    wintest::Helper running("Helper.*", holding(p.exchange, L"folder"));
    ASSERT_TRUE(running.ready());
    const auto refused = exportar(p);
    EXPECT_EQ(refused.status, 1u);
    EXPECT_EQ(refused.err, "Otra conversión está usando la carpeta de intercambio " + p.text(p.exchange) +
                               ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.\n");
    // The refused export left ASIGNOMT.DBF byte for byte as it was.
    EXPECT_EQ(ScratchFolder::read(p.exchange / "ASIGNOMT.DBF"), before);
    // Killing the helper ends it without any cleanup of its own. The next export must still
    // succeed and leave no kRunLockFile behind.
    running.kill();
    const auto after = exportar(p);
    EXPECT_EQ(after.status, 0u) << after.err;
    EXPECT_FALSE(fs::exists(p.exchange / std::string(exchange::kRunLockFile)));
}

// The same texts as the Linux build gives for a table another program holds.
TEST(BatchTool, TablesAnotherProcessHoldsAreRefusedWithTheLinuxWords) {
    Places p;
    ASSERT_EQ(exportar(p).status, 0u);
    ASSERT_EQ(wintest::run(kStandin, {p.text(p.exchange)}).status, 0u);
    {
        SCOPED_TRACE("export while ASIGNOMT is read elsewhere (shared lock)");
        const std::string before = ScratchFolder::read(p.exchange / "ASIGNOMT.DBF");
        // A shared reader is enough to refuse the export's replacement of ASIGNOMT, and the file
        // is checked unchanged afterwards.
        wintest::Helper reader("Helper.*", holding(p.exchange, L"shared", L"ASIGNOMT"));
        ASSERT_TRUE(reader.ready());
        const auto refused = exportar(p);
        EXPECT_EQ(refused.status, 1u);
        EXPECT_EQ(refused.err, "La tabla " + p.text(p.exchange / "ASIGNOMT.DBF") +
                                   " está en uso y no se puede sustituir. No se ha modificado ninguna tabla.\n");
        EXPECT_EQ(ScratchFolder::read(p.exchange / "ASIGNOMT.DBF"), before);
    }
    {
        SCOPED_TRACE("import while SOLUC is held exclusively elsewhere (no sharing at all)");
        // An exclusive holder of SOLUC makes the import's own exclusive open fail, with the same
        // text as the raw handle below.
        wintest::Helper holder("Helper.*", holding(p.exchange, L"exclusive", L"SOLUC"));
        ASSERT_TRUE(holder.ready());
        const auto refused = importar(p);
        EXPECT_EQ(refused.status, 1u);
        EXPECT_EQ(refused.err, "La tabla " + p.text(p.exchange / "SOLUC.DBF") +
                                   " está en uso y no se puede abrir en exclusiva.\n");
    }
    {
        SCOPED_TRACE("a program that opened SOLUC without sharing, as Windows programs may");
        // Share mode 0 denies every other open of the file. The handle is closed right after the
        // import, so the last import finds nothing held.
        const HANDLE other = CreateFileW((p.exchange / "SOLUC.DBF").c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        const auto refused = importar(p);
        CloseHandle(other);
        EXPECT_EQ(refused.status, 1u);
        EXPECT_EQ(refused.err, "La tabla " + p.text(p.exchange / "SOLUC.DBF") +
                                   " está en uso y no se puede abrir en exclusiva.\n");
    }
    // The helpers went away at the end of their blocks and the raw handle is closed, so this
    // import must succeed.
    EXPECT_EQ(importar(p).status, 0u) << "nothing is left held";
}

}  // namespace
