// Finds the blocks that name things (EMPLEADOS, UNIDADES, DEPENDENCIAS, MATERIAS, ACTIVIDADES) at
// the positions the export run reads them from, so that a key found in a table or in the result
// leads back to the record it was made from.
#include "import/SchoolNames.h"

#include "text/Clipper.h"
#include "text/Cp1252.h"

namespace importrun {
namespace {

std::string utf8(std::string_view cp1252) { return text::utf8FromCp1252(cp1252); }

// "García López, Ana", as the export writes NOMBRE of PROFT; parts the record lacks are left out.
std::string teacherName(const exchange::DocumentRecord& record) {
    std::string surnames(record.trimmedView(3));
    const std::string_view second = record.trimmedView(4);
    if (!second.empty()) (surnames += (surnames.empty() ? "" : " ")) += second;
    const std::string_view given = record.trimmedView(5);
    if (given.empty()) return surnames;
    return surnames.empty() ? std::string(given) : surnames + ", " + std::string(given);
}

// The name a room goes by: its own; its key, when it has no abbreviation, is the name's start.
std::string_view roomName(const exchange::DocumentRecord& record) { return record.trimmedView(1); }

}  // namespace

SchoolNames::SchoolNames() = default;

SchoolNames SchoolNames::read(std::shared_ptr<const exchange::ExchangeDocument> document) {
    namespace blocks = exchange::blocks;
    SchoolNames names;
    names.m_document = std::move(document);
    const exchange::ExchangeDocument& kept = *names.m_document;
    // The first record of a key names it, as the export's lookups take the first row.
    const auto add = [&](Kind kind, std::string_view key, const exchange::DocumentRecord& record) {
        if (names.m_records[kind].try_emplace(key, Named{record, nullptr}).second &&
            (kind == Units || kind == Rooms))
            names.m_order[kind].push_back(key);
    };
    const auto records = [&](std::string_view seq, Kind kind) {
        auto found = kept.records(seq);
        names.m_records[kind].reserve(found.size());
        return found;
    };
    for (const auto& record : records(blocks::EMPLEADOS, Teachers))
        if (record.isUsed()) add(Teachers, record.trimmedView(0), record);
    for (const auto& record : records(blocks::UNIDADES, Units))
        if (record.isUsed()) add(Units, record.trimmedView(0), record);
    for (const auto& record : records(blocks::DEPENDENCIAS, Rooms)) {
        if (!record.isUsed()) continue;
        // The export gives a room without abbreviation the start of its name: Horavia's AULA.
        std::string_view key = record.trimmedView(0);
        if (key.empty()) key = roomName(record).substr(0, 6);
        add(Rooms, key, record);
    }
    for (const auto& record : records(blocks::MATERIAS, Subjects))
        if (record.isUsed()) add(Subjects, record.trimmedView(1), record);
    for (const auto& record : records(blocks::ACTIVIDADES, Activities))
        if (record.isUsed()) add(Activities, record.trimmedView(1), record);
    return names;
}

std::string SchoolNames::nameOf(Kind kind, const exchange::DocumentRecord& record) const {
    switch (kind) {
    case Teachers: return utf8(teacherName(record));
    case Units: return utf8(record.trimmedView(1));
    case Rooms: return utf8(roomName(record));
    case Subjects:
    case Activities: return utf8(record.trimmedView(2));
    case KindCount: break;
    }
    return {};
}

const std::string* SchoolNames::find(Kind kind, const std::string& key) const {
    const auto found = m_records[kind].find(text::AllTrimView(key));
    if (found == m_records[kind].end()) return nullptr;
    const Named& named = found->second;
    if (!named.name) named.name = std::make_unique<std::string>(nameOf(kind, named.record));
    return named.name->empty() ? nullptr : named.name.get();
}

std::vector<SchoolNames::Entry> SchoolNames::entries(Kind kind) const {
    std::vector<Entry> list;
    list.reserve(m_order[kind].size());
    for (const std::string_view key : m_order[kind])
        list.push_back({std::string(key), nameOf(kind, m_records[kind].find(key)->second.record)});
    return list;
}

const std::string* SchoolNames::teacher(const std::string& key) const { return find(Teachers, key); }
const std::string* SchoolNames::unit(const std::string& key) const { return find(Units, key); }
const std::string* SchoolNames::room(const std::string& key) const { return find(Rooms, key); }
const std::string* SchoolNames::subject(const std::string& key) const { return find(Subjects, key); }
const std::string* SchoolNames::activity(const std::string& key) const { return find(Activities, key); }
std::vector<SchoolNames::Entry> SchoolNames::units() const { return entries(Units); }
std::vector<SchoolNames::Entry> SchoolNames::rooms() const { return entries(Rooms); }

}  // namespace importrun
