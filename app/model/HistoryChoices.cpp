// The history as the window lists it, asks about it and restores from it.
#include "app/model/HistoryChoices.h"

#include "exchange/ExchangeFolder.h"
#include "exchange/ResultHistory.h"
#include "exchange/TableHistory.h"
#include "platform/FileNames.h"
#include "platform/System.h"

#include <system_error>

namespace app {
namespace {

std::string shown(const std::filesystem::path& path) { return platform::pathText(path); }

// Only a first byte from 'a' to 'z' is raised, so "tablas del …" becomes "Tablas del …"; a text
// that starts with any other byte comes back unchanged.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The error_code overload turns a missing or unreadable folder into false instead of an exception,
// so the constructor then just lists no table sets.
bool isFolder(const std::filesystem::path& dir) {
    std::error_code error;
    return std::filesystem::is_directory(dir, error);
}

}  // namespace

// The choices are built once, table sets before results; the dialog's chosen index is looked up in
// this same vector, so the order here is the order the user sees.
HistoryChoices::HistoryChoices(std::filesystem::path exchangeDir, std::filesystem::path keptResults)
    : m_exchangeDir(std::move(exchangeDir)), m_keptResults(std::move(keptResults)) {
    if (isFolder(m_exchangeDir)) {
        const exchange::TableHistory tables(m_exchangeDir);
        for (const auto& set : tables.sets()) {
            // For example "Tablas 2: <title> (sustituidas el <date>)", followed by " — " and the
            // rows text only when the set has rows.
            std::string line = "Tablas " + std::to_string(set.number) + ": " + set.title() + " (sustituidas el " +
                               set.replacedAt + ")";
            if (!set.rows.empty()) line += " — " + set.rowsText();
            m_choices.push_back({HistoryChoice::Kind::TableSet, set.number, {}, line, set.title()});
        }
        // The table size comes from the single table history, while the result size below is
        // summed over every document's history.
        m_tableBytes = tables.bytes();
    }
    // Results are read even when the exchange folder is missing, because they are kept in their
    // own folder.
    for (const auto& resultFile : exchange::ResultHistory::resultsWithHistory(m_keptResults)) {
        const exchange::ResultHistory results(resultFile, m_keptResults);
        for (const auto& result : results.results())
            m_choices.push_back({HistoryChoice::Kind::Result, result.number, resultFile,
                                 "Resultado " + std::to_string(result.number) + " de " +
                                     platform::fileNameOf(resultFile) + ": " + result.title() +
                                     " (sustituido el " + result.replacedAt + ")",
                                 result.title()});
        m_resultBytes += results.bytes();
    }
}

// Entry i of the returned lines is the line of choices()[i].
std::vector<std::string> HistoryChoices::lines() const {
    std::vector<std::string> lines;
    for (const auto& choice : m_choices) lines.push_back(choice.line);
    return lines;
}

std::string HistoryChoices::intro() const {
    return "Lo que sustituyeron las últimas exportaciones, importaciones y restauraciones (se guardan las 10 "
           "últimas de cada clase), del más reciente al más antiguo.\nTablas: en " +
           shown(m_exchangeDir / platform::pathFromUtf8(exchange::kTableHistoryFolder)) + " (" +
           exchange::shownSize(m_tableBytes) + ").\nResultados: en " + shown(m_keptResults) + " (" +
           exchange::shownSize(m_resultBytes) + ").\nElija uno y pulse «Restaurar…» para volver a ponerlo.";
}

std::string HistoryChoices::emptyText() const {
    return "El historial está vacío: todavía ninguna exportación ha sustituido tablas en la carpeta de "
           "intercambio " + shown(m_exchangeDir) + " ni ninguna importación ha sustituido un resultado.\n"
           "Desde ahora, cada exportación guarda las tablas que sustituye y cada importación el resultado "
           "que sustituye, y aquí podrá volver a ponerlos.";
}

// The current title is read from disk when the question is asked, so it names what is there now;
// an empty title switches to the wording for nothing to keep.
std::string HistoryChoices::confirmation(const HistoryChoice& choice) const {
    const std::string number = std::to_string(choice.number);
    if (choice.kind == HistoryChoice::Kind::TableSet) {
        const std::string now = exchange::TableHistory::currentSetTitle(m_exchangeDir);
        return "Se van a sustituir " + (now.empty() ? std::string("las tablas") : "las " + now) +
               " de la carpeta de intercambio " + shown(m_exchangeDir) + " por las " + choice.restoredTitle +
               " (conjunto " + number + " del historial).\n\n" +
               (now.empty() ? std::string("La carpeta no tiene ahora tablas que guardar.")
                            : "Las tablas de ahora se guardarán antes en el historial, y podrá volver a "
                              "ellas.") +
               "\n\n¿Restaurar el conjunto " + number + "?";
    }
    // The history is opened again from the choice's own result file, not kept from the
    // constructor.
    const exchange::ResultHistory history(choice.resultFile, m_keptResults);
    const std::string now = history.currentTitle();
    return "Se va a sustituir " + (now.empty() ? std::string("el resultado") : "el " + now) + ", " +
           shown(choice.resultFile) + ", por el " + choice.restoredTitle + " (resultado " + number +
           " del historial).\n\n" +
           (now.empty() ? std::string("Ahora no hay resultado que guardar.")
                        : "El resultado de ahora se guardará antes en el historial, y podrá volver a él.") +
           "\n\n¿Restaurar el resultado " + number + "?";
}

// The exchange folder is taken with ExchangeFolder::take before the restore, and any notes it
// gathers are added to the message, one line each.
std::string HistoryChoices::restore(const HistoryChoice& choice) const {
    const std::string number = std::to_string(choice.number);
    if (choice.kind == HistoryChoice::Kind::TableSet) {
        auto folder = exchange::ExchangeFolder::take(m_exchangeDir);
        exchange::TableHistory history(m_exchangeDir);
        const auto restored = history.restore(folder, choice.number);
        std::string text = capitalised(restored.restored.title()) + " restauradas en la carpeta de intercambio " +
                           shown(m_exchangeDir) + ".";
        // Only when the restore kept the tables it replaced does the message tell how to undo it,
        // since those tables are now the newest set, number 1.
        if (restored.replacedKept)
            text += "\nLas tablas que había están en el historial como «Tablas 1»: para deshacer la restauración, "
                    "restaure ese conjunto.";
        for (const auto& note : folder.notes()) text += "\n" + note;
        return text;
    }
    // A result restore uses only its own file's history, and adds no folder notes.
    exchange::ResultHistory history(choice.resultFile, m_keptResults);
    const auto restored = history.restore(choice.number);
    std::string text = capitalised(restored.restored.title()) + " restaurado en " + shown(choice.resultFile) + ".";
    if (restored.replacedKept)
        text += "\nEl resultado que había está en el historial como «Resultado 1» de " +
                platform::fileNameOf(choice.resultFile) + ": para deshacer la restauración, restaure ese resultado.";
    return text;
}

}  // namespace app
