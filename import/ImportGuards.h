// What the import checks before it replaces an earlier result: that the new one would not be
// worse (no lessons, a table it needs without rows) and that its inputs belong together (SOLUC
// solved on these tables, the tables exported from this document).
#pragma once

#include "exchange/ExchangeFolder.h"
#include "exchange/ExportOrigin.h"
#include "import/ImportTables.h"
#include "run/RunSummary.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace importrun {

// Rows (deleted ones left out) of SOLUC and of the tables the result needs, by table name.
using TableRows = std::map<std::string_view, std::int64_t>;

// Counted while the tables are open; PERIODOS is read apart from them, and SOLUC's rows are
// counted as the run walks it.
TableRows rowsOfNeededTables(ImportTables& opened, std::int64_t periodosRows, std::int64_t solucRows);

struct ImportFacts {
    const exchange::ExchangeFolder& folder;
    TableRows rows;
    std::int64_t lessons = 0;        // activities the new result holds
    std::filesystem::path document;  // the school document the import was given
    // Its record (name, size, date, digest), when taken already; else it is taken when needed.
    std::optional<exchange::ExportOrigin> documentOrigin = std::nullopt;
};

// One warning per doubt, each saying what is wrong and what to do; empty when there is none.
// A folder without the export's record of its document (tables of an earlier version) is no
// doubt: nothing can be told.
std::vector<run::SummaryWarning> doubtsBeforeReplacing(const ImportFacts& facts);

}  // namespace importrun
