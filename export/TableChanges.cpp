// Each kind's table read from both sets into its rows by key, then compared key by key.
#include "export/TableChanges.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"
#include "text/LetterCase.h"

#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace exportrun {
namespace {

namespace fs = std::filesystem;
namespace fields = exchange::fields;
namespace tables = exchange::tables;

// Trims before converting, so a text of only blanks comes out empty; course relies on this to
// leave out an empty study.
std::string shown(const std::string& cp1252) { return text::utf8FromCp1252(text::AllTrim(cp1252)); }

// The first of the texts that is not blank, as a person reads it.
std::string firstShown(std::initializer_list<std::string> texts) {
    // Texts are tried in the order given, and each is trimmed before the blank test: with NOMBRE
    // blank and ABREV "1ESOA", a teacher is shown as "1ESOA". When all the texts are blank, the
    // result is empty.
    for (const auto& t : texts)
        if (!text::AllTrim(t).empty()) return shown(t);
    return {};
}

// Names and keys one table of a set gives the rows of another (an assignment is named by its
// subject and found by its group's key), read once per set when a kind needs them.
class SetLookups {
public:
    // One instance serves each set, so rows of the earlier set are named from the earlier set's
    // tables. Each map is built on its first request and then kept for every later row.
    explicit SetLookups(fs::path dir) : m_dir(std::move(dir)) {}

    const std::string* subjectName(const std::string& cod) {
        // ASIGNOMT is read only when an assignment first asks for a subject name.
        if (!m_subjects) m_subjects = firstByKey(tables::ASIGNOMT, fields::COD, fields::NOMBRE);
        return find(*m_subjects, cod);
    }
    const std::string* groupKey(const std::string& abrev) {
        if (!m_groups) m_groups = firstByKey(tables::GRUPOST, fields::ABREV, fields::CLAVE);
        return find(*m_groups, abrev);
    }

private:
    using Map = std::unordered_map<std::string, std::string>;
    // Gives null for an unknown key. The pointer is into the map, so it stays valid as long as
    // this object lives.
    static const std::string* find(const Map& map, const std::string& key) {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    }
    // try_emplace keeps the first row of a repeated key, so later rows with the same key never
    // replace its value.
    Map firstByKey(std::string_view table, std::string_view keyField, std::string_view valueField) const {
        Map map;
        auto t = dbf::Table::open(m_dir, std::string(table) + ".DBF");
        for (t.first(); !t.atEnd(); t.next()) map.try_emplace(t.text(keyField), t.text(valueField));
        t.close();
        return map;
    }

