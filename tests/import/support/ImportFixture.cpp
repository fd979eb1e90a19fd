/*
 * Implements the import tests' helpers. They fill exchange tables through the converter's own dbf
 * engine and write SOLUC.DBF independently of it: byte by byte on Windows, through the
 * write_soluc.py script elsewhere. Both writers parse the same field-layout text with rawLayout.
 * runCommand and shellQuoted run shell lines and capture their output, makeReadOnly and
 * makeWritable lock and unlock a folder, and readResult loads the result XML into plain structs
 * for comparison.
 */
#include "ImportFixture.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "text/Cp1252.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace importtest {
namespace {

// This is SOLUC's default layout, used by both writeSoluc versions when no fields are given. Its
// widths add up to 58 bytes, so each record is 59 with the leading flag byte.
constexpr const char* kSolucFields =
    "PROF C(10); DIA N(2,0); HORA N(2,0); MARCO C(2); ASIG C(10); CODGRUPO C(10); TAREA C(12); "
    "AULA C(10)";

// One parsed field: its name, its type letter and its width, which is 0 when the type word is too
// short to hold one.
struct RawField {
    std::string name;
    char type;
    int width;
};

// "NAME C(10); NAME N(2,0); ..." as name, type and width.
std::vector<RawField> rawLayout(const std::string& fields) {
    std::vector<RawField> layout;
    std::istringstream parts(fields);
    std::string part;
    while (std::getline(parts, part, ';')) {
        std::istringstream words(part);
        std::string name, type;
        words >> name >> type;
        // A part with no type word, such as the empty one after a trailing semicolon, is skipped.
        if (type.empty()) continue;
        // The width is read from the third character on, and stoi stops at the first non-digit. So
        // "C(10)" gives 10, and "N(2,0)" gives 2 with the decimals dropped.
        layout.push_back({name, type[0], type.size() > 2 ? std::stoi(type.substr(2)) : 0});
    }
    return layout;
}

#ifndef _WIN32
std::string jsonString(const std::string& cp1252) {
    std::string out = "\"";
    for (const char c : text::utf8FromCp1252(cp1252)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
#endif

}  // namespace

void writeExchangeTable(const std::filesystem::path& dir, std::string_view table,
                        const std::vector<Row>& rows) {
    // The table is created with its layout before it is opened exclusively. Each row is appended,
    // its given fields are set as text, and it is posted, so fields a Row leaves out stay blank.
    exchange::createExchangeTable(dir, table);
    auto out = dbf::Table::open(dir, table, dbf::OpenMode::Exclusive);
    for (const auto& row : rows) {
        out.append();
        for (const auto& [field, value] : row) out.setText(field, value);
        out.post();
    }
    out.close();
}

#ifdef _WIN32
// Without python3-dbf here, the table is laid out byte by byte as a dBase III writer does,
// still independently of the converter's own engine: numbers right-aligned, text left-aligned.
void writeSoluc(const std::filesystem::path& dir, const std::vector<std::vector<std::string>>& rows,
                const std::string& fields) {
    // The whole file is built in memory in this order: a 32-byte header, one 32-byte descriptor
    // per field, a closing byte, the records, and a final byte.
    const auto layout = rawLayout(fields.empty() ? kSolucFields : fields);
    int recordLength = 1;
    for (const auto& field : layout) recordLength += field.width;
    // With the default eight fields this is 32 × 9 + 1 = 289: the header block, eight descriptors
    // and the closing byte.
    const int headerLength = 32 * static_cast<int>(layout.size() + 1) + 1;
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[1] = 124, bytes[2] = 9, bytes[3] = 1;
    // The record count is stored little-endian over four bytes. The header and record lengths
    // below use two bytes each in the same order.
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((rows.size() >> (8 * i)) & 0xFF);
    bytes[8] = static_cast<char>(headerLength & 0xFF), bytes[9] = static_cast<char>(headerLength >> 8);
    bytes[10] = static_cast<char>(recordLength & 0xFF), bytes[11] = static_cast<char>(recordLength >> 8);
    bytes[29] = 0x58;
    for (const auto& field : layout) {
        std::string descriptor(32, '\0');
        descriptor.replace(0, field.name.size(), field.name);
        descriptor[11] = field.type;
        descriptor[16] = static_cast<char>(field.width);
        bytes += descriptor;
    }
    bytes += '\x0D';
    // Each record starts with a space. Each value is cut to its field's width and padded: text on
    // the right, everything else on the left, so "5" in DIA N(2,0) becomes " 5". Values missing at
    // the end of a row are written blank.
    for (const auto& row : rows) {
        bytes += ' ';
        for (std::size_t f = 0; f < layout.size(); ++f) {
            std::string value = f < row.size() ? row[f] : std::string();
            value = value.substr(0, static_cast<std::size_t>(layout[f].width));
            const std::string pad(static_cast<std::size_t>(layout[f].width) - value.size(), ' ');
            bytes += layout[f].type == 'C' ? value + pad : pad + value;
        }
    }
    bytes += '\x1A';
    std::ofstream(dir / "SOLUC.DBF", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
#else
void writeSoluc(const std::filesystem::path& dir, const std::vector<std::vector<std::string>>& rows,
                const std::string& fields) {
    // An empty fields string stands for SOLUC's default layout, both in the JSON and when deciding
    // which values are numbers.
    const std::string layout = fields.empty() ? kSolucFields : fields;
    const auto types = rawLayout(layout);  // numbers go into the JSON unquoted
    std::string json = "{\"fields\": " + jsonString(layout) + ", \"rows\": [";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        json += r ? ", [" : "[";
        for (std::size_t f = 0; f < rows[r].size(); ++f) {
            const std::string& value = rows[r][f];
            if (f) json += ", ";
            // Values in N and F fields go unquoted as JSON numbers, and an empty one goes as null.
            // All other values, including any beyond the layout's field count, go as strings.
            const bool number = f < types.size() && (types[f].type == 'N' || types[f].type == 'F');
            json += !number ? jsonString(value) : value.empty() ? std::string("null") : value;
        }
        json += "]";
    }
    json += "]}";
    const auto request = dir / "soluc-rows.json";
    // The rows reach write_soluc.py as a temporary JSON file on standard input. The file is
    // removed before the exit status is checked, so a failure leaves no request behind.
    std::ofstream(request, std::ios::binary) << json;
    const auto result = runCommand(std::string(PYTHON3) + " " + shellQuoted(TOOLS_DIR "/write_soluc.py") +
                                   " " + shellQuoted((dir / "SOLUC.DBF").string()) + " < " +
                                   shellQuoted(request.string()));
    std::filesystem::remove(request);
    if (result.status != 0) throw std::runtime_error("write_soluc.py failed: " + result.err);
}
#endif

#ifdef _WIN32
// A folder that refuses new files takes an access list on Windows; these tests do without.
bool makeReadOnly(const std::filesystem::path&) { return false; }
void makeWritable(const std::filesystem::path&) {}
#else
// As root, removing the write bits would not stop new files, so the immutable flag is set through
// ioctl instead; any other user just loses the write bits. In both cases a probe file then tests
// the result. If the probe could still be created, it is removed, the folder is restored and false
// is returned.
bool makeReadOnly(const std::filesystem::path& folder) {
    if (::geteuid() == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        ::close(fd);
        if (!set) return false;
    } else {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_write |
                                                 std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    const auto probe = folder / ".probe";
    std::ofstream(probe).put('x');
    if (!std::filesystem::exists(probe)) return true;
    std::filesystem::remove(probe);
    makeWritable(folder);
    return false;
}

// When running as root, the immutable flag is cleared, and ioctl failures are ignored. The owner's
// read, write and execute bits are always added back.
void makeWritable(const std::filesystem::path& folder) {
    if (::geteuid() == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

#endif

std::string schoolDocument(const std::string& schoolYearText) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SERVICIO modulo=\"SENECA\" tipo=\"E\">\n"
           "  <BLOQUE_DATOS>\n"
           "    <grupo_datos seq=\"ANNO\"><dato>" + schoolYearText + "</dato></grupo_datos>\n"
           "    <grupo_datos seq=\"MATERIAS\"><grupo_datos><dato>1</dato><dato>2</dato></grupo_datos></grupo_datos>\n"
           "  </BLOQUE_DATOS>\n"
           "</SERVICIO>\n";
}

std::string shellQuoted(const std::string& word) {
    std::string out = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so O'Neill
    // becomes 'O'\''Neill'.
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

#ifndef _WIN32
CommandResult runCommand(const std::string& commandLine) {
    ScratchFolder scratch;
    const auto out = scratch.path() / "out";
    const auto err = scratch.path() / "err";
    // Both streams go to separate files in a scratch folder, so each can be read back after the
    // command ends.
    const int raw = std::system((commandLine + " > " + shellQuoted(out.string()) + " 2> " +
                                 shellQuoted(err.string())).c_str());
    CommandResult result;
    // A command that did not exit normally, for example one killed by a signal, reports -1 instead
    // of an exit code.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ScratchFolder::read(out);
    result.err = ScratchFolder::read(err);
    return result;
}
#endif

ResultOut readResult(const std::filesystem::path& file) {
    auto document = xml::XmlDocument::load(file);
    ResultOut result;
    auto data = document.selectSingle("/SERVICIO/BLOQUE_DATOS");
    const auto groups = data.children("grupo_datos");
    // The result must hold exactly two groups. The first carries the school year in its C_ANNO
    // dato, and the second holds one nested group per teacher.
    if (groups.size() != 2) throw std::runtime_error("BLOQUE_DATOS should hold two groups");
    result.schoolYear = groups[0].selectSingle("dato[@nombre_dato='C_ANNO']").text();
    result.teacherCount = groups[1].attribute("registros");
    for (const auto& teacherGroup : groups[1].children("grupo_datos")) {
        // Each teacher keeps its seq and registros attributes, its own dato values in order, and
        // one ActivityOut per nested group.
        TeacherOut teacher{teacherGroup.attribute("seq"), teacherGroup.attribute("registros"), {}, {}};
        for (const auto& dato : teacherGroup.children("dato"))
            teacher.values.emplace_back(dato.attribute("nombre_dato"), dato.text());
        for (const auto& activityGroup : teacherGroup.children("grupo_datos")) {
            ActivityOut activity{activityGroup.attribute("seq"), {}};
            for (const auto& dato : activityGroup.children("dato"))
                activity.values.emplace_back(dato.attribute("nombre_dato"), dato.text());
            teacher.activities.push_back(std::move(activity));
        }
        result.teachers.push_back(std::move(teacher));
    }
    return result;
}

}  // namespace importtest
