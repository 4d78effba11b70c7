#include "kernel/shell/preferences.h"

// STANDIN: the preference store of the shell is not built yet; these give the built-in
// defaults and, but for the dialect's getter, which the plug-ins call, are not exported.
int16_t KORVA_GetSpiceReportParams(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceFlavor(int16_t) {
    return 4; // the kernel's own dialect
}
int16_t KORVA_GetKernelHierarchySeparator(int16_t) {
    return '.';
}
int16_t KORVA_GetSpiceDollarIdentifiers(int16_t, int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceGminUseMultiplicity(int16_t, int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceGminInDeviceCurrent(int16_t, int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceWarningDeviceGeometry(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceWarningDeviceParam(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceWarningDeviceShorted(int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceWarningModelParam(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceImplicitSubcircuitParam(int16_t) {
    return 0;
}

int16_t KORVA_GetKernelCpuTimes(int16_t) {
    return 0;
}
