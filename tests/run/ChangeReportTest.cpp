// The change report's texts: what a person reads in the window and the batch tool, and the
// "cambios" of the JSON summary.
#include "run/ChangeReport.h"
#include "run/RunSummary.h"

#include <gtest/gtest.h>

namespace {

// Builds one kind with numbered names: A1…An added, B1… removed, C1… changed. The third member
// stays empty here; it is the note that the "tramos" entry below uses instead of counts.
run::KindChanges kind(const char* key, const char* label, int added, int removed, int changed) {
    run::KindChanges k{key, label, {}, {}, {}, {}};
    for (int i = 1; i <= added; ++i) k.added.add("A" + std::to_string(i));
    for (int i = 1; i <= removed; ++i) k.removed.add("B" + std::to_string(i));
    for (int i = 1; i <= changed; ++i) k.changed.add("C" + std::to_string(i));
    return k;
}

// Every name is counted, but only the first ten are kept as examples, in the order they were
// added: 12 added gives count 12 and examples n1 to n10.
TEST(ChangeReport, CountsEverythingAndKeepsTheFirstTenNames) {
    run::ChangeCount count;
    for (int i = 1; i <= 12; ++i) count.add("n" + std::to_string(i));
    EXPECT_EQ(count.count, 12);
    ASSERT_EQ(count.examples.size(), 10u);
    EXPECT_EQ(count.examples.front(), "n1");
    EXPECT_EQ(count.examples.back(), "n10");
}

// lines(n, prefix) puts up to n example names after each count, plus "…" when more were counted
// than shown; with n = 0 neither names nor parentheses appear. Words follow the count (1 baja, 2
// bajas), a kind with a note prints the note instead of counts, and kinds with no changes are
// gathered by key in one last line.
TEST(ChangeReport, LinesForAPerson) {
    run::ChangeReport report;
    report.against = "a las tablas anteriores";
    report.kinds = {kind("profesores", "Profesores", 12, 2, 1), kind("aulas", "Aulas", 0, 0, 0),
                    kind("grupos", "Grupos", 0, 1, 0), kind("cursos", "Cursos", 0, 0, 0)};
    report.kinds.push_back({"tramos", "Tramos horarios", "no se ha podido comparar: tabla dañada.", {}, {}, {}});
    struct Case {
        std::size_t examples;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {3,
         {"Cambios respecto a las tablas anteriores:",
          "- Profesores: 12 altas (A1, A2, A3, …), 2 bajas (B1, B2), 1 modificación (C1).",
          "- Grupos: 1 baja (B1).",
          "- Tramos horarios: no se ha podido comparar: tabla dañada.",
          "- Sin cambios: aulas, cursos."}},
        // The batch tool shows every name kept: ten, and the mark that there are more.
        {10,
         {"Cambios respecto a las tablas anteriores:",
          "- Profesores: 12 altas (A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, …), 2 bajas (B1, B2), 1 modificación (C1).",
          "- Grupos: 1 baja (B1).",
          "- Tramos horarios: no se ha podido comparar: tabla dañada.",
          "- Sin cambios: aulas, cursos."}},
        {0,
         {"Cambios respecto a las tablas anteriores:",
          "- Profesores: 12 altas, 2 bajas, 1 modificación.",
          "- Grupos: 1 baja.",
          "- Tramos horarios: no se ha podido comparar: tabla dañada.",
          "- Sin cambios: aulas, cursos."}},
    };
    // With n = 10, Profesores shows all ten kept names and "…", because 12 were counted; Bajas
    // shows B1 and B2 with no mark, because both were kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.examples);
        EXPECT_EQ(report.lines(c.examples, "- "), c.lines);
    }

    // When no kind has any change, the whole report is one sentence built from `against`.
    run::ChangeReport unchanged;
    unchanged.against = "al resultado anterior de este documento";
    unchanged.kinds = {kind("profesores", "Profesores", 0, 0, 0), kind("clases", "Clases", 0, 0, 0)};
    EXPECT_EQ(unchanged.lines(3, "- "),
              std::vector<std::string>{"Sin cambios respecto al resultado anterior de este documento."});

    // A report with nothingToCompare set and no kinds gives just that text as its only line.
    run::ChangeReport first;
    first.nothingToCompare = "No había tablas de una exportación anterior con las que comparar.";
    EXPECT_EQ(first.lines(3, "- "), std::vector<std::string>{first.nothingToCompare});
}

// An empty `changes` leaves "cambios" out of the JSON altogether; a report with only
// nothingToCompare gives "cambios": null and the text as "cambios_nota", placed before "avisos".
TEST(ChangeReport, JsonHasOneMemberPerKindAndNullWhenNothingWasCompared) {
    run::RunSummary summary;
    summary.run = "exportar";
    EXPECT_EQ(summary.json().find("cambios"), std::string::npos) << "a run that did not compare says nothing";

    summary.changes.emplace();
    summary.changes->nothingToCompare = "No había tablas de una exportación anterior con las que comparar.";
    EXPECT_NE(summary.json().find(",\n  \"cambios\": null,\n  \"cambios_nota\": \"No había tablas de una "
                                  "exportación anterior con las que comparar.\",\n  \"avisos\": []"),
              std::string::npos)
        << summary.json();

    // Each kind becomes a member under its key with its three counts and examples marked alta,
    // baja or modificación; the kind with a note becomes null.
    summary.changes->against = "a las tablas anteriores";
    summary.changes->kinds = {kind("profesores", "Profesores", 1, 1, 0), kind("grupos", "Grupos", 0, 0, 1)};
    // An example holding double quotes and an arrow checks the JSON escaping: the quotes come out
    // as \" and the arrow is written as it is.
    summary.changes->kinds[1].changed.examples = {"1A \"bil\" → 1B"};
    summary.changes->kinds.push_back({"aulas", "Aulas", "no había tabla AULAT anterior con la que comparar", {}, {}, {}});
    EXPECT_NE(summary.json().find(",\n  \"cambios\": {\n"
                                  "    \"profesores\": {\"altas\": 1, \"bajas\": 1, \"modificaciones\": 0, "
                                  "\"ejemplos\": [\"alta: A1\", \"baja: B1\"]},\n"
                                  "    \"grupos\": {\"altas\": 0, \"bajas\": 0, \"modificaciones\": 1, "
                                  "\"ejemplos\": [\"modificación: 1A \\\"bil\\\" → 1B\"]},\n"
                                  "    \"aulas\": null\n"
                                  "  },\n  \"avisos\": []"),
              std::string::npos)
        << summary.json();
}

}  // namespace
