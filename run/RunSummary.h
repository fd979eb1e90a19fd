// What a finished run tells its user under "Proceso finalizado": what it wrote, and what it could
// not carry over. The window shows it under the message, the batch tool prints it and can write it
// as JSON for scripts.
#pragma once

#include "run/ChangeReport.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace run {

struct SummaryWarning {
    std::string kind;                   // a fixed English word for scripts: "curso-sin-nivel" ...
    std::string text;                   // the sentence for the user (UTF-8)
    std::int64_t count = 0;             // how many things it is about (0: not counted)
    std::vector<std::string> examples;  // up to kSummaryExamples of them (UTF-8)
};

inline constexpr std::size_t kSummaryExamples = 10;

// Things of one kind a run could not carry over, counted as it works, with the first few as
// examples.
class Tally {
public:
    // One more; `example` (UTF-8) is kept while there are fewer than the summary shows and it is
    // not kept already.
    void add(const std::string& example);
    // One more (or `many` more) whose example would not be kept: the summary's examples are all
    // there, or they have been named already.
    void addCounted(std::int64_t many = 1) { m_count += many; }
    bool hasAllExamples() const { return m_examples.size() >= kSummaryExamples; }
    // The things counted by `later` after these: as if they had been added here one by one.
    void append(const Tally& later);
    std::int64_t count() const { return m_count; }
    const std::vector<std::string>& examples() const { return m_examples; }
    // The warning about them ("1 …" for one, the count and `many` for more); nothing when none.
    void warn(std::vector<SummaryWarning>& warnings, const std::string& kind, const std::string& one,
              const std::string& many) const;

private:
    std::int64_t m_count = 0;
    std::vector<std::string> m_examples;
};

struct TableCount {
    std::string table;  // "ASIGNOMT"
    std::int64_t rows = 0;
};

struct RunSummary {
    std::string run;                          // "exportar" or "importar"
    std::filesystem::path exchangeDir;
    std::vector<TableCount> tables;           // export: the tables written, in their order
    std::filesystem::path resultFile;         // import: the document written
    std::filesystem::path timetableFile;      // import: the printable timetable page, when written
    std::int64_t teachers = 0;                // import: teacher groups in the result
    std::int64_t lessons = 0;                 // import: activities in the result
    // Where what the run replaced (the earlier tables, the earlier result) was kept; empty when it
    // replaced nothing.
    std::filesystem::path historyFolder;
    std::vector<SummaryWarning> warnings;
    // What the run changed against what it replaced; nothing when the run did not compare.
    std::optional<ChangeReport> changes;

    // What the run did, one line each, for a person to read; the result's path as a line of its
    // own ("Resultado: …") unless `withResultFile` is false.
    std::vector<std::string> detailLines(bool withResultFile = true) const;
    // Each warning as one sentence (with its examples) for a person to read.
    std::vector<std::string> warningLines() const;
    // The change report for a person (ChangeReport::lines); empty when there is none.
    std::vector<std::string> changeLines(std::size_t examples, const std::string& bullet) const;
    // The whole summary as a JSON object.
    std::string json() const;
};

// `utf8` as a JSON string, between quotes.
std::string jsonString(const std::string& utf8);

// The JSON object of a run that did not finish: its command word and the message it stopped with.
std::string stoppedRunJson(const std::string& run, const std::string& message);

}  // namespace run
