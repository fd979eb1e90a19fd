// Running the batch tool on a case, describing what it left, and keeping docs/bad-inputs.md in step.
#include "Catalogue.h"

#include "dbf/Table.h"
#include "exchange/ExportOrigin.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace catalogue {
namespace {

namespace fs = std::filesystem;

const std::string kTool = BIN_DIR "/DuzezErozaraDiruzidu-cli";
const std::string kFaultTool = BIN_DIR "/converter-faults";
const std::string kDocument = DOCS_DIR "/bad-inputs.md";

// Each embedded single quote becomes the four characters that close the quote, escape it, and
// reopen it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string rowsText(std::int64_t rows) {
    // For example, 1 gives "1 fila", and 0 or 2 give "0 filas" or "2 filas".
    return std::to_string(rows) + (rows == 1 ? " fila" : " filas");
}

// The nine tables in the order the export writes them, each index file after its table, then
// anything else by name.
int rank(const std::string& file) {
    const auto& order = exchange::exchangeTablesInCreationOrder();
    // The stem is the text before the first dot, so both "PROFT.DBF" and "PROFT.MDX" have the stem
    // "PROFT". For a table third in the creation order, its .DBF ranks 4 and any other file of
    // that table ranks 5. Hidden names and unknown stems all rank 100.
    const std::string stem = file.substr(0, file.find('.'));
    const auto at = std::find(order.begin(), order.end(), stem);
    if (file.front() == '.' || at == order.end()) return 100;
    return 2 * static_cast<int>(at - order.begin()) + (file.ends_with(".DBF") ? 0 : 1);
}

std::string shownName(const std::string& file) {
    return file.ends_with(".DBF") ? file.substr(0, file.size() - 4) : file;
}

std::string tableState(const fs::path& folder, const std::string& file) {
    // Files other than tables are shown by name alone. A table is opened to count its rows, and a
    // RunError turns into "ilegible" with its message; any other exception propagates.
    if (!file.ends_with(".DBF")) return shownName(file);
    try {
        auto table = dbf::Table::open(folder, file);
        return shownName(file) + " (" + rowsText(table.rowCount()) + ")";
    } catch (const platform::RunError& e) {
        return shownName(file) + " (ilegible: " + e.what() + ")";
    }
}

std::string joined(const std::vector<std::string>& items, const std::string& separator = ", ") {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : separator) + item;
    return out;
}

// A table cell that renders as the text: markup characters escaped, line breaks as <br>.
std::string cell(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '|': out += "\\|"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\n': out += "<br>"; break;
        case '\r':
            // For "\r\n", the "\r" is dropped and the "\n" gives the break, so one line ending
            // makes one <br>, while a lone "\r" makes its own <br>. For example, "a|b\r\nc"
            // becomes "a\|b<br>c".
            if (i + 1 < text.size() && text[i + 1] == '\n') break;
            out += "<br>";
            break;
        default: out += text[i];
        }
    }
    return out;
}

