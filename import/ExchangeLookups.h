// The lookups that turn Horavia's codes in a solved lesson back into Veltrana's keys, through the
// tables of the export run. Each table is read once, when it is first needed, into a map that
// keeps the first row of every key in stored order: the row a walk from the top would find.
// Keys are the texts as read, compared exactly (letter case counts, nothing trimmed).
#pragma once

#include "dbf/Table.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace importrun {

struct Assignment {  // an ASIGT row
    std::string clave;
    std::string claveCurso;
};

struct Slot {  // a DIASHORAST row
    std::string dia;
    std::string coddiho;
    std::string horaDesde;
    std::string horaHasta;
    // HORADESDE and HORAHASTA in minutes, as decimal text; nothing when the time is no hh:mm.
    std::optional<std::string> startMinutes;
    std::optional<std::string> endMinutes;
};

class ExchangeLookups {
public:
    ExchangeLookups(dbf::Table& asigt, dbf::Table& asignomt,
                    dbf::Table& diashorast, dbf::Table& grupost)
        : m_asigt(asigt), m_asignomt(asignomt), m_diashorast(diashorast), m_grupost(grupost) {}

    // Reads the four tables now, rather than when a lesson first needs them.
    void readAll();

    // ASIGT: the first row whose CASIG and CGRUP are these.
    const Assignment* assignment(const std::string& casig, const std::string& cgrup);
    // ASIGNOMT: CODTAREA of the first row whose COD is this (blank ones included).
    const std::string* activity(const std::string& cod);
    // DIASHORAST: the first row whose DIHO and MARCO are these.
    const Slot* slot(const std::string& diho, const std::string& marco);
    // GRUPOST: CLAVE of the first row whose ABREV is this.
    const std::string* unit(const std::string& abrev);

private:
    using TextPair = std::pair<std::string, std::string>;
    using ViewPair = std::pair<std::string_view, std::string_view>;
    // Looked up by views of the lesson's texts, so that a lookup copies nothing.
    struct PairHash {
        using is_transparent = void;
        std::size_t operator()(const ViewPair& key) const {
            const std::size_t first = std::hash<std::string_view>{}(key.first);
            return first ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15ULL +
                            (first << 6) + (first >> 2));
        }
        std::size_t operator()(const TextPair& key) const { return (*this)(ViewPair(key.first, key.second)); }
    };
    struct PairEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::string_view(a.first) == std::string_view(b.first) &&
                   std::string_view(a.second) == std::string_view(b.second);
        }
    };

    void readAssignments();
    void readActivities();
    void readSlots();
    void readUnits();

    dbf::Table& m_asigt;
    dbf::Table& m_asignomt;
    dbf::Table& m_diashorast;
    dbf::Table& m_grupost;
    std::optional<std::unordered_map<TextPair, Assignment, PairHash, PairEqual>> m_assignments;
    std::optional<std::unordered_map<std::string, std::string>> m_activities;
    std::optional<std::unordered_map<TextPair, Slot, PairHash, PairEqual>> m_slots;
    std::optional<std::unordered_map<std::string, std::string>> m_units;
};

}  // namespace importrun
