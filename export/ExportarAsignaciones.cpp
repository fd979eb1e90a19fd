// Sixth step: ASIGT, one row for every subject and every class group of the subject's course,
// the subject's code found by its name in ASIGNOMT.
#include "export/ExportSteps.h"

#include "exchange/TableCatalogue.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"
#include "text/LetterCase.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace exportrun {
namespace {

using namespace exchange::fields;
using dbf::Table;

// Every subject gets 240 minutes a week: 4 hours, one session of an hour each.
constexpr double kHoras = 4;
constexpr std::string_view kSesiones = "1111";
constexpr std::string_view kCTarea = "1";

// Names are matched upper-cased in "a" to "z" only and trimmed.
std::string comparisonForm(std::string_view name) { return text::AllTrim(text::UpperAscii(name)); }

// Comparison form of NOMBRE -> COD of the first row with it.
std::unordered_map<std::string, std::string> codesByName(Table& asignomt) {
    std::unordered_map<std::string, std::string> codes;
    for (asignomt.first(); !asignomt.atEnd(); asignomt.next())
        codes.try_emplace(comparisonForm(asignomt.text(NOMBRE)), asignomt.text(COD));
    return codes;
}

struct GroupRow {
    std::string abrev, nivel, curso, grupo;
};

// CLAVECURSO -> the groups of that course, in stored order.
std::unordered_map<std::string, std::vector<GroupRow>> groupsByCourse(Table& grupost) {
    std::unordered_map<std::string, std::vector<GroupRow>> groups;
    for (grupost.first(); !grupost.atEnd(); grupost.next())
        groups[grupost.text(CLAVECURSO)].push_back(GroupRow{
            grupost.text(ABREV), grupost.text(NIVEL), grupost.text(CURSO), grupost.text(GRUPO)});
    return groups;
}

// ASIGT's fields by their place, found once for all its rows.
struct AsigtFields {
    explicit AsigtFields(const Table& asigt)
        : casig(asigt.fieldIndex(CASIG)), cgrup(asigt.fieldIndex(CGRUP)), caula(asigt.fieldIndex(CAULA)),
          turno(asigt.fieldIndex(TURNO)), nivel(asigt.fieldIndex(NIVEL)), curso(asigt.fieldIndex(CURSO)),
          grupo(asigt.fieldIndex(GRUPO)), horas(asigt.fieldIndex(HORAS)), sesiones(asigt.fieldIndex(SESIONES)),
          clave(asigt.fieldIndex(CLAVE)), claveCurso(asigt.fieldIndex(CLAVECURSO)), ctarea(asigt.fieldIndex(CTAREA)) {}
    int casig, cgrup, caula, turno, nivel, curso, grupo, horas, sesiones, clave, claveCurso, ctarea;
};

// A subject that gets a row for every group of its course.
struct AssignedSubject {
    const std::string* code;
    const std::vector<GroupRow>* groups;
    std::string subjectKey;
    std::string courseKey;
};

void appendAssignment(Table& asigt, const AsigtFields& f, const AssignedSubject& subject, const GroupRow& group) {
    asigt.append();
    asigt.setText(f.casig, *subject.code);
    asigt.setText(f.cgrup, group.abrev);
    asigt.setText(f.caula, "");
    asigt.setText(f.turno, "");
    asigt.setText(f.nivel, group.nivel);
    asigt.setText(f.curso, group.curso);
    asigt.setText(f.grupo, group.grupo);
    asigt.setFloat(f.horas, kHoras);
    asigt.setText(f.sesiones, kSesiones);
    asigt.setText(f.clave, subject.subjectKey);
    asigt.setText(f.claveCurso, subject.courseKey);
    asigt.setText(f.ctarea, kCTarea);
    asigt.post();
}

// The subjects that get rows, in document order; those of a course without units are counted.
std::vector<AssignedSubject> assignedSubjects(ExportContext& context,
                                              const std::unordered_map<std::string, std::vector<GroupRow>>& groups,
                                              const std::unordered_map<std::string, std::string>& codes) {
    std::vector<AssignedSubject> subjects;
    for (const auto& record : context.document.records(exchange::blocks::MATERIAS)) {
        if (!record.isUsed()) continue;
        const std::string courseKey = record.trimmed(0);
        const std::string name = record.trimmed(2);
        // As in the subject step, a subject without a name has no code; it must not take the
        // code of an activity whose name is missing too.
        if (name.empty()) continue;
        const auto code = codes.find(comparisonForm(text::Left(name, 80)));
        if (code == codes.end() || code->second.empty()) continue;
        const auto courseGroups = groups.find(courseKey);
        if (courseGroups == groups.end()) {
            context.tally.withoutUnits.add(text::utf8FromCp1252(name) + " («" + text::utf8FromCp1252(courseKey) + "»)");
            continue;
        }
        subjects.push_back({&code->second, &courseGroups->second, record.trimmed(1), courseKey});
    }
    return subjects;
}

}  // namespace

void ExportarAsignaciones(ExportContext& context) {
    const auto& dir = context.exchangeDir;
    exchange::deleteTableFiles(dir, exchange::tables::ASIGT, context.faults);
    exchange::createExchangeTable(dir, exchange::tables::ASIGT, context.faults);
    auto asigt = Table::open(dir, "ASIGT.DBF", dbf::OpenMode::Shared, context.faults);
    auto grupost = Table::open(dir, exchange::tables::GRUPOST, dbf::OpenMode::Exclusive, context.faults);
    auto asignomt = Table::open(dir, exchange::tables::ASIGNOMT, dbf::OpenMode::Exclusive, context.faults);
    const auto groups = groupsByCourse(grupost);
    const auto codes = codesByName(asignomt);
    const auto subjects = assignedSubjects(context, groups, codes);
    // Every subject times every group of its course: a table that would be too large is refused
    // before its first row, instead of after writing up to 2 GiB of it.
    std::uint64_t rows = 0;
    for (const auto& subject : subjects) rows += subject.groups->size();
    asigt.checkRoomFor(rows);
    const AsigtFields fields(asigt);
    for (const auto& subject : subjects)
        for (const auto& group : *subject.groups) appendAssignment(asigt, fields, subject, group);
    asigt.close();
    grupost.close();
    asignomt.close();
}

}  // namespace exportrun
