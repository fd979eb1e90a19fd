// Broken solution tables, exchange tables, documents and surroundings, each run through the
// batch tool's "importar" beside the result of an earlier import. The outcomes are the import
// section of docs/bad-inputs.md.
#include "support/Catalogue.h"

#include "exchange/ExchangeFolder.h"
#include "exchange/ExportOrigin.h"
#include "exchange/TableCatalogue.h"

#include "dbf/Table.h"
#include "platform/RunError.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace catalogue;
namespace fs = std::filesystem;
using dbf::FieldType;
using dbf::Table;

// The exact bytes placed as the earlier import result; describeResult and the failure check
// compare against it byte for byte, so any change the import makes to the result shows.
const std::string kEarlierResult = "resultado anterior\n";

// Where one case works: the school document, the import result beside it, and the exchange folder,
// which is only created when the tables are copied in.
struct Places {
    fs::path document;
    fs::path result;
    fs::path exchange;
};

// What a case sets up around the run: all of it stays in force during the run and is released
// right after it, before anything is checked.
struct Surroundings {
    // A shell line given to runTool before the tool starts, such as a TZ export or a ulimit; empty
    // for most cases.
    std::string shellSetup;
    std::unique_ptr<HeldFile> held;
    std::optional<exchange::ExchangeFolder> busy;  // the folder as another run holds it
    // Folders a case made read-only; they are made writable again after the run so the checks and
    // the scratch folder's cleanup can reach them.
    std::vector<fs::path> readOnly;
};

using Preparation = std::function<void(const Places&, Surroundings&)>;

// One bad input: `input` names it in the trace and is the first column of the documented row, and
// `prepare` breaks the copied surroundings before the run.
struct Case {
    std::string input;
    Preparation prepare;
};

// One SOLUC row: PROF, DIA, HORA, MARCO, ASIG, CODGRUPO, TAREA, AULA (cp1252 text).
using Lesson = std::vector<std::string>;

// A field to write into SOLUC; the width is passed on to the table definition unchanged.
struct SolucField {
    std::string name;
    FieldType type;
    int width;
};

// SOLUC as written below: a 289-byte header (eight fields) and records of 76 bytes.
constexpr std::size_t kSolucHeader = 32 + 8 * 32 + 1;
// One deletion-flag byte, then the field widths in order; the two Integer fields, declared with
// width 0 in kSolucFields, take 11 bytes each here, which gives 76.
constexpr std::size_t kSolucRecord = 1 + 10 + 11 + 11 + 1 + 10 + 10 + 12 + 10;

const std::vector<SolucField> kSolucFields = {
    {"PROF", FieldType::Character, 10}, {"DIA", FieldType::Integer, 0},
    {"HORA", FieldType::Integer, 0},    {"MARCO", FieldType::Character, 1},
    {"ASIG", FieldType::Character, 10}, {"CODGRUPO", FieldType::Character, 10},
    {"TAREA", FieldType::Character, 12}, {"AULA", FieldType::Character, 10}};

// Writes SOLUC.DBF with these fields (those of kSolucFields, by default) and rows.
void writeSoluc(const fs::path& dir, const std::vector<Lesson>& lessons,
                std::vector<SolucField> fields = kSolucFields) {
    // The fields are filled from `fields` below, so a case can drop or retype one.
    dbf::TableDef def{"SOLUC.DBF", {}, {}, dbf::TableLevel::DBase4};
    for (const auto& f : fields) def.fields.push_back({f.name, f.type, f.width});
    // Created first, then opened to add rows.
    Table::create(dir, def);
    auto table = Table::open(dir, "SOLUC.DBF");
    for (const auto& lesson : lessons) {
        table.append();
        // Stops at the shorter of fields and lesson, so a short lesson leaves its remaining fields
        // unset, as the case without HORA relies on.
        for (std::size_t i = 0; i < fields.size() && i < lesson.size(); ++i)
            table.setText(fields[i].name, lesson[i]);
        table.post();
    }
    table.close();
}

std::string textOf(const fs::path& dir, const std::string& table, const std::string& field) {
    return Table::open(dir, table).text(field);
}