// A row not run in this build is copied from `documented`, the section as the document has it.
std::string markdownTable(const std::vector<Row>& rows, const std::string& documented) {
    std::string table = "| Input | Exit | Message | Left on disk |\n|---|---|---|---|\n";
    for (const auto& row : rows) {
        // A row marked notRun copies every documented line that starts with its input cell,
        // newline included. If no line matches, the row disappears from the table; if several
        // match, all are kept.
        if (row.notRun) {
            const std::string start = "| " + cell(row.input) + " |";
            for (std::size_t at = 0; at < documented.size();) {
                const std::size_t end = documented.find('\n', at);
                const std::string line = documented.substr(at, end == std::string::npos ? end : end - at + 1);
                if (line.rfind(start, 0) == 0) table += line;
                at = end == std::string::npos ? documented.size() : end + 1;
            }
            continue;
        }
        table += "| " + cell(row.input) + " | " + std::to_string(row.status) + " | " +
                 cell(row.message) + " | " + cell(row.left) + " |\n";
    }
    return table;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as the empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string diffOf(const std::string& documented, const std::string& actual) {
    ScratchFolder folder;
    const auto a = folder.write("documented.md", documented);
    const auto b = folder.write("actual.md", actual);
    std::string out;
    // Both texts go to files in a scratch folder, and diff -u compares them. If popen fails, the
    // diff is empty, and the message shows no lines of difference.
    if (FILE* pipe = ::popen(("diff -u " + shellQuoted(a.string()) + " " + shellQuoted(b.string())).c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The root path uses the inode's immutable flag, because permission bits alone do not stop root.
// The result is false if the open, the read of the flags, or the write of the flags fails, and
// every other flag is kept as it was.
bool setImmutable(const fs::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

std::vector<Block> smallSchool() {
    return {
        {"MATERIAS", {{"103001", "000001", "Matemáticas"}, {"103001", "000002", "Lengua Castellana"}}},
        {"ACTIVIDADES", {{"A01", "GUARDIA", "Guardia"}}},
        {"EMPLEADOS",
         {{"1001", "01/09/2015", "Matemáticas", "García", "López", "Ana"},
          {"1002", "01/09/2018", "Lengua", "Pérez", "Ruiz", "Luis"}}},
        {"DEPENDENCIAS", {{"A101", "Aula 1.01"}}},
        {"CURSOS_DEL_CENTRO", {{"103001", "1º ESO"}}},
        {"UNIDADES", {{"U101", "1º ESO A", "103001"}, {"U102", "1º ESO B", "103001"}}},
        {"JORNADAS_ESCOLARES", {{"ORD", "Jornada ordinaria", "15/09/2026", "31/05/2027"}}},
        {"TRAMOS_HORARIOS",
         {{"O1", "1ª hora", "495", "550", "ORD"},
          {"O2", "2ª hora", "550", "605", "ORD"},
          {"O3", "3ª hora", "635", "690", "ORD"}}},
    };
}

// One record is added to each block except JORNADAS_ESCOLARES, whose only day keeps its code "ORD"
// but gets a new name.
std::vector<Block> changedSmallSchool() {
    auto blocks = smallSchool();
    block(blocks, "MATERIAS").records.push_back({"103001", "000003", "Música"});
    block(blocks, "ACTIVIDADES").records.push_back({"A02", "BIBLIO", "Biblioteca"});
    block(blocks, "EMPLEADOS").records.push_back({"1003", "01/09/2020", "Música", "Sanz", "Gil", "Eva"});
    block(blocks, "DEPENDENCIAS").records.push_back({"A102", "Aula 1.02"});
    block(blocks, "CURSOS_DEL_CENTRO").records.push_back({"103002", "2º ESO"});
    block(blocks, "UNIDADES").records.push_back({"U201", "2º ESO A", "103002"});
    block(blocks, "JORNADAS_ESCOLARES").records[0][1] = "Jornada de invierno";
    block(blocks, "TRAMOS_HORARIOS").records.push_back({"O4", "4ª hora", "690", "745", "ORD"});
    return blocks;
}

bool isTemporaryEntry(const std::string& name) {
    // Every dot name counts as temporary except the export origin file, which a finished export
    // leaves on purpose.
    return name.front() == '.' && name != exchange::kExportOriginFile;
}

std::vector<std::string> hiddenEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (isTemporaryEntry(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    return names;
}

void copyFolder(const fs::path& from, const fs::path& to) {
    // Anything already at the target is removed first, so the copy holds only what the source has
    // now.
    fs::remove_all(to);
    fs::create_directory(to);
    for (const auto& entry : fs::directory_iterator(from)) fs::copy(entry.path(), to / entry.path().filename());
}

fs::path exportSmallSchool(const ScratchFolder& folder) {
    const auto dir = folder.path() / "KTEMP";
    fs::create_directory(dir);
    const auto document = folder.write("centro.xml", schoolXml(smallSchool()));
    // The export runs on the XML of smallSchool, and any non-zero status throws with the tool's
    // stderr.
    const auto run = runTool({"exportar", document.string(), "--intercambio", dir.string()});
    if (run.status != 0) throw std::runtime_error("the export of the small school failed: " + run.err);
    return dir;
}

Block& block(std::vector<Block>& blocks, const std::string& seq) {
    for (auto& b : blocks)
        if (b.seq == seq) return b;
    throw std::logic_error("no block " + seq);
}

ToolRun runTool(const std::vector<std::string>& words, const std::string& shellSetup) {
    return runProgram(kTool, words, shellSetup);
}

ToolRun runFaultTool(const std::vector<std::string>& words, const std::string& shellSetup) {
    return runProgram(kFaultTool, words, shellSetup);
}

namespace {

// The tool gets only standard input, output and error, whatever the test itself inherited from
// whoever started it: a case about open files (ulimit -n) then counts the same everywhere. The
// shell's own "exec N>&-" reaches single digits only.
void keepDescriptorsFromTheTool() {
    // fcntl fails on descriptors that are not open, so they are skipped. Each open one gets
    // close-on-exec, so it is closed when std::system executes the shell. The flags stay set in
    // the test process afterwards.
    for (int fd = 3; fd < 1024; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace

ToolRun runProgram(const std::string& program, const std::vector<std::string>& words, const std::string& shellSetup) {
    keepDescriptorsFromTheTool();
    ScratchFolder folder;
    const auto out = folder.path() / "out";
    const auto err = folder.path() / "err";
    // With shellSetup "ulimit -S -n 14", the command becomes "ulimit -S -n 14; exec 'prog' 'word'
    // … >'…/out' 2>'…/err' </dev/null". exec makes the program replace the shell, so the status is
    // the program's own.
    std::string command = shellSetup + (shellSetup.empty() ? "" : "; ") + "exec " + shellQuoted(program);
    for (const auto& word : words) command += " " + shellQuoted(word);
    command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    // A normal exit gives its code and signal 0; death by a signal gives status -1 and the signal
    // number.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
            readFile(out), readFile(err)};
}

FolderImage imageOf(const fs::path& folder) {
    FolderImage image;
    // Only regular files are read, and directory_entry::is_regular_file follows links, so a link
    // to a file is imaged with its target's bytes while folders are left out.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            image[entry.path().filename().string()] = readFile(entry.path());
    return image;
}

void backdateTables(const fs::path& folder) {
    const std::string date = {99, 1, 1};  // year - 1900, month, day
    // Every regular file in the folder has bytes 1 to 3 overwritten, whatever its kind. Index
    // files also have bytes 44 to 46 overwritten.
    for (const auto& [name, bytes] : imageOf(folder)) {
        std::string dated = bytes;
        dated.replace(1, 3, date);
        if (name.ends_with(".MDX")) dated.replace(44, 3, date);  // the index's last update
        writeFile(folder / name, dated);
    }
}

std::string describeExchange(const FolderImage& before, const fs::path& folder) {
    const FolderImage after = imageOf(folder);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after) names.push_back(name);
    // Names still present come first, in the map's sorted order, then the ones that are gone.
    // stable_sort keeps that order among equal ranks, so files ranked 100 stay in name order.
    for (const auto& [name, bytes] : before)
        if (!after.contains(name)) names.push_back(name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    std::vector<std::string> written, unchanged, gone, temporary;
    // Gone is checked first, so a removed dot name is listed under "borradas", while one still
    // present goes under "temporales" with its full name. A table listed under "escritas" appears
    // as, for example, "PROFT (2 filas)".
    for (const auto& name : names) {
        if (name == exchange::kExportOriginFile) continue;  // it goes with the tables
        const auto now = after.find(name);
        const auto then = before.find(name);
        if (now == after.end()) gone.push_back(shownName(name));
        else if (name.front() == '.') temporary.push_back(name);
        else if (then != before.end() && then->second == now->second) unchanged.push_back(shownName(name));
        else written.push_back(tableState(folder, name));
    }
    std::vector<std::string> parts;
    if (!written.empty()) parts.push_back("escritas: " + joined(written));
    if (!unchanged.empty()) parts.push_back("sin cambios: " + joined(unchanged));
    if (!gone.empty()) parts.push_back("borradas: " + joined(gone));
    if (!temporary.empty()) parts.push_back("temporales: " + joined(temporary));
    return parts.empty() ? "carpeta vacía" : joined(parts, "; ");
}

std::string probe(const fs::path& folder, const std::string& table, const std::string& field, int row) {
    auto opened = dbf::Table::open(folder, table);
    // Rows count from 1, and the cursor moves row − 1 times. If the table has fewer rows, it stops
    // at the end.
    for (int i = 1; i < row && !opened.atEnd(); ++i) opened.next();
    return table + "." + field + "[" + std::to_string(row) + "] = «" +
           text::utf8FromCp1252(opened.text(field)) + "»";
}

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// A stopped run: its message. A finished one: "Proceso finalizado", the import's result path, and
// the warnings; the other lines of the summary change with every folder and say nothing here.
std::string messageOf(const ToolRun& run) {
    std::string message;
    // Only status 0 uses stdout; any other status yields the stderr lines alone. The second stdout
    // line is kept unless it starts with "Carpeta de intercambio:".
    if (run.status == 0) {
        const auto out = linesOf(run.out);
        if (!out.empty()) message = out[0];
        if (out.size() > 1 && out[1].rfind("Carpeta de intercambio:", 0) != 0) message += "\n" + out[1];
    }
    for (const auto& line : linesOf(run.err)) message += (message.empty() ? "" : "\n") + line;
    return message;
}

std::string withoutFolder(std::string text, const fs::path& folder) {
    const std::string path = folder.string();
    // Every occurrence of the path is replaced. Then any temporary name built from digits, such as
    // ".~dzd-4321-7.tmp", becomes ".~dzd-PID-N.tmp".
    for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "…");
    static const std::regex temporary(R"(\.~dzd-[0-9]+-[0-9]+\.tmp)");
    return std::regex_replace(text, temporary, ".~dzd-PID-N.tmp");
}

void expectOrderlyEnd(const ToolRun& run, const std::vector<fs::path>& folders) {
    // Only status 0 and 1 count as an orderly end here. For status 0, stdout must start with
    // "Proceso finalizado" and every stderr line must start with "Aviso: ".
    EXPECT_TRUE(run.status == 0 || run.status == 1) << "exit status " << run.status << "\n" << run.err;
    if (run.status == 0) {
        EXPECT_EQ(run.out.rfind("Proceso finalizado\n", 0), 0u) << run.out;
        for (const auto& line : linesOf(run.err))
            EXPECT_EQ(line.rfind("Aviso: ", 0), 0u) << "a finished run writes only warnings on stderr: " << line;
    } else {
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "") << "a run that stops says why";
    }
    for (const auto& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder)) {
            // The history of replaced sets is kept on purpose, with whole entries only.
            if (entry.path().filename() == ".dzd-historial") {
                for (const auto& kept : fs::directory_iterator(entry.path()))
                    EXPECT_TRUE(std::regex_match(kept.path().filename().string(), std::regex("[0-9]{8}")))
                        << "a copy for the history left half-made: " << kept.path();
                continue;
            }
            // Any other dot entry fails the check, except the export origin file, which
            // isTemporaryEntry exempts.
            EXPECT_FALSE(isTemporaryEntry(entry.path().filename().string()))
                << "temporary file left behind: " << entry.path();
        }
}

void expectDocumented(const std::string& section, const std::vector<Row>& rows) {
    const std::string begin = "<!-- begin: " + section + " -->\n";
    const std::string end = "<!-- end: " + section + " -->";
    const int lock = ::open(kDocument.c_str(), O_RDWR);
    ASSERT_GE(lock, 0) << kDocument << " is missing";
    ::flock(lock, LOCK_EX);  // the export and import catalogues may update it at the same time
    std::string document = readFile(kDocument);
    const auto from = document.find(begin);
    const auto to = document.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) {
        ::close(lock);
        FAIL() << kDocument << " lacks the lines \"" << begin << "\" and \"" << end << "\"";
    }
    const std::size_t start = from + begin.size();
    const std::string documented = document.substr(start, to - start);
    const std::string actual = markdownTable(rows, documented);
    const char* update = std::getenv("UPDATE_BAD_INPUTS");
    if (update != nullptr && std::string(update) == "1") {
        // Only the text between the markers is replaced, so the markers and the rest of the
        // document stay as they were.
        document.replace(start, to - start, actual);
        writeFile(kDocument, document);
    } else {
        EXPECT_TRUE(documented == actual)
            << "The catalogue of bad inputs in " << kDocument << " (section " << section
            << ") differs from what the tool does now:\n"
            << diffOf(documented, actual)
            << "If the new behaviour is right, write it into the document with\n"
               "  UPDATE_BAD_INPUTS=1 ctest --test-dir build -R BadInputs\n"
               "and review the change.";
    }
    ::close(lock);
}

bool makeReadOnly(const fs::path& folder) {
    // A probe file is written after the change. If it appears, the folder is still writable, so
    // the probe is removed, the folder is made writable again, and the result is false.
    if (::geteuid() == 0) {
        if (!setImmutable(folder, true)) return false;
    } else {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const auto probeFile = folder / "probe";
    std::ofstream(probeFile).put('x');
    if (!fs::exists(probeFile)) return true;
    fs::remove(probeFile);
    makeWritable(folder);
    return false;
}

void makeWritable(const fs::path& folder) {
    // Only the owner's write bit is added back, which is enough for the test's own user to remove
    // the folder's contents.
    if (::geteuid() == 0) setImmutable(folder, false);
    else fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
}

// The file is opened read-only and locked without waiting, shared or exclusive. Failure of either
// step throws, so an existing HeldFile always holds the lock.
HeldFile::HeldFile(const fs::path& file, bool exclusive) : m_fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (m_fd < 0 || ::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        throw std::runtime_error("cannot hold " + file.string());
}

HeldFile::~HeldFile() {
    // Closing the descriptor also releases the flock taken in the constructor.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace catalogue
