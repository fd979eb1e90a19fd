// The import's counts of what it could not carry over, as the summary's warnings.
#include "import/ImportTally.h"

namespace importrun {

// Each of the five kinds pairs a warning key with the tally it reports and its two texts: `one` is
// the whole sentence for a count of 1, while `many` begins with a space and holds no number. The
// warnings come out in this table's order.
std::vector<run::SummaryWarning> ImportTally::warnings() const {
    struct Kind {
        const char* kind;
        const LeftOut& what;
        const char* one;
        const char* many;
    };
    const Kind kinds[] = {
        {"sin-colocar", notPlaced, "1 clase de SOLUC no tiene día (DIA 0): Horavia no la colocó y no pasa al resultado",
         " clases de SOLUC no tienen día (DIA 0): Horavia no las colocó y no pasan al resultado"},
        {"profesor-desconocido", unknownTeacher,
         "1 fila de SOLUC es de un profesor que no está en PROFT y no pasa al resultado",
         " filas de SOLUC son de profesores que no están en PROFT y no pasan al resultado"},
        {"tramo-no-encontrado", slotNotFound,
         "1 clase no tiene su tramo en DIASHORAST: va al resultado sin día ni tramo, con las horas a 0",
         " clases no tienen su tramo en DIASHORAST: van al resultado sin día ni tramo, con las horas a 0"},
        {"asignacion-no-encontrada", assignmentNotFound,
         "1 clase no tiene su asignatura y grupo en ASIGT: va al resultado sin X_MATERIAOMG ni X_OFERTAMATRIG",
         " clases no tienen su asignatura y grupo en ASIGT: van al resultado sin X_MATERIAOMG ni X_OFERTAMATRIG"},
        {"grupo-no-encontrado", unitNotFound,
         "1 clase tiene un grupo que no está en GRUPOST: va al resultado sin X_UNIDAD",
         " clases tienen un grupo que no está en GRUPOST: van al resultado sin X_UNIDAD"},
    };
    std::vector<run::SummaryWarning> found;
    // Each tally's warn() decides whether it adds to `found`. The Kind entries hold references to
    // this object's members, so the table lives only for this call.
    for (const auto& k : kinds) k.what.warn(found, k.kind, k.one, k.many);
    return found;
}

}  // namespace importrun
