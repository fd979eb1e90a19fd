// First step: one ASIGNOMT row for every distinct subject name, with a short code made from the
// name (distinct within the run, at most 10 characters) and a long code.
#include "export/ExportSteps.h"

#include "exchange/TableCatalogue.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"
#include "text/LetterCase.h"

#include <optional>

namespace exportrun {
namespace {

using namespace exchange::fields;

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The code before it is made distinct: the first character when it is no capital, then the
// capitals; a code of one character is made from the name's start or its initials instead.
std::string codeFromName(const std::string& name) {
    std::string code;
    if (!isCapital(name.front())) code = name.front();
    code += text::SoloMayusculas(name);
    if (code.size() == 1) {
        if (name.find(' ') == std::string::npos)
            code = text::Left(name, 6);
        else
            code = name.front() + text::Iniciales(name);
    }
    return code;
}

struct SubjectRow {
    std::string cod, codLargo, nombre;
};

// Nothing when the name is empty or was already written in another letter case of "a" to "z".
std::optional<SubjectRow> subjectRow(ExportContext& context, const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::string code = codeFromName(name);
    const std::string codLargo = code.size() <= 4 ? text::Left(name, 10) : code;
    code = text::Left(code, 10);
    if (!context.nombresUsados.insert(text::UpperAscii(name)).second) return std::nullopt;
    code = shortenedCode(context.codigosUsados.distinct(code));
    context.codigosUsados.add(code);
    return SubjectRow{code, codLargo, name};
}

}  // namespace

void ExportarMaterias(ExportContext& context) {
    const auto& dir = context.exchangeDir;
    exchange::deleteTableFiles(dir, exchange::tables::ASIGNOMT, context.faults);
    exchange::createExchangeTable(dir, exchange::tables::ASIGNOMT, context.faults);
    auto records = context.document.records(exchange::blocks::MATERIAS);
    auto table = dbf::Table::open(dir, "ASIGNOMT.DBF", dbf::OpenMode::Shared, context.faults);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (!record.isUsed()) continue;
        if (record.trimmed(2).empty())
            context.tally.unnamed.add("registro " + std::to_string(i + 1) + " (clave " +
                                      text::utf8FromCp1252(record.trimmed(1)) + ")");
        const auto row = subjectRow(context, record.trimmed(2));
        if (!row) continue;
        table.append();
        table.setText(COD, row->cod);
        table.setText(CODLARGO, row->codLargo);
        table.setText(NOMBRE, row->nombre);
        table.setLogical(ESTAREA, false);
        table.post();
    }
    table.close();
}

}  // namespace exportrun
