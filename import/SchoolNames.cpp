// Reads the blocks that name things (EMPLEADOS, UNIDADES, DEPENDENCIAS, MATERIAS, ACTIVIDADES) at
// the positions the export run reads them from, so that a key found in a table or in the result
// leads back to the record it was made from.
#include "import/SchoolNames.h"

#include "text/Clipper.h"
#include "text/Cp1252.h"

namespace importrun {
namespace {

std::string utf8(const std::string& cp1252) { return text::utf8FromCp1252(cp1252); }

// "García López, Ana", as the export writes NOMBRE of PROFT; parts the record lacks are left out.
std::string teacherName(const exchange::DocumentRecord& record) {
    std::string surnames = record.trimmed(3);
    const std::string second = record.trimmed(4);
    if (!second.empty()) surnames += (surnames.empty() ? "" : " ") + second;
    const std::string given = record.trimmed(5);
    if (given.empty()) return surnames;
    return surnames.empty() ? given : surnames + ", " + given;
}

}  // namespace

SchoolNames SchoolNames::read(exchange::ExchangeDocument& document) {
    namespace blocks = exchange::blocks;
    SchoolNames names;
    // The first record of a key names it, as the export's lookups take the first row.
    for (const auto& record : document.records(blocks::EMPLEADOS))
        if (record.isUsed()) names.m_teachers.try_emplace(record.trimmed(0), utf8(teacherName(record)));
    for (const auto& record : document.records(blocks::UNIDADES)) {
        if (!record.isUsed()) continue;
        if (names.m_units.try_emplace(record.trimmed(0), utf8(record.trimmed(1))).second)
            names.m_unitList.push_back({record.trimmed(0), utf8(record.trimmed(1))});
    }
    for (const auto& record : document.records(blocks::DEPENDENCIAS)) {
        if (!record.isUsed()) continue;
        const std::string name = record.trimmed(1);
        // The export gives a room without abbreviation the start of its name: Horavia's AULA.
        std::string key = record.trimmed(0);
        if (key.empty()) key = text::Left(name, 6);
        if (names.m_rooms.try_emplace(key, utf8(name)).second) names.m_roomList.push_back({key, utf8(name)});
    }
    for (const auto& record : document.records(blocks::MATERIAS))
        if (record.isUsed()) names.m_subjects.try_emplace(record.trimmed(1), utf8(record.trimmed(2)));
    for (const auto& record : document.records(blocks::ACTIVIDADES))
        if (record.isUsed()) names.m_activities.try_emplace(record.trimmed(1), utf8(record.trimmed(2)));
    return names;
}

const std::string* SchoolNames::find(const Names& names, const std::string& key) {
    const auto found = names.find(text::AllTrim(key));
    return found == names.end() || found->second.empty() ? nullptr : &found->second;
}

const std::string* SchoolNames::teacher(const std::string& key) const { return find(m_teachers, key); }
const std::string* SchoolNames::unit(const std::string& key) const { return find(m_units, key); }
const std::string* SchoolNames::room(const std::string& key) const { return find(m_rooms, key); }
const std::string* SchoolNames::subject(const std::string& key) const { return find(m_subjects, key); }
const std::string* SchoolNames::activity(const std::string& key) const { return find(m_activities, key); }

}  // namespace importrun
