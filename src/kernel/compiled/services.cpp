#include "kernel/compiled/services.h"

#include "kernel/devices/zline.h"

// STANDIN: analog Z modules are not instantiated yet: the Z line's analog branch accepts the
// line as read (nets, output options, values, strings, model) and creates nothing.
int16_t zmodule_CreateInstance(T_SubcktDefinition *, const T_ZLine &) {
    return 1;
}

// STANDIN: analog Z modules are not instantiated yet: there is no state to reset.
void zmodule_ResetStates(double) {}

// STANDIN: analog Z modules are not instantiated yet: there is no prototype to check.
int16_t zmodule_CheckPrototypes() {
    return 1;
}
