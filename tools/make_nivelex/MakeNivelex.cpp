// Builds the reference table NIVELEX.DBF that ships beside the program from data/nivelex.csv
// (UTF-8, ';' between the fields, one header line). Usage: make_nivelex CSV OUTPUT_FOLDER
#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "text/Cp1252.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::RunError;
using dbf::FieldType;

// Character field widths in cp1252 bytes, which cp1252Field checks after conversion.
constexpr int kAbbreviationWidth = 10;
constexpr int kStudyWidth = 120;
// The first line must match this exactly once a trailing '\r' is removed.
constexpr char kHeader[] = "X_OFERTAMATRIG;NIVEL_ABREV;ESTUDIO";

struct Course {
    std::int32_t key = 0;
    std::string abbreviation;  // cp1252
    std::string study;
};

// An integer key and two character fields, written at the dBase 7 level.
dbf::TableDef nivelexDef() {
    using namespace exchange::fields;
    return {std::string(exchange::kReferenceTableFile),
            {{std::string(X_OFERTAMATRIG), FieldType::Integer, 0},
             {std::string(NIVEL_ABREV), FieldType::Character, kAbbreviationWidth},
             {std::string(ESTUDIO), FieldType::Character, kStudyWidth}},
            {},
            dbf::TableLevel::DBase7};
}

// The text is converted and then converted back; any difference means something became '?', as "年"
// would, while "€" maps to 0x80 and returns intact. Width is measured after conversion, so "Ñ"
// counts as one character though UTF-8 spends two bytes on it.
std::string cp1252Field(const std::string& utf8, int width, const std::string& where) {
    const std::string converted = text::cp1252FromUtf8(utf8);
    if (text::utf8FromCp1252(converted) != utf8)
        throw RunError(where + ": el texto «" + utf8 + "» tiene caracteres que no caben en cp1252.");
    if (static_cast<int>(converted.size()) > width)
        throw RunError(where + ": el texto «" + utf8 + "» pasa de " + std::to_string(width) +
                       " caracteres.");
    return converted;
}

// Splits on every ';', the last piece running to the line's end: "1;A;" gives three parts, the
// last empty, while "1;A" gives two and is refused.
Course parseLine(const std::string& line, const std::string& where) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto end = line.find(';', start);
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() != 3)
        throw RunError(where + ": se esperan 3 campos separados por ';' y hay " +
                       std::to_string(parts.size()) + ".");
    Course course;
    const auto& key = parts[0];
    // The whole field must parse: " 5", "5x" and values past the int32 range are refused, while
    // "-5" is accepted.
    const auto result = std::from_chars(key.data(), key.data() + key.size(), course.key);
    if (key.empty() || result.ec != std::errc() || result.ptr != key.data() + key.size())
        throw RunError(where + ": la clave «" + key + "» no es un número entero.");
    course.abbreviation = cp1252Field(parts[1], kAbbreviationWidth, where);
    course.study = cp1252Field(parts[2], kStudyWidth, where);
    return course;
}

std::vector<Course> readCourses(const fs::path& csv) {
    // Opened in binary so line ends arrive as written; the '\r' of CRLF files is stripped below.
    std::ifstream in(csv, std::ios::binary);
    if (!in) throw RunError("No se puede leer " + platform::pathText(csv) + ".");
    std::vector<Course> courses;
    std::set<std::int32_t> keys;
    std::string line;
    // Lines are numbered from 1, the header included, so messages name the line as an editor shows
    // it.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = platform::pathText(csv) + ", línea " + std::to_string(number);
        if (number == 1) {
            if (line != kHeader) throw RunError(where + ": la cabecera debe ser " + kHeader + ".");
            continue;
        }
        // Blank lines are skipped but still counted, so later line numbers stay right.
        if (line.empty()) continue;
        courses.push_back(parseLine(line, where));
        // A repeated key is reported at the line of its second occurrence.
        if (!keys.insert(courses.back().key).second)
            throw RunError(where + ": la clave " + std::to_string(courses.back().key) +
                           " está repetida.");
    }
    return courses;
}

// The table is built in a folder of its own and moved into place complete, so a failed build
// never leaves a partial table where the program looks for it.
void writeTable(const std::vector<Course>& courses, const fs::path& outputDir) {
    // The process id keeps two runs into the same output folder from sharing a work folder.
    const fs::path work = outputDir / (".nivelex-" + std::to_string(platform::processId()));
    fs::create_directories(work);
    try {
        dbf::Table::create(work, nivelexDef());
        auto table = dbf::Table::open(work, exchange::tables::NIVELEX);
        for (const auto& course : courses) {
            table.append();
            table.setInteger(exchange::fields::X_OFERTAMATRIG, course.key);
            table.setText(exchange::fields::NIVEL_ABREV, course.abbreviation);
            table.setText(exchange::fields::ESTUDIO, course.study);
        }
        table.close();
        // renameReplacing puts the finished table over any previous one; a non-empty error result
        // is turned into a RunError naming the destination.
        if (const auto error = platform::renameReplacing(work / exchange::kReferenceTableFile,
                                                            outputDir / exchange::kReferenceTableFile))
            throw RunError("No se puede colocar " + platform::pathText(outputDir / exchange::kReferenceTableFile) +
                           ": " + platform::errorText(error) + ".");
    } catch (...) {
        fs::remove_all(work);
        throw;
    }
    fs::remove_all(work);
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = platform::commandLineArguments(argc, argv);
    // Exactly two arguments, the CSV and the output folder; anything else exits with 2.
    if (args.size() != 2) {
        std::cerr << "Uso: make_nivelex NIVELEX.CSV CARPETA_DE_SALIDA\n";
        return 2;
    }
    try {
        writeTable(readCourses(platform::pathFromUtf8(args[0])), platform::pathFromUtf8(args[1]));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
