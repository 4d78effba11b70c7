// Handlers the grammar calls with arguments of their own, until the directives that own them
// are built.
#include "kernel/netlist/directives.h"

// STANDIN: parameter sweeps are not built yet: accepted and ignored.
int16_t directive_Sweep(T_SubcktDefinition *, const char *, const char *, T_ParamValueArray *) {
    return 1;
}

// STANDIN: library files are not read yet: accepted and ignored.
int16_t directive_Lib(T_SubcktDefinition *, T_ParamValueArray *, void *) {
    return 1;
}
