// The names the school itself uses for its teachers, class units, rooms, subjects and activities,
// read from the school document before the import run empties it. Horavia only knows cut codes
// ("Matemá", "3º ESO Dón"); whatever a person reads about the result names things this way.
#pragma once

#include "exchange/ExchangeDocument.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace importrun {

class SchoolNames {
public:
    static SchoolNames read(exchange::ExchangeDocument& document);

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
    const std::vector<Entry>& units() const { return m_unitList; }
    const std::vector<Entry>& rooms() const { return m_roomList; }

private:
    using Names = std::unordered_map<std::string, std::string>;
    static const std::string* find(const Names& names, const std::string& key);

    Names m_teachers;
    Names m_units;
    Names m_rooms;
    Names m_subjects;
    Names m_activities;
    std::vector<Entry> m_unitList;
    std::vector<Entry> m_roomList;
};

}  // namespace importrun
