// The change report's texts for a person and its JSON for scripts.
#include "run/ChangeReport.h"

#include "run/RunSummary.h"

#include <algorithm>

namespace run {
namespace {

// Each sort of change, with a pointer to its ChangeCount member in KindChanges so kindLine and
// kindJson walk all three sorts in one loop; the order here is the order of the parts in a line
// and of the examples in the JSON.
struct Sort {
    const ChangeCount KindChanges::*count;
    const char* one;
    const char* many;
    const char* example;  // how the JSON's "ejemplos" mark it
};

constexpr Sort kSorts[] = {
    {&KindChanges::added, "alta", "altas", "alta"},
    {&KindChanges::removed, "baja", "bajas", "baja"},
    {&KindChanges::changed, "modificación", "modificaciones", "modificación"},
};

// Builds, for example, "12 altas (A, B, C, …)": count 12 with examples cut to 3 shows three names,
// and since 12 > 3 an ellipsis closes them; count 1 with one name gives "1 alta (A)". When no name
// is shown, as with examples 0, there are no parentheses.
std::string counted(const ChangeCount& count, const Sort& sort, std::size_t examples) {
    std::string text = std::to_string(count.count) + " " + (count.count == 1 ? sort.one : sort.many);
    const std::size_t shown = std::min(examples, count.examples.size());
    for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? " (" : ", ") + count.examples[i];
    if (shown > 0) text += count.count > static_cast<std::int64_t>(shown) ? ", …)" : ")";
    return text;
}

std::string kindLine(const KindChanges& kind, std::size_t examples) {
    // A kind that could not be compared shows only its reason, closed with a period unless it
    // already ends in one; notCompared is non-empty here, so back() has a character to read.
    if (!kind.notCompared.empty())
        return kind.label + ": " + kind.notCompared + (kind.notCompared.back() == '.' ? "" : ".");
    std::string parts;
    for (const auto& sort : kSorts) {
        const ChangeCount& count = kind.*sort.count;
        // Sorts with a zero count are left out, so a kind with only removals reads "Grupos: 2
        // bajas (X, Y)."
        if (count.count > 0) parts += (parts.empty() ? "" : ", ") + counted(count, sort, examples);
    }
    return kind.label + ": " + parts + ".";
}

// Only an ASCII capital is lowered; a label that starts with an accented letter goes into the "Sin
// cambios" line as it is.
std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string kindJson(const KindChanges& kind) {
    // A kind that was not compared is null, so scripts can tell it from one with zero changes.
    if (!kind.notCompared.empty()) return "null";
    std::string out = "{\"altas\": " + std::to_string(kind.added.count) + ", \"bajas\": " +
                      std::to_string(kind.removed.count) + ", \"modificaciones\": " +
                      std::to_string(kind.changed.count) + ", \"ejemplos\": [";
    bool first = true;
    for (const auto& sort : kSorts) {
        // Every kept example goes out, not cut like lines(); each is prefixed with its sort
        // ("baja: X") because all sorts share one array.
        for (const auto& example : (kind.*sort.count).examples) {
            out += (first ? "" : ", ") + jsonString(std::string(sort.example) + ": " + example);
            first = false;
        }
    }
    return out + "]}";
}

}  // namespace

// The count rises on every call; names past kChangeExamples are dropped, and duplicate names are
// kept.
void ChangeCount::add(std::string example) {
    ++count;
    if (examples.size() < kChangeExamples) examples.push_back(std::move(example));
}

const KindChanges* ChangeReport::find(const std::string& kind) const {
    for (const auto& k : kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

std::vector<std::string> ChangeReport::lines(std::size_t examples, const std::string& bullet) const {
    // Without a comparison, the only line is the reason there was none.
    if (!compared()) return {nothingToCompare};
    std::vector<std::string> changedKinds;
    std::string unchanged;
    for (const auto& kind : kinds) {
        // Kinds that changed or could not be compared get a line each; the rest are gathered,
        // lowered, into one line such as "Sin cambios: grupos, clases."
        if (kind.any() || !kind.notCompared.empty())
            changedKinds.push_back(bullet + kindLine(kind, examples));
        else
            unchanged += (unchanged.empty() ? "" : ", ") + lowerFirst(kind.label);
    }
    // When every kind is unchanged, one sentence replaces the heading and the list.
    if (changedKinds.empty()) return {"Sin cambios respecto " + against + "."};
    std::vector<std::string> out{"Cambios respecto " + against + ":"};
    out.insert(out.end(), changedKinds.begin(), changedKinds.end());
    if (!unchanged.empty()) out.push_back(bullet + "Sin cambios: " + unchanged + ".");
    return out;
}

std::string ChangeReport::json() const {
    if (!compared()) return "null";
    std::string out = "{";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        out += std::string(i == 0 ? "\n" : ",\n") + "    " + jsonString(kinds[i].kind) + ": " + kindJson(kinds[i]);
    // No kinds gives "{}"; otherwise members are indented four spaces and the closing brace two,
    // to sit inside RunSummary::json's object.
    return out + (kinds.empty() ? "}" : "\n  }");
}

}  // namespace run
