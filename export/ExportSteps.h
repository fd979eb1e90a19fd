// What the seven steps of the export run share: the loaded document, where the tables go, the
// front end, and the two lists that the subject step fills. Used inside export/ only.
#pragma once

#include "exchange/ExchangeDocument.h"
#include "export/ExportRun.h"
#include "export/FrameSelection.h"
#include "export/UsedCodes.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace exportrun {

// What the steps could not carry over to the tables, for the run's summary.
struct ExportTally {
    run::Tally withoutLevel;    // courses the reference table gives no level: written with "Niv"
    run::Tally unnamed;         // subjects without a name: passed over
    run::Tally withoutUnits;    // subjects of a course without units: no row in ASIGT
    // The counted things as summary warnings, those with a count only.
    std::vector<run::SummaryWarning> warnings() const;
};

// One run's state. The lists are made for every run, so a run after a failed one starts clean.
struct ExportContext {
    ExportContext(exchange::ExchangeDocument& document, std::filesystem::path tablesDir,
                  std::filesystem::path referenceTable, FrameSelection frames,
                  run::RunSummary& summary, platform::DiskFaults* faults = nullptr)
        : document(document),
          exchangeDir(std::move(tablesDir)),
          referenceTable(std::move(referenceTable)),
          frames(std::move(frames)),
          summary(summary),
          faults(faults) {}

    exchange::ExchangeDocument& document;
    std::filesystem::path exchangeDir;  // where the steps write: the new set, not yet in place
    std::filesystem::path referenceTable;
    FrameSelection frames;
    run::RunSummary& summary;
    platform::DiskFaults* faults;  // what the tables' writes go past; a test's, or none
    ExportTally tally;
    UsedCodes codigosUsados{UsedCodes::LetterCase::Counts};
    std::unordered_set<std::string> nombresUsados;  // upper-cased subject names, case counts
};

void ExportarMaterias(ExportContext& context);
void ExportarActividades(ExportContext& context);
void ExportarProfesores(ExportContext& context);
void ExportarAulas(ExportContext& context);
void ExportarCursosGrupos(ExportContext& context);
void ExportarAsignaciones(ExportContext& context);
void ExportarTramos(ExportContext& context);

// "«value» del registro 3 de CURSOS_DEL_CENTRO": a document value (cp1252, shown in UTF-8) and
// its record, counted from 1 in document order, for the messages of the steps.
std::string valueInRecord(std::string_view value, std::size_t index, std::string_view block);

// How many records the steps use (two fields or more): the rows of a table that takes one row
// from each, known before the first is written.
std::size_t usedRecords(const std::vector<exchange::DocumentRecord>& records);

// The first character of a text, or nothing when it is empty.
std::string firstCharacter(std::string_view value);

// `code` as its first 8 and last 2 characters when it is longer than 10.
std::string shortenedCode(const std::string& code);

}  // namespace exportrun
