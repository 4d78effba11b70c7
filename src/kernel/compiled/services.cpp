#include "kernel/compiled/services.h"

// STANDIN: analog Z modules are not instantiated yet: the line is accepted and creates nothing.
int16_t zmodule_Instantiate(T_SubcktDefinition *, const char *, const T_NetlistWord *, int32_t) {
    return 1;
}

// STANDIN: analog Z modules are not instantiated yet: there is no state to reset.
void zmodule_ResetStates(double) {}

// STANDIN: analog Z modules are not instantiated yet: there is no prototype to check.
int16_t zmodule_CheckPrototypes() {
    return 1;
}
