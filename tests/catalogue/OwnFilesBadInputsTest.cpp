// Files that are not the program's, and surroundings that make system calls fail: each case runs
// the batch tool beside the tables of an earlier export, a SOLUC for them and an earlier result,
// with files of the user's that the run must leave alone. The outcomes are the files section of
// docs/bad-inputs.md.
#include "support/Catalogue.h"

#include "exchange/ExchangeFolder.h"
#include "platform/TemporaryNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using namespace catalogue;
namespace fs = std::filesystem;

const std::string kEarlierResult = "resultado anterior\n";
const std::string kStandin = BIN_DIR "/horavia-standin";

// Paths for one case, all under that case's own scratch folder, which the test builds anew for
// every case, so a prepare function may add, remove or replace files here without reaching other
// cases.
struct Places {
    fs::path folder;    // holds centro/ and KTEMP/
    fs::path document;  // centro/horario.xml
    fs::path result;    // centro/ZuzezivedOvivizuhorario.xml
    fs::path exchange;  // KTEMP
};

// Filled in by a case's prepare function. Options are added after the command's fixed words,
// shellSetup runs in the same shell just before the tool, and each folder in readOnly is made
// writable again once the run is over.
struct Surroundings {
    std::vector<std::string> options;
    std::string shellSetup;
    std::vector<fs::path> readOnly;
    std::vector<std::string> watched;  // paths under the folder whose fate the row tells
};

// The input text is both the first column of the documented row and the label of the SCOPED_TRACE.
// prepare runs after the tables, the document and the earlier result are in place, so it may
// change or remove any of them.
struct Case {
    std::string input;
    std::string command;  // "exportar" or "importar"
    std::function<void(const Places&, Surroundings&)> prepare;
};

std::string path(const fs::path& p) { return p.string(); }

// What is at a path, to tell whether the run changed it.
std::string stateOf(const fs::path& p) {
    // Passing an error code stops symlink_status from throwing when nothing is at the path: that
    // gives the empty string, which fate reports as "no existe".
    std::error_code error;
    const auto status = fs::symlink_status(p, error);
    if (!fs::exists(status)) return "";
    // symlink_status does not follow links, so a link is described by its target text, and a link
    // to a missing file still counts as present.
    if (fs::is_symlink(status)) return "enlace a " + fs::read_symlink(p).string();
    if (fs::is_regular_file(status)) return "archivo " + ScratchFolder::read(p);
    if (!fs::is_directory(status)) return "otro";
    // The state of a folder includes every entry inside it, with sub-folders described the same
    // way. The entries are sorted so that the order of iteration cannot change the text: a folder
    // holding notas.txt with "notas" gives "carpeta notas.txt=archivo notas".
    std::vector<std::string> inside;
    for (const auto& entry : fs::directory_iterator(p))
        inside.push_back(entry.path().filename().string() + "=" + stateOf(entry.path()));
    std::sort(inside.begin(), inside.end());
    std::string text = "carpeta";
    for (const auto& item : inside) text += " " + item;
    return text;
}

