#include "procedure/procedure.h"

namespace pondix {

// Runs the procedure to its end with a progress callback that does nothing.
ProcedureEnd RunProcedure(CProcedure& procedure, Clock& clock) {
    return RunProcedure(procedure, clock, [](const CProcedure&) {});
}

} // namespace pondix
