// The table sets an exchange folder held before they were replaced, kept in its hidden history
// folder: every export keeps the set it replaces, and a set can be put back, all of it or
// nothing, under the folder's lock. A restore keeps in turn what it replaces, so it can be undone.
#pragma once

#include "exchange/ExchangeFolder.h"
#include "exchange/ExportOrigin.h"
#include "exchange/HistoryStore.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exchange {

// The exchange folder's history folder.
inline constexpr std::string_view kTableHistoryFolder = ".dzd-historial";
// The export's record of the document the tables came from; it goes with its set.
inline constexpr std::string_view kOriginRecordFile = kExportOriginFile;
// How many replaced sets are kept.
inline constexpr std::size_t kKeptTableSets = 10;

// One kept set, as the history lists it.
struct KeptTableSet {
    std::size_t number = 0;  // 1 is the newest
    std::string writtenAt;   // when its tables were written ("dd/mm/aaaa hh:mm")
    std::string replacedAt;  // when it was replaced
    std::string document;    // the document it came from, from its origin record; empty: unknown
    std::vector<std::pair<std::string, std::int64_t>> rows;  // its tables' rows, in creation order
    std::string changes;     // what the run that replaced it changed; empty when not told
    std::uint64_t bytes = 0;
    // "tablas del 09/09/2024 10:15, de instituto.xml": how a message names it.
    std::string title() const;
    // "ASIGNOMT 40, PROFT 14, ..."
    std::string rowsText() const;
};

// What a restore did.
struct RestoredTableSet {
    KeptTableSet restored;     // the set now in the folder, as it was listed
    bool replacedKept = false; // what the folder held went into the history as set 1
};

class TableHistory {
public:
    // The history of the exchange folder `exchangeDir`.
    explicit TableHistory(const std::filesystem::path& exchangeDir);

    const std::filesystem::path& folder() const { return m_store.folder(); }
    // Newest first; none when nothing was ever replaced.
    std::vector<KeptTableSet> sets() const;
    std::uint64_t bytes() const { return m_store.bytes(); }

    // A whole copy of the set the folder holds now, made before it is replaced, with `changes`
    // (what the run that replaces it changes); keep() once the new set is in place. Without
    // keep() the copy goes. A folder without a set gives a copy that keeps nothing.
    class Keeping {
    public:
        // True when the history now holds the set as its newest entry.
        bool keep() { return m_pending && m_pending->keep(kKeptTableSets); }

    private:
        friend class TableHistory;
        Keeping() = default;
        explicit Keeping(HistoryStore::Pending pending) : m_pending(std::move(pending)) {}
        std::optional<HistoryStore::Pending> m_pending;
    };

    // `folder` is taken (its lock held) for the whole replacement. Throws platform::RunError,
    // saying that nothing was replaced, when a file of the set cannot be copied.
    Keeping prepare(const ExchangeFolder& folder, const std::string& changes = {});

    // Puts set `number` back in `folder`, in place of what it holds, which is kept first.
    // Throws platform::RunError when there is no such set or it cannot be put back; the folder
    // then holds what it held.
    RestoredTableSet restore(ExchangeFolder& folder, std::size_t number);

    // How the set the exchange folder holds now is named in a question ("tablas del …, de …");
    // empty when it holds none. Read without the folder's lock: for the user's eyes only.
    static std::string currentSetTitle(const std::filesystem::path& exchangeDir);

    // The names of the files that make a set: each exchange table's .DBF and .MDX, JORNADAS.DBF
    // and the origin record.
    static const std::vector<std::string>& setFileNames();

private:
    HistoryStore m_store;
};

}  // namespace exchange