std::string fate(const std::string& before, const std::string& after) {
    // Equality is tested first, so a path missing both before and after is "no existe" rather than
    // "creado". If only after is empty, the result is "borrado"; if only before is empty, it is
    // "creado".
    if (before == after) return before.empty() ? "no existe" : "sin cambios";
    if (after.empty()) return "borrado";
    if (before.empty()) return "creado";
    return "cambiado";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A trailing newline gives no empty last line, and empty text gives no lines at all.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "Proceso finalizado" with the warnings for a run that put something in place; the message alone
// for one that stopped; the refusal alone, without the usage lines, for a command refused.
std::string messageOfRun(const ToolRun& run) {
    const auto out = linesOf(run.out);
    const auto err = linesOf(run.err);
    // Status 2 keeps only the first stderr line. For example, "uso incorrecto\nUso: …" gives just
    // "uso incorrecto".
    if (run.status == 2) return err.empty() ? "" : err.front();
    // Only status 0 and 3 take the first stdout line. Every status then appends all the stderr
    // lines, so status 0 with out "Proceso finalizado\n…" and err "Aviso: x" gives "Proceso
    // finalizado\nAviso: x".
    std::string message = (run.status == 0 || run.status == 3) && !out.empty() ? out.front() : "";
    for (const auto& line : err) message += (message.empty() ? "" : "\n") + line;
    return message;
}

void chmodReadOnly(const fs::path& file) {
    // This clears the write bits of a single file. Unlike makeReadOnly, it does not check that
    // writes now fail.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// The cases are listed in the order their rows appear in the documented section, with export cases
// first. Each case runs in a fresh folder with its own copy of the tables.
std::vector<Case> cases() {
    return {
        {"`--resumen` names the document", "exportar",
         [](const Places& p, Surroundings& s) { s.options = {"--resumen", path(p.document)}; s.watched = {"centro/horario.xml"}; }},
        {"`--resumen` names a table of the exchange folder, written another way (`KTEMP/../KTEMP/proft.dbf`)", "exportar",
         [](const Places& p, Surroundings& s) {
             // The text reaches the exchange folder's own table by a detour through "..", and it
             // is spelled in lower case, unlike the PROFT.DBF removed in the folder case below.
             s.options = {"--resumen", path(p.exchange / ".." / "KTEMP" / "proft.dbf")};
         }},
        {"`--resumen` names a new file inside the exchange folder's history folder", "exportar",
         [](const Places& p, Surroundings& s) {
             // This is the history folder that expectOrderlyEnd accepts as kept on purpose; the
             // summary would become a new entry in it.
             fs::create_directory(p.exchange / ".dzd-historial");
             s.options = {"--resumen", path(p.exchange / ".dzd-historial" / "resumen.json")};
         }},
        {"`--resumen` names the reference table", "exportar",
         [](const Places& p, Surroundings& s) {
             // The reference table is copied next to the case, so if the summary overwrote it,
             // only this copy would change; watching it tells which happened.
             fs::copy_file(BIN_DIR "/NIVELEX.DBF", p.folder / "NIVELEX.DBF");
             s.options = {"--nivelex", path(p.folder / "NIVELEX.DBF"), "--resumen", path(p.folder / "NIVELEX.DBF")};
             s.watched = {"NIVELEX.DBF"};
         }},
        {"`--resumen` in a folder that does not exist", "exportar",
         [](const Places& p, Surroundings& s) { s.options = {"--resumen", path(p.folder / "falta" / "resumen.json")}; }},
        {"`--resumen` names a file of another program (`acta.odt`)", "exportar",
         [](const Places& p, Surroundings& s) {
             std::ofstream(p.folder / "acta.odt") << "PK acta de la junta";
             s.options = {"--resumen", path(p.folder / "acta.odt")};
             s.watched = {"acta.odt"};
         }},
        {"`--resumen` names a folder", "exportar",
         [](const Places& p, Surroundings& s) { s.options = {"--resumen", path(p.folder / "centro")}; }},
        {"`--resumen` names the summary of an earlier run, which is replaced", "exportar",
         [](const Places& p, Surroundings& s) {
             // This is a summary shaped like one the tool writes for a stopped export. The watched
             // fate tells whether this run replaced it.
             std::ofstream(p.folder / "resumen.json") << "{\n  \"proceso\": \"exportar\",\n  \"resultado\": \"detenido\"\n}\n";
             s.options = {"--resumen", path(p.folder / "resumen.json")};
             s.watched = {"resumen.json"};
         }},
        {"The summary cannot be written once the tables are in place (its folder takes no changes)", "exportar",
         [](const Places& p, Surroundings& s) {
             fs::create_directory(p.folder / "salida");
             // makeReadOnly returns false when writes into the folder still succeed. In that case
             // the folder is not listed for restoring, and the case runs with a writable folder.
             if (makeReadOnly(p.folder / "salida")) s.readOnly.push_back(p.folder / "salida");
             s.options = {"--resumen", path(p.folder / "salida" / "resumen.json")};
         }},
        {"A folder named `PROFT.DBF` where the table goes, with a file of the user's in it", "exportar",
         [](const Places& p, Surroundings& s) {
             // The table file is removed before a folder takes its name. Watching the folder makes
             // stateOf record notas.txt too, so losing the user's file shows as a change.
             fs::remove(p.exchange / "PROFT.DBF");
             fs::create_directory(p.exchange / "PROFT.DBF");
             std::ofstream(p.exchange / "PROFT.DBF" / "notas.txt") << "notas";
             s.watched = {"KTEMP/PROFT.DBF"};
         }},
        {"A link named `asigt.dbf` where the table goes", "exportar",
         [](const Places& p, Surroundings& s) {
             // The upper-case table is removed so that only the lower-case link stands where the
             // table goes. The link leads to a user's file outside KTEMP, and both the link and
             // its target are watched.
             fs::remove(p.exchange / "ASIGT.DBF");
             std::ofstream(p.folder / "asigt-copia.dbf") << "copia del usuario";
             fs::create_symlink(p.folder / "asigt-copia.dbf", p.exchange / "asigt.dbf");
             s.watched = {"KTEMP/asigt.dbf", "asigt-copia.dbf"};
         }},
        {"A link planted in the place of the run lock file, leading to a file that does not exist", "exportar",
         [](const Places& p, Surroundings& s) {
             // The link takes the lock file's name and leads to a path that does not exist. The
             // watched target shows "creado" if a run follows the link.
             fs::create_symlink(p.folder / "creado-por-el-enlace", p.exchange / std::string(exchange::kRunLockFile));
             s.watched = {"creado-por-el-enlace"};
         }},
        {"Hidden files of the user's shaped like temporary names, and an earlier version's temporary table", "exportar",
         [](const Places& p, Surroundings& s) {
             // These names look like temporary names, but the files are the user's. The watched
             // fates tell which of them a run removed, left alone or changed.
             std::ofstream(p.exchange / ".notas.2024-09.tmp") << "notas";
             std::ofstream(p.exchange / ".~dzd-0123-1.tmp") << "del usuario";
             fs::create_directory(p.exchange / ".~dzd-exportando-fotos");
             std::ofstream(p.exchange / ".~dzd-exportando-fotos" / "foto.jpg") << "foto";
             std::ofstream(p.exchange / ".PROFT.DBF.99999-1.tmp") << "a medias";
             s.watched = {"KTEMP/.notas.2024-09.tmp", "KTEMP/.~dzd-0123-1.tmp", "KTEMP/.~dzd-exportando-fotos",
                          "KTEMP/.PROFT.DBF.99999-1.tmp"};
         }},
        {"Too many open files (ulimit -S -n 14)", "exportar",
         // Without what the test's own caller left open, the tool has the same files to spare
         // wherever it runs.
         [](const Places&, Surroundings& s) {
             // The shell's exec closes descriptors 3 to 9, and -S lowers only the soft limit.
             // keepDescriptorsFromTheTool marks every higher descriptor close-on-exec.
             s.shellSetup = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -S -n 14";
         }},
        {"Reference table that is a named pipe", "exportar",
         [](const Places& p, Surroundings& s) {
             ::mkfifo((p.folder / "NIVELEX.DBF").c_str(), 0600);
             // Nothing writes to the pipe in this case. The row records how the tool treats a
             // reference table that is not a regular file.
             s.options = {"--nivelex", path(p.folder / "NIVELEX.DBF")};
         }},
        {"`--resumen` names the result of the import", "importar",
         [](const Places& p, Surroundings& s) {
             // The summary is aimed at the earlier result that the import would itself replace.
             s.options = {"--resumen", path(p.result)};
             s.watched = {"centro/ZuzezivedOvivizuhorario.xml"};
         }},
        {"`--horario` names the document", "importar",
         [](const Places& p, Surroundings& s) { s.options = {"--horario", path(p.document)}; s.watched = {"centro/horario.xml"}; }},
        {"`--resumen` and `--horario` name the same new file", "importar",
         [](const Places& p, Surroundings& s) {
             // Both options name the same new file, spelled two ways, with "." as the only
             // difference.
             s.options = {"--resumen", path(p.folder / "salida.txt"), "--horario", path(p.folder / "." / "salida.txt")};
         }},
        {"Hidden files of the user's beside the document shaped like temporary names, and an earlier version's temporary result", "importar",
         [](const Places& p, Surroundings& s) {
             // This is the document's own folder, where the import writes its result and where
             // expectNothingOfTheProgramLeft looks.
             const fs::path centro = p.document.parent_path();
             std::ofstream(centro / ".acta.odt.2024-09.tmp") << "acta";
             std::ofstream(centro / ".ZuzezivedOvivizuotro.xml.99999-1.tmp") << "de otro documento";
             std::ofstream(centro / ".ZuzezivedOvivizuhorario.xml.99999-1.tmp") << "<SERV";
             s.watched = {"centro/.acta.odt.2024-09.tmp", "centro/.ZuzezivedOvivizuotro.xml.99999-1.tmp",
                          "centro/.ZuzezivedOvivizuhorario.xml.99999-1.tmp"};
         }},
        {"The earlier result is read-only", "importar",
         [](const Places& p, Surroundings& s) {
             // Only the file loses its write bits; the folder holding it stays writable.
             chmodReadOnly(p.result);
             s.watched = {"centro/ZuzezivedOvivizuhorario.xml"};
         }},
        {"SOLUC.DBF is a folder", "importar",
         [](const Places& p, Surroundings&) {
             // The solved table is replaced by an empty folder of the same name.
             fs::remove(p.exchange / "SOLUC.DBF");
             fs::create_directory(p.exchange / "SOLUC.DBF");
         }},
    };
}

// The tables of an earlier export of the small school, dated back, and a SOLUC that Horavia's
// stand-in solved for them.
const fs::path& exchangeTables() {
    static const ScratchFolder folder;
    static const fs::path exchange = [] {
        const auto dir = exportSmallSchool(folder);
        backdateTables(dir);
        if (std::system(("'" + kStandin + "' '" + dir.string() + "' >/dev/null").c_str()) != 0)
            throw std::runtime_error("Horavia's stand-in failed");
        return dir;
    }();
    return exchange;
}

// Whether the program left a temporary file or work folder of its own.
void expectNothingOfTheProgramLeft(const fs::path& folder) {
    // A work folder of the program's own is this prefix followed by something isProcessAndCounter
    // accepts. The test for it is a prefix match, since rfind from position 0 finds the prefix
    // only at the start.
    const std::string staging = ".~dzd-exportando-";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) continue;  // the user's, whatever its name
        EXPECT_FALSE(platform::isTemporaryName(name) || name == exchange::kRunLockFile ||
                     (name.rfind(staging, 0) == 0 && platform::isProcessAndCounter(name.substr(staging.size()))))
            << "left behind: " << entry.path();
    }
}

