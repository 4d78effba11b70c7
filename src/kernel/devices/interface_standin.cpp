#include "kernel/devices/steps.h"

// STANDIN: the analog Z modules are not built yet: each step accepts its line and creates
// nothing.

// STANDIN: not built yet.
int16_t zline_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: not built yet.
int16_t zline_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}
