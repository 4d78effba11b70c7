#include "kernel/shell/preferences.h"

#include "kernel/core/circuit.h"
#include "korva/settings.h"

// STANDIN: the preference store of the shell is not built yet; these give the built-in
// defaults.
int16_t KORVA_GetSpiceReportParams(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceFlavor(int16_t) {
    return FLAVOR_KORVA;
}