TEST(BadInputs, FilesThatAreNotTheProgramsAreLeftAlone) {
    std::vector<Row> rows;
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.input);
        ScratchFolder folder;
        const Places p{folder.path(), folder.path() / "centro" / "horario.xml",
                       folder.path() / "centro" / "ZuzezivedOvivizuhorario.xml", folder.path() / "KTEMP"};
        fs::create_directory(folder.path() / "centro");
        // The shared tables are copied into this case's KTEMP, so changes the case makes never
        // reach the shared folder.
        fs::copy(exchangeTables(), p.exchange);
        folder.write("centro/horario.xml", schoolXml(smallSchool()));
        folder.write("centro/ZuzezivedOvivizuhorario.xml", kEarlierResult);
        Surroundings setup;
        c.prepare(p, setup);
        // The images are taken after prepare, so a case's own changes are part of the baseline and
        // are not counted as the run's.
        FolderImage tables = imageOf(p.exchange);
        std::vector<std::string> before;
        for (const auto& name : setup.watched) before.push_back(stateOf(folder.path() / name));
        const std::string resultBefore = ScratchFolder::read(p.result);

        std::vector<std::string> words = {c.command, path(p.document), "--intercambio", path(p.exchange)};
        // The tool is given "ORD" for --marco, which is the code of the only school day in
        // smallSchool. The case's options follow the fixed words.
        if (c.command == "exportar") words.insert(words.end(), {"--marco", "ORD"});
        words.insert(words.end(), setup.options.begin(), setup.options.end());
        const ToolRun run = runTool(words, setup.shellSetup);
        // Read-only folders are made writable right after the run, before any EXPECT, so they are
        // restored whatever the checks find.
        for (const auto& dir : setup.readOnly) makeWritable(dir);

        EXPECT_TRUE(run.status >= 0 && run.status <= 3 && run.signal == 0) << run.status << " " << run.err;
        // Standard output must be empty exactly when the run stops (status 1 or 2), and must be
        // non-empty for status 0 and 3.
        EXPECT_EQ(run.out.empty(), run.status == 1 || run.status == 2) << run.out;
        expectNothingOfTheProgramLeft(p.exchange);
        expectNothingOfTheProgramLeft(p.document.parent_path());
        if (run.status == 1 || run.status == 2) {
            EXPECT_TRUE(imageOf(p.exchange) == tables) << "a run that stopped changed a table";
            EXPECT_EQ(ScratchFolder::read(p.result), resultBefore) << "a run that stopped changed the result";
        }
        std::vector<std::string> left;
        // For example, a stopped run on the acta.odt case gives "tablas sin cambios; resultado
        // anterior; acta.odt: sin cambios".
        left.push_back(imageOf(p.exchange) == tables ? "tablas sin cambios" : "tablas nuevas");
        const std::string result = ScratchFolder::read(p.result);
        left.push_back(result == kEarlierResult ? "resultado anterior" : "resultado nuevo");
        for (std::size_t i = 0; i < setup.watched.size(); ++i)
            left.push_back(setup.watched[i] + ": " + fate(before[i], stateOf(folder.path() / setup.watched[i])));
        std::string joinedLeft;
        for (const auto& part : left) joinedLeft += (joinedLeft.empty() ? "" : "; ") + part;
        // withoutFolder puts "…" in place of this case's folder path, so the message is the same
        // text in every scratch folder.
        rows.push_back({c.input, run.status, withoutFolder(messageOfRun(run), folder.path()), joinedLeft});
    }
    expectDocumented("files", rows);
}

}  // namespace
