// Small texts that several export steps build, and the warnings of what the steps passed over.
#include "export/ExportSteps.h"

#include "text/Clipper.h"
#include "text/Cp1252.h"

namespace exportrun {

// The warnings come in a fixed order: courses without a level, then subjects without a name, then
// subjects of a course without units.
std::vector<run::SummaryWarning> ExportTally::warnings() const {
    std::vector<run::SummaryWarning> found;
    withoutLevel.warn(found, "curso-sin-nivel",
                      "1 curso no tiene nivel en la tabla de referencia (NIVELEX.DBF): va a Horavia con el nivel «Niv»",
                      " cursos no tienen nivel en la tabla de referencia (NIVELEX.DBF): van a Horavia con el nivel «Niv»");
    unnamed.warn(found, "materia-sin-nombre", "1 materia de MATERIAS no tiene nombre y no pasa a Horavia",
                 " materias de MATERIAS no tienen nombre y no pasan a Horavia");
    withoutUnits.warn(found, "materia-sin-unidades",
                      "1 materia es de un curso sin unidades en UNIDADES: no tiene asignaciones en ASIGT",
                      " materias son de cursos sin unidades en UNIDADES: no tienen asignaciones en ASIGT");
    return found;
}

std::string valueInRecord(std::string_view value, std::size_t index, std::string_view block) {
    // The index counts from 0, so index 2 reads as "registro 3"; the value is converted from
    // cp1252 so the message shows it in UTF-8.
    return "«" + text::utf8FromCp1252(value) + "» del registro " + std::to_string(index + 1) +
           " de " + std::string(block);
}

std::size_t usedRecords(const std::vector<exchange::DocumentRecord>& records) {
    std::size_t used = 0;
    // Only records whose isUsed holds are counted: five records, one of them with a single value,
    // give 4.
    for (const auto& record : records) used += record.isUsed() ? 1 : 0;
    return used;
}

std::string firstCharacter(std::string_view value) { return text::Left(value, 1); }

std::string shortenedCode(const std::string& code) {
    // A code of 10 characters or fewer is returned as it is; "ABCDEFGHIJ12" becomes "ABCDEFGH12",
    // again 10 characters.
    if (code.size() <= 10) return code;
    // Keep the last two characters: the counter that made the code distinct is there.
    return text::Left(code, 8) + text::Right(code, 2);
}

}  // namespace exportrun
