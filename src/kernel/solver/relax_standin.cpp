// STANDIN: the relaxed solve is not built yet; every circuit passes its check and the
// structures are empty.
#include "kernel/solver/relax.h"

int16_t relax_CheckCircuit() {
    return 1;
}

int16_t relax_BuildStructures() {
    return 1;
}