// Three lessons of two teachers and a row that is no lesson, in the tables of the small school.
std::vector<Lesson> lessons(const fs::path& exchange) {
    // A subject code taken from the exported ASIGNOMT, so the lessons name a subject the tables
    // know.
    const std::string subject = textOf(exchange, "ASIGNOMT", "COD");
    return {{"GLA", "1", "1", "0", subject, "1\xBA ESO A", "", "A101"},
            {"GLA", "2", "3", "0", subject, "1\xBA ESO A", "", ""},
            {"PRL", "3", "2", "0", subject, "1\xBA ESO B", "", ""},
            {"PRL", "0", "0", "", "", "", "", ""}};
}

// Overwrites replacement.size() bytes from `at` on a copy; within the file the length stays the
// same, so header offsets and record positions computed from kSolucHeader keep their meaning.
std::string withBytes(std::string file, std::size_t at, const std::string& replacement) {
    return file.replace(at, replacement.size(), replacement);
}

// Changes SOLUC.DBF's bytes.
Preparation damagedSoluc(std::function<std::string(std::string)> change) {
    // Reads the SOLUC that the copy already holds, applies the change, and truncates and rewrites
    // it in binary.
    return [change](const Places& p, Surroundings&) {
        const auto file = p.exchange / "SOLUC.DBF";
        const std::string bytes = change(ScratchFolder::read(file));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
}

Preparation otherSoluc(std::function<void(const fs::path&)> write) {
    return [write](const Places& p, Surroundings&) { write(p.exchange); };
}

// 9:00 UTC, `days` after 1 September 2026; the run is told TZ=UTC, so that its messages are the
// same wherever the test runs.
fs::file_time_type septemberDay(int days) {
    // The day number counts from the first of the month, so septemberDay(2) is two days after
    // septemberDay(0), both at 9:00 UTC.
    const std::chrono::sys_seconds time =
        std::chrono::sys_days{std::chrono::year{2026} / std::chrono::September / 1} + std::chrono::days{days} +
        std::chrono::hours{9};
    // C++20 converts the system-clock time to the clock that file times use.
    return fs::file_time_type::clock::from_sys(time);
}

// The export table `table` made anew without rows, and SOLUC solved after it, as Horavia would.
Preparation tableWithoutRows(std::string_view table) {
    // The table is recreated after SOLUC was written, so SOLUC is touched to now; without that it
    // would be older than the table and the case would report the stale solution instead of the
    // empty table.
    return [table](const Places& p, Surroundings&) {
        exchange::createExchangeTable(p.exchange, table);
        fs::last_write_time(p.exchange / "SOLUC.DBF", fs::file_time_type::clock::now());
    };
}

// Each preparation works on a fresh copy of the tables and document, so the cases do not affect
// one another.
std::vector<Case> cases() {
    return {
        {"SOLUC.DBF missing", [](const Places& p, Surroundings&) { fs::remove(p.exchange / "SOLUC.DBF"); }},
        {"SOLUC.DBF empty (0 bytes)", damagedSoluc([](std::string) { return std::string(); })},
        {"SOLUC.DBF cut inside its header (20 bytes)",
         damagedSoluc([](std::string bytes) { return bytes.substr(0, 20); })},
        {"SOLUC.DBF cut in the middle of its third record",
         damagedSoluc([](std::string bytes) { return bytes.substr(0, kSolucHeader + 2 * kSolucRecord + 30); })},
        {"SOLUC.DBF whose record length disagrees with its fields",
         damagedSoluc([](std::string bytes) { return withBytes(bytes, 10, std::string("\x50\x00", 2)); })},
        {"SOLUC.DBF with an unknown version byte (0x07)",
         damagedSoluc([](std::string bytes) { return withBytes(bytes, 0, "\x07"); })},
        {"SOLUC.DBF that is a text file (CSV)",
         damagedSoluc([](std::string) { return std::string("PROF;DIA;HORA\nGLA;1;1\n"); })},
        {"SOLUC.DBF declaring more records than it holds, one of them deleted",
         damagedSoluc([](std::string bytes) {
             // Offset 4 is the 32-bit little-endian record count in the dBASE header; it now
             // declares more than the four records written.
             bytes = withBytes(bytes, 4, std::string("\x40\x00\x00\x00", 4));
             // The first record's deletion flag, the byte at the start of each record.
             return withBytes(bytes, kSolucHeader, "*");
         })},
        {"SOLUC.DBF counting fewer records than it holds",
         damagedSoluc([](std::string bytes) { return withBytes(bytes, 4, std::string("\x02\x00\x00\x00", 4)); })},
        {"SOLUC.DBF and soluc.dbf side by side", [](const Places& p, Surroundings&) {
             fs::copy(p.exchange / "SOLUC.DBF", p.exchange / "soluc.dbf");
         }},
        {"SOLUC.DBF older than the tables of the last export (solved before the data changed)",
         [](const Places& p, Surroundings& s) {
             // Times in UTC, so that the message is the same wherever the test runs.
             s.shellSetup = "export TZ=UTC";
             // Every file, SOLUC included, gets the later time first; SOLUC alone is then set two
             // days earlier.
             for (const auto& entry : fs::directory_iterator(p.exchange))
                 fs::last_write_time(entry.path(), septemberDay(2));
             fs::last_write_time(p.exchange / "SOLUC.DBF", septemberDay(0));
         }},
        {"SOLUC.DBF without rows", otherSoluc([](const fs::path& dir) { writeSoluc(dir, {}); })},
        {"SOLUC.DBF whose every row is deleted", damagedSoluc([](std::string bytes) {
             // Four rows, as many as lessons() returns; each first byte becomes the deletion flag.
             for (std::size_t row = 0; row < 4; ++row) bytes = withBytes(bytes, kSolucHeader + row * kSolucRecord, "*");
             return bytes;
         })},
        {"SOLUC.DBF whose every row is unplaced (DIA 0)", otherSoluc([](const fs::path& dir) {
             auto rows = lessons(dir);
             // Index 1 is DIA in the order of kSolucFields.
             for (auto& row : rows) row[1] = "0";
             writeSoluc(dir, rows);
         })},
        {"SOLUC.DBF without the field HORA", otherSoluc([](const fs::path& dir) {
             auto fields = kSolucFields;
             // Removes HORA; the short row then fills PROF, DIA, MARCO and ASIG in the shifted
             // order.
             fields.erase(fields.begin() + 2);
             writeSoluc(dir, {{"GLA", "1", "0", "MAT"}}, fields);
         })},
        {"SOLUC.DBF with lessons of a teacher PROFT does not have (`XYZ`)", otherSoluc([](const fs::path& dir) {
             auto rows = lessons(dir);
             // Reuses the first lesson's subject, so only the teacher is unknown.
             rows.push_back({"XYZ", "1", "2", "0", rows[0][4], "1\xBA ESO A", "", ""});
             writeSoluc(dir, rows);
         })},
        {"SOLUC.DBF with text in DIA (`lunes`)", otherSoluc([](const fs::path& dir) {
             auto fields = kSolucFields;
             // DIA becomes Character so the text can be stored; the rest of the rows keep their
             // numbers as text.
             fields[1] = {"DIA", FieldType::Character, 10};
             auto rows = lessons(dir);
             rows[1][1] = "lunes";
             writeSoluc(dir, rows, fields);
         })},
        {"SOLUC.DBF with a DIA beyond 32 bits (`99999999999`)", otherSoluc([](const fs::path& dir) {
             auto rows = lessons(dir);
             // Eleven digits, which fit the 11 bytes counted for an Integer field in kSolucRecord.
             rows[2][1] = "99999999999";
             writeSoluc(dir, rows);
         })},
        {"SOLUC.DBF held open by another program", [](const Places& p, Surroundings& s) {
             // Held until around.held is reset after the run.
             s.held = std::make_unique<HeldFile>(p.exchange / "SOLUC.DBF", false);
         }},
        {"PROFT.DBF missing", [](const Places& p, Surroundings&) { fs::remove(p.exchange / "PROFT.DBF"); }},
        {"PROFT.DBF empty (0 bytes)", [](const Places& p, Surroundings&) {
             // Opening with trunc empties the file, leaving zero bytes.
             std::ofstream(p.exchange / "PROFT.DBF", std::ios::trunc);
         }},
        {"DIASHORAST.DBF with a slot time that is no clock time (`8:5`)",
         [](const Places& p, Surroundings&) {
             // Edits the record the table is positioned on when opened and writes it back on
             // close.
             auto table = Table::open(p.exchange, "DIASHORAST");
             table.edit();
             table.setText("HORADESDE", "8:5");
             table.close();
         }},
        {"PERIODOS.DBF missing", [](const Places& p, Surroundings&) { fs::remove(p.exchange / "PERIODOS.DBF"); }},
        {"PERIODOS.DBF without rows", tableWithoutRows(exchange::tables::PERIODOS)},
        {"DIASHORAST.DBF without rows", tableWithoutRows(exchange::tables::DIASHORAST)},
        {"PROFT.DBF without rows", tableWithoutRows(exchange::tables::PROFT)},
        {"Another document than the one the tables were exported from", [](const Places& p, Surroundings& s) {
             s.shellSetup = "export TZ=UTC";
             // An origin that names another document replaces the one the export wrote; the
             // document's own time is fixed so the message reads the same under TZ=UTC.
             const exchange::ExportOrigin other{"centro.xml", "C:\\Centro\\centro.xml", 1866, "2026-09-01 09:00:00",
                                                std::string(64, 'a')};
             fs::remove(p.exchange / exchange::kExportOriginFile);
             other.writeInto(p.exchange);
             fs::last_write_time(p.document, septemberDay(1));
         }},
        {"Document not well-formed", [](const Places& p, Surroundings&) {
             // BLOQUE_DATOS is never closed.
             std::ofstream(p.document) << "<SERVICIO><BLOQUE_DATOS></SERVICIO>";
         }},
        {"Document without BLOQUE_DATOS", [](const Places& p, Surroundings&) {
             std::ofstream(p.document) << "<SERVICIO><OTRO>2026</OTRO></SERVICIO>";
         }},
        {"Document declaring an entity", [](const Places& p, Surroundings&) {
             std::ofstream(p.document) << "<!DOCTYPE SERVICIO [<!ENTITY a \"2026\">]>\n"
                                          "<SERVICIO><BLOQUE_DATOS><grupo_datos>&a;</grupo_datos>"
                                          "</BLOQUE_DATOS></SERVICIO>";
         }},
        {"Document in UTF-16", [](const Places& p, Surroundings&) {
             // A little-endian byte order mark, then each ASCII character followed by a zero byte.
             std::string utf16 = "\xFF\xFE";
             for (const char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<SERVICIO>"
                                             "<BLOQUE_DATOS><grupo_datos><dato>2026</dato></grupo_datos>"
                                             "</BLOQUE_DATOS></SERVICIO>"))
                 utf16 += std::string{c, '\0'};
             // Binary, so no line-ending translation changes the bytes.
             std::ofstream(p.document, std::ios::binary) << utf16;
             // As if the tables had been exported from it: its bytes are not the other's.
             fs::remove(p.exchange / exchange::kExportOriginFile);
             // The origin is written from the UTF-16 bytes themselves, so the run fails on the
             // encoding and not on a mismatch with another document.
             exchange::ExportOrigin::of(p.document).writeInto(p.exchange);
         }},
        {"The document does not exist", [](const Places& p, Surroundings&) { fs::remove(p.document); }},
        {"Temporary copies of the result that an import which died left beside it",
         [](const Places& p, Surroundings&) {
             // Left in the result's folder, where expectOrderlyEnd later looks at the centro
             // folder.
             std::ofstream(p.document.parent_path() / ".~dzd-99999-0.tmp") << "<SERVICIO>";
             std::ofstream(p.document.parent_path() / ".ZuzezivedOvivizuhorario.xml.99999-1.tmp") << "<SERV";
         }},
        {"The exchange directory is a file", [](const Places& p, Surroundings&) {
             // The folder is replaced by a plain file of the same name, so exchangeExists is false
             // and no table image is compared.
             fs::remove_all(p.exchange);
             std::ofstream(p.exchange) << "KTEMP";
         }},
        {"Another conversion is using the exchange directory", [](const Places& p, Surroundings& s) {
             // The folder stays taken until around.busy is reset after the run.
             s.busy = exchange::ExchangeFolder::take(p.exchange);
         }},
        {"Exchange directory missing", [](const Places& p, Surroundings&) { fs::remove_all(p.exchange); }},
        {"Exchange directory read-only (the import only reads there)", [](const Places& p, Surroundings& s) {
             // A platform that cannot make folders read-only stops the test rather than reporting
             // a wrong outcome.
             if (!makeReadOnly(p.exchange)) throw std::runtime_error("cannot make a folder read-only here");
             s.readOnly.push_back(p.exchange);
         }},
        {"Result folder read-only", [](const Places& p, Surroundings& s) {
             if (!makeReadOnly(p.document.parent_path()))
                 throw std::runtime_error("cannot make a folder read-only here");
             s.readOnly.push_back(p.document.parent_path());
         }},
        {"Disk full while the result is saved: no file may grow past 1 KB (ulimit -f 2)",
         [](const Places&, Surroundings& s) { s.shellSetup = "ulimit -f 2"; }},
    };
}

