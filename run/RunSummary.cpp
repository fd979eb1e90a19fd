// The texts and the JSON of a run's summary.
#include "run/RunSummary.h"

#include "platform/System.h"

#include <algorithm>
#include <cstdio>

namespace run {
namespace {

// Singular only for exactly 1; 0 reads "0 filas".
std::string rows(std::int64_t n) { return std::to_string(n) + (n == 1 ? " fila" : " filas"); }

}  // namespace

std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    // Read as unsigned char so bytes of 0x80 and up are not negative and do not fall into the
    // control-character branch.
    for (const unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// The count rises on every call, even when the example is dropped for lack of room or because it
// is already kept.
void Tally::add(const std::string& example) {
    ++m_count;
    if (m_examples.size() < kSummaryExamples &&
        std::find(m_examples.begin(), m_examples.end(), example) == m_examples.end())
        m_examples.push_back(example);
}

void Tally::append(const Tally& later) {
    // Of `later`'s examples, the first ones not kept here: at least as many as there is room for.
    for (const auto& example : later.m_examples)
        if (m_examples.size() < kSummaryExamples &&
            std::find(m_examples.begin(), m_examples.end(), example) == m_examples.end())
            m_examples.push_back(example);
    // Summed whole, including later's things whose examples were not kept here.
    m_count += later.m_count;
}

void Tally::warn(std::vector<SummaryWarning>& warnings, const std::string& kind, const std::string& one,
                 const std::string& many) const {
    // A tally with nothing counted adds no warning.
    if (m_count == 0) return;
    // For one thing `one` stands alone; for more, the count is put straight before `many` with no
    // space added, so 3 and " cursos sin nivel" give "3 cursos sin nivel". The kept examples are
    // copied into the warning.
    warnings.push_back({kind, m_count == 1 ? one : std::to_string(m_count) + many, m_count, m_examples});
}

std::vector<std::string> RunSummary::detailLines(bool withResultFile) const {
    std::vector<std::string> lines;
    if (!exchangeDir.empty()) lines.push_back("Carpeta de intercambio: " + platform::pathText(exchangeDir));
    if (!tables.empty()) {
        std::string written = "Tablas escritas:";
        for (std::size_t i = 0; i < tables.size(); ++i)
            written += (i == 0 ? " " : ", ") + tables[i].table + " (" + rows(tables[i].rows) + ")";
        lines.push_back(written + ".");
    }
    if (!resultFile.empty()) {
        if (withResultFile) lines.push_back("Resultado: " + platform::pathText(resultFile));
        lines.push_back("Contiene el horario de " + std::to_string(teachers) +
                        (teachers == 1 ? " profesor" : " profesores") + " con " +
                        std::to_string(lessons) + (lessons == 1 ? " clase." : " clases."));
    }
    if (!timetableFile.empty()) lines.push_back("Horario para imprimir: " + platform::pathText(timetableFile));
    // Which sentence depends only on `run`: "exportar" means the earlier tables were kept, any
    // other run the earlier result.
    if (!historyFolder.empty())
        lines.push_back(run == "exportar"
                            ? "Las tablas que había se han guardado en el historial (conjunto 1)."
                            : "El resultado que había se ha guardado en el historial (resultado 1).");
    return lines;
}

std::vector<std::string> RunSummary::warningLines() const {
    std::vector<std::string> lines;
    for (const auto& warning : warnings) {
        std::string line = warning.text;
        // The sentence's own period is dropped so the examples can follow a colon and a single
        // period can end the line.
        if (!line.empty() && line.back() == '.') line.pop_back();
        for (std::size_t i = 0; i < warning.examples.size(); ++i)
            line += (i == 0 ? ": " : ", ") + warning.examples[i];
        // An ellipsis marks more things than names shown: count 5 with examples A and B gives
        // "text: A, B…."; a count with no names gets only the period.
        if (warning.count > static_cast<std::int64_t>(warning.examples.size()) && !warning.examples.empty())
            line += "…";
        lines.push_back(line + ".");
    }
    return lines;
}

std::vector<std::string> RunSummary::changeLines(std::size_t examples, const std::string& bullet) const {
    // Without a report the list is empty, so finishedMessage adds no change section.
    return changes ? changes->lines(examples, bullet) : std::vector<std::string>{};
}

std::string RunSummary::json() const {
    // "resultado" is always "Proceso finalizado" here; a run that stopped is written by
    // stoppedRunJson instead.
    std::string out = "{\n  \"proceso\": " + jsonString(run) + ",\n  \"resultado\": \"Proceso finalizado\"";
    if (!exchangeDir.empty()) out += ",\n  \"carpeta_intercambio\": " + jsonString(platform::pathText(exchangeDir));
    if (!tables.empty()) {
        out += ",\n  \"tablas\": [";
        for (std::size_t i = 0; i < tables.size(); ++i)
            out += std::string(i == 0 ? "\n" : ",\n") + "    {\"tabla\": " + jsonString(tables[i].table) +
                   ", \"filas\": " + std::to_string(tables[i].rows) + "}";
        out += "\n  ]";
    }
    if (!resultFile.empty()) {
        out += ",\n  \"archivo_resultado\": " + jsonString(platform::pathText(resultFile)) +
               ",\n  \"profesores\": " + std::to_string(teachers) +
               ",\n  \"clases\": " + std::to_string(lessons);
    }
    if (!timetableFile.empty()) out += ",\n  \"archivo_horario\": " + jsonString(platform::pathText(timetableFile));
    if (changes) {
        out += ",\n  \"cambios\": " + changes->json();
        // When nothing was compared, "cambios" is null and "cambios_nota" carries the reason.
        if (!changes->compared()) out += ",\n  \"cambios_nota\": " + jsonString(changes->nothingToCompare);
    }
    if (!historyFolder.empty()) out += ",\n  \"historial\": " + jsonString(platform::pathText(historyFolder));
    // "avisos" is always present, as [] when there are no warnings.
    out += ",\n  \"avisos\": [";
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        const auto& w = warnings[i];
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"tipo\": " + jsonString(w.kind) +
               ", \"texto\": " + jsonString(w.text) + ", \"cantidad\": " + std::to_string(w.count) +
               ", \"ejemplos\": [";
        for (std::size_t k = 0; k < w.examples.size(); ++k)
            out += (k == 0 ? "" : ", ") + jsonString(w.examples[k]);
        out += "]}";
    }
    // Either form ends with a newline, so the printed object finishes its line.
    out += warnings.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Starts like json() with "proceso", but "resultado" is "detenido" and only the message follows.
std::string stoppedRunJson(const std::string& run, const std::string& message) {
    return "{\n  \"proceso\": " + jsonString(run) + ",\n  \"resultado\": \"detenido\",\n  \"mensaje\": " +
           jsonString(message) + "\n}\n";
}

}  // namespace run
