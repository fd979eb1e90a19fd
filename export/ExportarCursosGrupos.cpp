// Fifth step: the courses (CURSOST), with level and study from the reference table NIVELEX,
// and the class groups (GRUPOST), with a distinct abbreviation and the data of their course.
#include "export/ExportSteps.h"

#include "exchange/TableCatalogue.h"
#include "export/WholeNumber.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <optional>
#include <unordered_map>

namespace exportrun {
namespace {

using namespace exchange::fields;
using dbf::Table;

// The level written for a course whose key has no reference row, or whose reference row has an
// empty level.
constexpr std::string_view kNoLevel = "Niv";

struct Level {
    std::string nivel, estudio;
};

// The reference table searched by whole-number key; each key is looked up once per step.
class ReferenceLevels {
public:
    explicit ReferenceLevels(const std::filesystem::path& file)
        : m_table(Table::open(file.has_parent_path() ? file.parent_path() : ".",
                              platform::fileNameOf(file))) {}

    // Answers from m_found when the key was asked before, so the table is located at most once per
    // key; a key the table lacks is stored as an empty optional and is not searched again. The
    // returned reference stays valid while entries are added, because unordered_map keeps its
    // elements in place on rehash.
    const std::optional<Level>& find(std::int32_t key) {
        const auto known = m_found.find(key);
        if (known != m_found.end()) return known->second;
        std::optional<Level> level;
        if (m_table.locate(X_OFERTAMATRIG, key))
            level = Level{m_table.text(NIVEL_ABREV), m_table.text(ESTUDIO)};
        return m_found.emplace(key, std::move(level)).first->second;
    }

    void close() { m_table.close(); }

private:
    Table m_table;
    // Every key asked for so far, mapped to its row's level and study or to nothing.
    std::unordered_map<std::int32_t, std::optional<Level>> m_found;
};

// Room is checked for all used records before any row is appended; a key that is not a whole
// number throws, leaving the rows appended before it in the table.
void writeCourses(ExportContext& context, Table& cursos) {
    auto records = context.document.records(exchange::blocks::CURSOS_DEL_CENTRO);
    cursos.checkRoomFor(usedRecords(records));
    ReferenceLevels levels(context.referenceTable);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (!record.isUsed()) continue;
        const std::string key = record.trimmed(0);
        // The key must be numeric because the reference table is searched by number; for example "
        // 12 " trims to "12" and looks up 12.
        const auto keyNumber = parseWholeNumber(key);
        if (!keyNumber)
            throw platform::RunError(
                "la clave de curso " +
                valueInRecord(key, i, exchange::blocks::CURSOS_DEL_CENTRO) +
                " no es un número entero.");
        const std::string name = record.trimmed(1);
        // With no reference row the course gets level "Niv" and its own name as study.
        std::string level(kNoLevel);
        std::string study = name;
        const auto& found = levels.find(*keyNumber);
        if (found) {
            // A row with an empty level still gives "Niv", but its study is taken even when empty.
            level = found->nivel.empty() ? std::string(kNoLevel) : found->nivel;
            study = found->estudio;
        }
        // Both a missing row and an empty level are tallied as a course without level.
        if (!found || found->nivel.empty())
            context.tally.withoutLevel.add("«" + text::utf8FromCp1252(key) + "» " + text::utf8FromCp1252(name));
        cursos.append();
        cursos.setText(CLAVE, key);
        cursos.setText(NIVEL, level);
        // CURSO keeps only the first character of the course name.
        cursos.setText(CURSO, text::Left(name, 1));
        cursos.setText(ESTUD, study);
        cursos.post();
    }
    levels.close();
}

struct CourseData {
    std::string nivel, curso, estud;
};

// CLAVE as stored -> the first course row with it.
std::unordered_map<std::string, CourseData> coursesByKey(Table& cursos) {
    // try_emplace keeps the first row for each stored CLAVE; later rows with the same key are
    // ignored.
    std::unordered_map<std::string, CourseData> courses;
    for (cursos.first(); !cursos.atEnd(); cursos.next())
        courses.try_emplace(cursos.text(CLAVE),
                            CourseData{cursos.text(NIVEL), cursos.text(CURSO), cursos.text(ESTUD)});
    return courses;
}

// Reads back the CURSOST rows, so it needs writeCourses to have run first on the same open table.
void writeGroups(ExportContext& context, Table& cursos, Table& grupos) {
    const auto courses = coursesByKey(cursos);
    UsedCodes gruposUsados(UsedCodes::LetterCase::Ignored);
    auto records = context.document.records(exchange::blocks::UNIDADES);
    grupos.checkRoomFor(usedRecords(records));
    for (const auto& record : records) {
        if (!record.isUsed()) continue;
        const std::string name = record.trimmed(1);
        const std::string courseKey = record.trimmed(2);
        // A course key with no CURSOST row leaves every course field empty.
        CourseData course;
        if (const auto found = courses.find(courseKey); found != courses.end())
            course = found->second;
        const std::string letter = text::Right(name, 1);
        // Looked up uncut while the list holds cut forms: a name longer than 10 characters
        // never takes a number.
        const std::string abbreviation = shortenedCode(gruposUsados.distinct(name));
        gruposUsados.add(abbreviation);
        grupos.append();
        grupos.setText(ABREV, abbreviation);
        grupos.setText(TURNO, "");
        grupos.setText(NIVEL, course.nivel);
        grupos.setText(CURSO, course.curso);
        grupos.setText(GRUPO, letter);
        // Without a study, DESCRIP is built with a leading blank: level "ESO", course "1", letter
        // "A" give " ESO 1 A"; an unmatched course gives "   A".
        grupos.setText(DESCRIP, !course.estud.empty()
                                    ? course.estud
                                    : " " + course.nivel + " " + course.curso + " " + letter);
        grupos.setText(MARCO, "0");
        grupos.setText(CLAVE, record.trimmed(0));
        grupos.setText(CLAVECURSO, courseKey);
        grupos.post();
    }
}

}  // namespace

void ExportarCursosGrupos(ExportContext& context) {
    const auto& dir = context.exchangeDir;
    exchange::deleteTableFiles(dir, exchange::tables::GRUPOST, context.faults);
    exchange::deleteTableFiles(dir, exchange::tables::CURSOST, context.faults);
    exchange::createExchangeTable(dir, exchange::tables::CURSOST, context.faults);
    exchange::createExchangeTable(dir, exchange::tables::GRUPOST, context.faults);
    // CURSOST stays open after writeCourses because writeGroups reads it back; both tables are
    // closed only at the end.
    auto cursos = Table::open(dir, "CURSOST.DBF", dbf::OpenMode::Shared, context.faults);
    writeCourses(context, cursos);
    auto grupos = Table::open(dir, "GRUPOST.DBF", dbf::OpenMode::Shared, context.faults);
    writeGroups(context, cursos, grupos);
    grupos.close();
    cursos.close();
}

}  // namespace exportrun
