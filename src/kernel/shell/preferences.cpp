#include "kernel/shell/preferences.h"

// STANDIN: the preference store of the shell is not built yet; these give the built-in
// defaults and are not exported.
int16_t KORVA_GetSpiceReportParams(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t) {
    return 0;
}
