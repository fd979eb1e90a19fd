// An export's new tables, written in a hidden folder inside the exchange folder and put in
// place of the old ones all together, or not at all.
//
// Putting them in place is a series of renames that a kill or a power cut may interrupt. Before
// the first of them a journal in the hidden folder lists every move; the old files are moved
// aside into the hidden folder before the new ones take their names; the journal goes once the
// last move is done. An interrupted series is undone by the next run that takes the folder (see
// ExchangeFolder), so the folder always ends up holding one whole set: the earlier one, or the
// new one once the journal is gone.
#pragma once

#include "exchange/ExchangeFolder.h"
#include "platform/System.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

class StagedTables {
public:
    // Makes the hidden folder; throws platform::RunError when the exchange folder cannot take it.
    explicit StagedTables(ExchangeFolder& folder);
    // Without a commit, the hidden folder and everything in it go.
    ~StagedTables();
    StagedTables(const StagedTables&) = delete;
    StagedTables& operator=(const StagedTables&) = delete;

    // Where the new tables are written.
    const std::filesystem::path& dir() const { return m_dir; }

    // Puts every file of the hidden folder in place under its name, replacing the files whose
    // names equal it ignoring letter case, and removes the files named in `removed` (any letter
    // case). The new files are flushed to disk first. A file to be replaced that another program
    // holds is a platform::RunError before anything changed; a failure half-way undoes what was done and
    // is a RunError. Either way the exchange folder then holds what it held before.
    void commit(const std::vector<std::string>& removed);

    // Whether a name in the exchange folder is exactly the name such a hidden folder gets.
    static bool isStagingName(std::string_view name);

    // Clears away a hidden folder that a run which died left behind: an interrupted series of
    // renames is undone first. True when there was such a series to undo.
    static bool recoverAbandoned(const std::filesystem::path& exchangeDir,
                                 const std::filesystem::path& staging);

private:
    ExchangeFolder& m_folder;
    std::filesystem::path m_dir;
    std::optional<platform::CleanupOnInterrupt> m_cleanup;
    bool m_committed = false;
};

}  // namespace exchange