    fs::path m_dir;
    std::optional<Map> m_subjects;
    std::optional<Map> m_groups;
};

// The key matches a thing across the two sets; the name is what the report shows for it.
struct Identity {
    std::string key;
    std::string name;  // UTF-8
};

using Identify = Identity (*)(const dbf::Table&, SetLookups&);

// Keyed by X_EMPLEADO. The shown name falls back from NOMBRE to ABREV to the code itself.
Identity teacher(const dbf::Table& t, SetLookups&) {
    return {t.text(fields::X_EMPLEADO),
            firstShown({t.text(fields::NOMBRE), t.text(fields::ABREV), t.text(fields::X_EMPLEADO)})};
}

// Subjects have no key of Veltrana's in the table: one row is written per name, whatever its
// letter case. Activities keep their code.
Identity subject(const dbf::Table& t, SetLookups&) {
    // An activity's key is "A " plus its code. A subject's key is "M " plus its trimmed,
    // upper-cased name, so "Lengua" and "LENGUA " share the key "M LENGUA" and their rows join one
    // entry. The prefixes stop an activity code from matching a subject name.
    const bool activity = t.logical(fields::ESTAREA);
    return {activity ? "A " + t.text(fields::CODTAREA) : "M " + text::UpperAscii(text::AllTrim(t.text(fields::NOMBRE))),
            firstShown({t.text(fields::NOMBRE), t.text(fields::COD)})};
}

Identity room(const dbf::Table& t, SetLookups&) {
    return {t.text(fields::ABREV), firstShown({t.text(fields::NOMBRE), t.text(fields::ABREV)})};
}

// The name is CURSO and NIVEL, then ", " and the study: "1", "ESO" and "LOE" give "1 ESO, LOE".
// When all three are blank, the name is "clave " plus the key.
Identity course(const dbf::Table& t, SetLookups&) {
    std::string name = firstShown({t.text(fields::CURSO) + " " + t.text(fields::NIVEL)});
    const std::string study = shown(t.text(fields::ESTUD));
    if (!study.empty()) name += (name.empty() ? "" : ", ") + study;
    return {t.text(fields::CLAVE), name.empty() ? "clave " + shown(t.text(fields::CLAVE)) : name};
}

// Keyed by CLAVE. The shown name falls back from ABREV to DESCRIP to CLAVE.
Identity group(const dbf::Table& t, SetLookups&) {
    return {t.text(fields::CLAVE),
            firstShown({t.text(fields::ABREV), t.text(fields::DESCRIP), t.text(fields::CLAVE)})};
}

// A subject of a group: found by the subject's key and the group's key, so that a group renamed
// in Horavia's codes keeps its assignments.
Identity assignment(const dbf::Table& t, SetLookups& lookups) {
    // The key is CLAVE, a tab, then the CLAVE of the group whose ABREV equals CGRUP. CLAVE "7"
    // with group key "12" gives "7\t12". When no group has that ABREV, the key is "7\t\t1ESOA":
    // the extra tab keeps a raw abbreviation from ever equalling a found group key.
    const std::string cgrup = t.text(fields::CGRUP);
    const std::string* groupKey = lookups.groupKey(cgrup);
    const std::string* subjectName = lookups.subjectName(t.text(fields::CASIG));
    return {t.text(fields::CLAVE) + "\t" + (groupKey ? *groupKey : "\t" + cgrup),
            (subjectName ? shown(*subjectName) : shown(t.text(fields::CASIG))) + " en " + shown(cgrup)};
}

// A slot of a frame, with its row for every day of the week.
Identity slot(const dbf::Table& t, SetLookups&) {
    // MARCOXML is part of the key, so one slot code in two frames counts as two things. The rows
    // for each day share the key and gather in one entry.
    std::string name = firstShown({t.text(fields::TEXTOHOR), t.text(fields::CODDIHO)});
    name += " (" + shown(t.text(fields::HORADESDE)) + "–" + shown(t.text(fields::HORAHASTA)) + ")";
    return {t.text(fields::MARCOXML) + "\t" + t.text(fields::CODDIHO), name};
}

// The table selects both the DBF file and the catalogue layout its columns are read by.
struct KindSource {
    const char* kind;
    const char* label;
    std::string_view table;
    Identify identify;
};

// The report lists its kinds in this order.
const KindSource kKinds[] = {
    {"profesores", "Profesores", tables::PROFT, teacher},
    {"materias", "Materias y actividades", tables::ASIGNOMT, subject},
    {"aulas", "Aulas", tables::AULAT, room},
    {"cursos", "Cursos", tables::CURSOST, course},
    {"grupos", "Grupos", tables::GRUPOST, group},
    {"asignaciones", "Asignaciones", tables::ASIGT, assignment},
    {"tramos", "Tramos horarios", tables::DIASHORAST, slot},
};

// The name comes from the first row with the key; later rows add only their field texts.
struct Entry {
    std::string name;
    std::vector<std::vector<std::string>> rows;  // every row with the key: its fields' texts
};

struct KindRows {
    std::vector<std::string> order;  // keys in stored order of their first row
    std::unordered_map<std::string, Entry> byKey;
};

// Columns are looked up by the names in the catalogue layout. Values then line up by layout
// position in both sets, whatever order the fields have in each file.
KindRows readKind(const fs::path& dir, const KindSource& source, SetLookups& lookups) {
    auto table = dbf::Table::open(dir, std::string(source.table) + ".DBF");
    std::vector<int> columns;
    for (const auto& field : exchange::exchangeTable(source.table).fields) columns.push_back(table.fieldIndex(field.name));
    KindRows rows;
    for (table.first(); !table.atEnd(); table.next()) {
        Identity id = source.identify(table, lookups);
        std::vector<std::string> values;
        for (const int column : columns) values.push_back(table.text(column));
        // The first row with a key adds it to the order. Later rows only append their values.
        const auto [entry, added] = rows.byKey.try_emplace(id.key, Entry{std::move(id.name), {}});
        if (added) rows.order.push_back(entry->first);
        entry->second.rows.push_back(std::move(values));
    }
    table.close();
    return rows;
}

// "García López, Ana (DEPART)"; a new name follows the old one: "1ESOA → 1ESO-A (ABREV)".
std::string describeChange(const Entry& before, const Entry& after, std::string_view table) {
    const auto& layout = exchange::exchangeTable(table).fields;
    std::string changedFields;
    for (std::size_t f = 0; f < layout.size(); ++f) {
        // When the row counts differ, every field of the layout is listed. Otherwise rows are
        // compared position by position, so rows in a new order also count as changed fields.
        bool differs = before.rows.size() != after.rows.size();
        for (std::size_t r = 0; !differs && r < after.rows.size(); ++r) differs = before.rows[r][f] != after.rows[r][f];
        if (differs) changedFields += (changedFields.empty() ? "" : ", ") + layout[f].name;
    }
    std::string text = before.name == after.name ? after.name : before.name + " → " + after.name;
    return changedFields.empty() ? text : text + " (" + changedFields + ")";
}

// Added and changed things follow the new set's order; removed things follow the old set's order.
// A thing whose key is kept but whose rows differ is one change, even when its name differs.
void compareKind(const KindRows& before, const KindRows& after, std::string_view table, run::KindChanges& changes) {
    for (const auto& key : after.order) {
        const Entry& now = after.byKey.at(key);
        const auto earlier = before.byKey.find(key);
        if (earlier == before.byKey.end())
            changes.added.add(now.name);
        else if (earlier->second.rows != now.rows)
            changes.changed.add(describeChange(earlier->second, now, table));
    }
    for (const auto& key : before.order)
        if (!after.byKey.contains(key)) changes.removed.add(before.byKey.at(key).name);
}

// The file name is matched without regard to letter case.
bool hasTable(const fs::path& dir, std::string_view table) {
    return platform::fileExistsIgnoringCase(dir, std::string(table) + ".DBF");
}

}  // namespace

