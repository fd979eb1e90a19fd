// Seventh step: the chosen one or two time frames. DIASHORAST gets every slot of a chosen frame
// on each day of the week, numbered per day and frame; PERIODOS the chosen frames' dates;
// DIASHORAST2 is created empty with its index.
#include "export/ExportSteps.h"

#include "dbf/TableFiles.h"
#include "exchange/TableCatalogue.h"
#include "export/WholeNumber.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"

#include <optional>

namespace exportrun {
namespace {

using namespace exchange::fields;
using dbf::Table;

constexpr std::size_t kPiece = 10;

// "540" -> "09:00": hours and minutes, each given a leading "0" when it is one character.
std::string twoDigits(std::int64_t value) {
    std::string digits = std::to_string(value);
    return digits.size() == 1 ? "0" + digits : digits;
}

std::string timeText(std::int32_t minutes) {
    std::int64_t hours = minutes / 60;
    if (minutes % 60 < 0) --hours;  // rounded down, so the minutes stay between 0 and 59
    return twoDigits(hours) + ":" + twoDigits(minutes - hours * 60);
}

// A slot time: trimmed, one "0" put in front when shorter than 4 characters, then read as a
// whole number; so an empty time reads as 0.
std::int32_t slotMinutes(const exchange::DocumentRecord& record, std::size_t position,
                         std::size_t index, std::string_view what) {
    const std::string value = record.trimmed(position);
    const auto minutes = parseWholeNumber(value.size() < 4 ? "0" + value : value);
    if (!minutes)
        throw platform::RunError(std::string(what) + " " +
                               valueInRecord(value, index, exchange::blocks::TRAMOS_HORARIOS) +
                               " no es un número entero de minutos.");
    return *minutes;
}

void writeSlotsOfDay(Table& table, const std::vector<exchange::DocumentRecord>& slots,
                     const FrameSelection& chosen, int day) {
    int firstCount = 0;
    int secondCount = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& slot = slots[i];
        const std::string frameCode = text::Left(slot.trimmed(4), kPiece);
        if (!chosen.contains(frameCode)) continue;
        const std::int32_t start = slotMinutes(slot, 2, i, "la hora de inicio");
        const std::int32_t end = slotMinutes(slot, 3, i, "la hora de fin");
        const int number = chosen.isFirst(frameCode) ? ++firstCount : ++secondCount;
        table.append();
        table.setText(DIHO, std::to_string(day) + std::to_string(number));
        table.setText(HORA, std::to_string(number));
        table.setText(DIA, std::to_string(day));
        table.setText(TEXTOHOR, slot.trimmed(1));
        table.setText(CODDIHO, slot.trimmed(0));
        table.setText(HORADESDE, timeText(start));
        table.setText(HORAHASTA, timeText(end));
        table.setText(MINUTOS, std::to_string(std::int64_t{end} - start));
        table.setText(MARCOXML, frameCode);
        table.post();
    }
}

// Start of the frame's first slot on day 1, in minutes, read back from its HORADESDE.
std::optional<std::int64_t> firstSlotStart(Table& table, const std::string& code) {
    if (!table.locate("DIHO;MARCOXML", {"11", code})) return std::nullopt;
    const std::string start = table.text(HORADESDE);
    const auto hours = parseWholeNumber(text::Left(start, 2));
    const auto minutes = parseWholeNumber(start.size() > 3 ? start.substr(3, 2) : "");
    if (!hours || !minutes)
        throw platform::RunError("la hora de inicio «" + text::utf8FromCp1252(start) +
                               "» del primer tramo del marco «" + text::utf8FromCp1252(code) +
                               "» no se puede leer como horas y minutos.");
    return std::int64_t{*hours} * 60 + *minutes;
}

// The frame whose first slot starts earlier on day 1 is frame 0; on equal starts, and with one
// frame, the first chosen frame is.
void numberFrames(Table& table, const FrameSelection& chosen) {
    int firstNumber = 0;
    int secondNumber = 1;
    if (chosen.second()) {
        const std::int64_t firstStart = firstSlotStart(table, chosen.first().code).value_or(0);
        const std::int64_t secondStart = firstSlotStart(table, chosen.second()->code).value_or(1440);
        if (firstStart > secondStart) std::swap(firstNumber, secondNumber);
    }
    for (table.first(); !table.atEnd(); table.next()) {
        const std::string code = table.text(MARCOXML);
        if (!chosen.contains(code)) continue;
        table.edit();
        table.setText(MARCO, std::to_string(chosen.isFirst(code) ? firstNumber : secondNumber));
        table.post();
    }
}

void writeSlots(ExportContext& context, const FrameSelection& chosen) {
    auto table = Table::open(context.exchangeDir, "DIASHORAST.DBF", dbf::OpenMode::Shared, context.faults);
    const auto slots = context.document.records(exchange::blocks::TRAMOS_HORARIOS);
    for (int day = 1; day <= 7; ++day) writeSlotsOfDay(table, slots, chosen, day);
    numberFrames(table, chosen);
    table.close();
}

// One row for every chosen frame record, in document order.
void writePeriods(ExportContext& context, const std::vector<exchange::DocumentRecord>& frames,
                  const FrameSelection& chosen) {
    auto table = Table::open(context.exchangeDir, "PERIODOS.DBF", dbf::OpenMode::Shared, context.faults);
    for (const auto position : chosen.records()) {
        const auto& frame = frames[position];
        if (!chosen.contains(frame.trimmed(0))) continue;  // a code longer than ten characters
        table.append();
        table.setText(CJORNADA, frame.trimmed(0));
        table.setText(JORNADA, frame.trimmed(1));
        table.setText(FECINI, frame.trimmed(2));
        table.setText(FECFIN, frame.trimmed(3));
        table.post();
    }
    table.close();
}

}  // namespace

void ExportarTramos(ExportContext& context) {
    const auto frames = context.document.records(exchange::blocks::JORNADAS_ESCOLARES);
    const FrameSelection& chosen = context.frames;
    const auto& dir = context.exchangeDir;
    exchange::deleteTableFiles(dir, exchange::tables::DIASHORAST, context.faults);
    exchange::deleteTableFiles(dir, exchange::tables::DIASHORAST2, context.faults);
    dbf::deleteFileIgnoringCase(dir, std::string(exchange::tables::JORNADAS) + ".DBF", context.faults);
    exchange::createExchangeTable(dir, exchange::tables::DIASHORAST, context.faults);
    exchange::createExchangeTable(dir, exchange::tables::DIASHORAST2, context.faults);
    exchange::createExchangeTable(dir, exchange::tables::PERIODOS, context.faults);
    writeSlots(context, chosen);
    writePeriods(context, frames, chosen);
}

}  // namespace exportrun
