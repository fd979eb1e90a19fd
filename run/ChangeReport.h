// What a run changed against what it replaced, kind by kind (teachers, groups, lessons ...): how
// many were added, removed and changed, with the first few of each by name. The export compares
// the tables it writes with the set it replaces, the import its result with the document's earlier
// result. The window shows it short, the batch tool in full, and --resumen holds it as "cambios".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace run {

inline constexpr std::size_t kChangeExamples = 10;

// Things of one sort (added, removed or changed) counted as they are found, with the first
// kChangeExamples of them by name.
struct ChangeCount {
    std::int64_t count = 0;
    std::vector<std::string> examples;  // UTF-8

    void add(std::string example);
};

struct KindChanges {
    std::string kind;   // the key scripts read: "profesores", "grupos", "clases" ...
    std::string label;  // how a person reads it: "Profesores"
    // Why this kind could not be compared (its earlier table could not be read ...); empty when
    // it was.
    std::string notCompared;
    ChangeCount added;
    ChangeCount removed;
    ChangeCount changed;

    bool any() const { return added.count + removed.count + changed.count > 0; }
};

struct ChangeReport {
    // What the run was compared with, to follow "respecto" ("a las tablas anteriores", "al
    // resultado anterior ..."); empty when there was nothing to compare with, and
    // `nothingToCompare` says why.
    std::string against;
    std::string nothingToCompare;
    std::vector<KindChanges> kinds;

    bool compared() const { return !against.empty(); }
    // The kind with this key; nothing when the report has none.
    const KindChanges* find(const std::string& kind) const;

    // For a person: the sentence that heads the report, then one line per kind that changed or
    // could not be compared (each after `bullet`, with up to `examples` names of each sort), then
    // the kinds without change on one line.
    std::vector<std::string> lines(std::size_t examples, const std::string& bullet) const;
    // The value of "cambios" in the JSON summary: an object with one member per kind, or null when
    // there was nothing to compare with.
    std::string json() const;
};

}  // namespace run