run::ChangeReport compareTableSets(const fs::path& before, const fs::path& after) {
    run::ChangeReport report;
    bool anyEarlier = false;
    // Once one earlier table is found, the rest are not checked.
    for (const auto& source : kKinds) anyEarlier = anyEarlier || hasTable(before, source.table);
    // With none of the tables in the earlier set, the report carries only this text and no kinds.
    if (!anyEarlier) {
        report.nothingToCompare = "No había tablas de una exportación anterior con las que comparar.";
        return report;
    }
    report.against = "a las tablas anteriores";
    SetLookups earlierLookups(before), newLookups(after);
    for (const auto& source : kKinds) {
        run::KindChanges changes;
        changes.kind = source.kind;
        changes.label = source.label;
        // Each kind in kKinds still gets its entry; a missing earlier table only marks it as not
        // compared.
        if (!hasTable(before, source.table)) {
            changes.notCompared = "no había tabla " + std::string(source.table) + " anterior con la que comparar";
        } else {
            try {
                // Both sets are read before compareKind starts, so a failure while reading leaves
                // nothing added to changes.
                compareKind(readKind(before, source, earlierLookups), readKind(after, source, newLookups), source.table,
                            changes);
            } catch (const platform::RunError& failure) {
                // The whole entry is rebuilt, with the failure's text as the reason and the three
                // lists empty.
                changes = run::KindChanges{source.kind, source.label, "no se ha podido comparar: " + std::string(failure.what()), {}, {}, {}};
            }
        }
        report.kinds.push_back(std::move(changes));
    }
    return report;
}

}  // namespace exportrun
