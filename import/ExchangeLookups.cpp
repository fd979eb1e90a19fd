// Reads each lookup table once, the first time a lesson needs it, into a map sized for its rows.
#include "import/ExchangeLookups.h"

#include "exchange/TableCatalogue.h"
#include "import/SlotTime.h"

namespace importrun {
namespace {

using dbf::Table;
namespace fields = exchange::fields;

// Walks the table from its first row; `add` is given every row in stored order.
template <typename Add>
void walk(Table& table, Add add) {
    // The condition runs before each body, so `add` sees a row only after `next()` has reported
    // one; an empty table never calls `add`.
    for (auto row = table.reader(); row.next();) add(row);
}

// Returns a pointer to the stored value, or nullptr when the key is absent. Each map is filled
// only once and never changed afterwards, so the pointer stays valid as long as these lookups
// live.
template <typename Map, typename Key>
auto* find(const Map& map, const Key& key) {
    // For the pair maps the key is a ViewPair while the map stores TextPairs; the transparent
    // PairHash and PairEqual let `find` compare them without building a TextPair.
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

// Each read below returns at once if its map already exists, so any later lookup after this call
// reads nothing again.
void ExchangeLookups::readAll() {
    readAssignments();
    readActivities();
    readSlots();
    readUnits();
}

void ExchangeLookups::readAssignments() {
    // The optional marks the table as read. It is emplaced before the walk, so a table with no
    // rows still counts as read and is not walked again.
    if (!m_assignments) {
        m_assignments.emplace();
        // Reserving for every record up front keeps the inserts from rehashing while the table is
        // walked.
        m_assignments->reserve(static_cast<std::size_t>(m_asigt.recordCount()));
        const int casig = m_asigt.fieldIndex(fields::CASIG), cgrup = m_asigt.fieldIndex(fields::CGRUP);
        const int clave = m_asigt.fieldIndex(fields::CLAVE), claveCurso = m_asigt.fieldIndex(fields::CLAVECURSO);
        walk(m_asigt, [&](const Table::Reader& row) {
            // `try_emplace` leaves an existing key alone. If two rows share CASIG "M1" and CGRUP
            // "G1", the first row's CLAVE and CLAVECURSO stay, and the later row is dropped.
            m_assignments->try_emplace({row.text(casig), row.text(cgrup)},
                                       Assignment{row.text(clave), row.text(claveCurso)});
        });
    }
}

const Assignment* ExchangeLookups::assignment(const std::string& casig, const std::string& cgrup) {
    readAssignments();
    // `readAssignments` guarantees the map exists before it is dereferenced.
    return find(*m_assignments, ViewPair{casig, cgrup});
}

void ExchangeLookups::readActivities() {
    if (!m_activities) {
        m_activities.emplace();
        m_activities->reserve(static_cast<std::size_t>(m_asignomt.recordCount()));
        const int cod = m_asignomt.fieldIndex(fields::COD), codtarea = m_asignomt.fieldIndex(fields::CODTAREA);
        // A first-wins rule as for ASIGT; a blank COD is kept as an ordinary key.
        walk(m_asignomt, [&](const Table::Reader& row) { m_activities->try_emplace(row.text(cod), row.text(codtarea)); });
    }
}

const std::string* ExchangeLookups::activity(const std::string& cod) {
    readActivities();
    return find(*m_activities, cod);
}

void ExchangeLookups::readSlots() {
    if (!m_slots) {
        m_slots.emplace();
        const int diho = m_diashorast.fieldIndex(fields::DIHO), marco = m_diashorast.fieldIndex(fields::MARCO);
        const int dia = m_diashorast.fieldIndex(fields::DIA), coddiho = m_diashorast.fieldIndex(fields::CODDIHO);
        const int desde = m_diashorast.fieldIndex(fields::HORADESDE), hasta = m_diashorast.fieldIndex(fields::HORAHASTA);
        walk(m_diashorast, [&](const Table::Reader& row) {
            // The minute fields stay empty unless `minutesFromSlotTime` yields a value. A start of
            // 510 minutes is stored as the text "510".
            Slot slot{row.text(dia), row.text(coddiho), row.text(desde), row.text(hasta), std::nullopt, std::nullopt};
            if (const auto start = minutesFromSlotTime(slot.horaDesde)) slot.startMinutes = std::to_string(*start);
            if (const auto end = minutesFromSlotTime(slot.horaHasta)) slot.endMinutes = std::to_string(*end);
            // The first row for a DIHO and MARCO pair wins; later duplicates are ignored.
            m_slots->try_emplace({row.text(diho), row.text(marco)}, std::move(slot));
        });
    }
}

const Slot* ExchangeLookups::slot(const std::string& diho, const std::string& marco) {
    readSlots();
    return find(*m_slots, ViewPair{diho, marco});
}

void ExchangeLookups::readUnits() {
    if (!m_units) {
        m_units.emplace();
        m_units->reserve(static_cast<std::size_t>(m_grupost.recordCount()));
        const int abrev = m_grupost.fieldIndex(fields::ABREV), clave = m_grupost.fieldIndex(fields::CLAVE);
        walk(m_grupost, [&](const Table::Reader& row) { m_units->try_emplace(row.text(abrev), row.text(clave)); });
    }
}

const std::string* ExchangeLookups::unit(const std::string& abrev) {
    readUnits();
    return find(*m_units, abrev);
}

}  // namespace importrun
