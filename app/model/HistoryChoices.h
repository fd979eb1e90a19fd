// What the window's history offers: the table sets kept in the exchange folder and the earlier
// results kept for every document, one line each; the question that names what a restore
// replaces; and the restore itself, whose message says how to undo it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct HistoryChoice {
    enum class Kind { TableSet, Result };
    Kind kind = Kind::TableSet;
    std::size_t number = 0;              // as the history numbers it, 1 the newest
    std::filesystem::path resultFile;    // Result: the file it goes back to
    std::string line;                    // what the dialog shows
    std::string restoredTitle;           // "tablas del …", "resultado del …"
};

class HistoryChoices {
public:
    // The sets of `exchangeDir` first, newest first, then every document's earlier results.
    HistoryChoices(std::filesystem::path exchangeDir, std::filesystem::path keptResults);

    const std::vector<HistoryChoice>& choices() const { return m_choices; }
    std::vector<std::string> lines() const;
    // The dialog's text above the list: where the history is and how much room it takes.
    std::string intro() const;
    // What nothing kept yet means, and when things get kept.
    std::string emptyText() const;

    // The question before a restore: what will be replaced by what, and that it can be undone.
    std::string confirmation(const HistoryChoice& choice) const;
    // Puts it back; the text says what was done and how to undo it. Throws platform::RunError.
    std::string restore(const HistoryChoice& choice) const;

private:
    std::filesystem::path m_exchangeDir;
    std::filesystem::path m_keptResults;
    std::vector<HistoryChoice> m_choices;
    std::uint64_t m_tableBytes = 0;
    std::uint64_t m_resultBytes = 0;
};

}  // namespace app