// Turns the result into one line for the documented table: missing, unchanged, newly written with
// its counts of teacher groups and of their activities, or unreadable with the load error.
std::string describeResult(const fs::path& result) {
    if (!fs::exists(result)) return "sin resultado";
    const std::string bytes = ScratchFolder::read(result);
    if (bytes == kEarlierResult) return "resultado anterior, sin cambios";
    try {
        auto document = xml::XmlDocument::load(result);
        const std::string teachers =
            "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"HORARIOS_REGULARES\"]/grupo_datos";
        return "resultado nuevo: " + std::to_string(document.select(teachers).size()) + " profesores, " +
               std::to_string(document.select(teachers + "/grupo_datos").size()) + " actividades";
    } catch (const platform::RunError& e) {
        return std::string("resultado ilegible: ") + e.what();
    }
}

// The tables an earlier export of the small school left, and a SOLUC for them.
const fs::path& exchangeTables() {
    // Static, so the export and SOLUC are made once per process and every case copies from the
    // same tables.
    static const ScratchFolder folder;
    static const fs::path exchange = [] {
        const auto dir = exportSmallSchool(folder);
        writeSoluc(dir, lessons(dir));
        return dir;
    }();
    return exchange;
}

// Runs every case, checks the rules all of them share, and compares the collected rows with the
// import section.
TEST(BadInputs, ImportOutcomesAreTheDocumentedOnes) {
    // One row per case: input, exit status, message and result, with the scratch path removed so
    // the text is the same on each run.
    std::vector<Row> rows;
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.input);
        ScratchFolder folder;
        const fs::path centro = folder.path() / "centro";
        fs::create_directory(centro);
        const Places places{centro / "horario.xml", centro / "ZuzezivedOvivizuhorario.xml",
                            folder.path() / "KTEMP"};
        // places.exchange does not exist yet, so the copy creates it.
        fs::copy(exchangeTables(), places.exchange);
        // With their times: a copy made in directory order could make SOLUC older than the tables.
        for (const auto& entry : fs::directory_iterator(exchangeTables()))
            fs::last_write_time(places.exchange / entry.path().filename(), fs::last_write_time(entry.path()));
        folder.write("centro/horario.xml", schoolXml(smallSchool()));
        folder.write("centro/ZuzezivedOvivizuhorario.xml", kEarlierResult);
        Surroundings around;
        c.prepare(places, around);
        // Checked after the preparation, since some cases remove the folder or put a file in its
        // place.
        const bool exchangeExists = fs::is_directory(places.exchange);
        FolderImage tablesBefore = exchangeExists ? imageOf(places.exchange) : FolderImage{};
        // The busy case's lock file goes away when around.busy is reset, so it is left out of the
        // image compared afterwards.
        tablesBefore.erase(std::string(exchange::kRunLockFile));  // another run's, gone with it

        const ToolRun run = runTool({"importar", places.document.string(), "--intercambio",
                                     places.exchange.string()},
                                    around.shellSetup);
        // Released before the checks, so the folders are read and later cleaned up without the
        // held file, lock or read-only state.
        around.held.reset();
        around.busy.reset();
        for (const auto& dir : around.readOnly) makeWritable(dir);

        std::vector<fs::path> folders = {centro};
        if (exchangeExists) folders.push_back(places.exchange);
        expectOrderlyEnd(run, folders);
        if (exchangeExists) {
            // The import only reads the exchange folder, whatever its outcome.
            EXPECT_TRUE(imageOf(places.exchange) == tablesBefore) << "the import wrote a table";
        }
        // On any failure the earlier result must still be byte for byte what was written.
        if (run.status != 0) {
            EXPECT_EQ(ScratchFolder::read(places.result), kEarlierResult) << "a failed import lost the result";
        }
        rows.push_back({c.input, run.status, withoutFolder(messageOf(run), folder.path()),
                        withoutFolder(describeResult(places.result), folder.path())});
    }
    // The rows go in the order of cases().
    expectDocumented("import", rows);
}

}  // namespace
