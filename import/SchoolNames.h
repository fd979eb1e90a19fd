// The names the school itself uses for its teachers, class units, rooms, subjects and activities,
// read from the school document before the import run empties it. Horavia only knows cut codes
// ("Matemá", "3º ESO Dón"); whatever a person reads about the result names things this way.
#pragma once

#include "exchange/ExchangeDocument.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace importrun {

class SchoolNames {
public:
    SchoolNames();  // no names at all
    // Keeps the document: the records are found by their keys now, a name is made the first
    // time it is asked for.
    static SchoolNames read(std::shared_ptr<const exchange::ExchangeDocument> document);

    // Each takes a key as the tables or the result hold it (cp1252; blanks around it do not
    // count) and gives the name in UTF-8, or nothing when the document has no such record.
    const std::string* teacher(const std::string& xEmpleado) const;  // EMPLEADOS
    const std::string* unit(const std::string& xUnidad) const;       // UNIDADES
    const std::string* room(const std::string& xDependencia) const;  // DEPENDENCIAS
    const std::string* subject(const std::string& xMateriaomg) const;  // MATERIAS
    const std::string* activity(const std::string& code) const;      // ACTIVIDADES

    // The records in document order, as (key, name) pairs: the class units and rooms that get a
    // timetable even when Horavia gave them no lesson.
    struct Entry {
        std::string key;   // cp1252, trimmed
        std::string name;  // UTF-8
    };
    std::vector<Entry> units() const;
    std::vector<Entry> rooms() const;

private:
    enum Kind { Teachers, Units, Rooms, Subjects, Activities, KindCount };
    struct ViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // A key, a view into the document, and the first record that has it.
    struct Named {
        exchange::DocumentRecord record;
        mutable std::unique_ptr<std::string> name;  // made when first asked for
    };
    using Records = std::unordered_map<std::string_view, Named, ViewHash, std::equal_to<>>;

    const std::string* find(Kind kind, const std::string& key) const;
    std::string nameOf(Kind kind, const exchange::DocumentRecord& record) const;
    std::vector<Entry> entries(Kind kind) const;

    // Never moves, so that the keys' views stay good wherever the names go.
    std::shared_ptr<const exchange::ExchangeDocument> m_document;
    Records m_records[KindCount];
    std::vector<std::string_view> m_order[KindCount];  // Units and Rooms: their keys in document order
};

}  // namespace importrun
