// STANDIN: the device families' plug-in calls are not built yet: every table is empty.
#include "kernel/devices/families_standin.h"

// Linking answers 1 for success, as family_Link does for a family without instances, so a caller
// can go on.
int16_t vsource_LinkKind(int32_t) {
    return 1;
}
// Leaves the load record untouched: no instance contributes to the equations.
void vsource_LoadKind(int32_t, TRANS_PARAM_BIM *) {}
void vsource_AssignTemporalAll(int32_t, double *) {}
int16_t isource_LinkKind(int32_t) {
    return 1;
}
void isource_LoadKind(int32_t, TRANS_PARAM_BIM *) {}
void isource_AssignTemporalAll(int32_t, double *) {}

// Defines four operations for one prefix. Linking succeeds, loading and the temporal update change
// nothing, and the listing returns 0, the answer family_ListOperatingPoints gives for an empty
// table.
#define KORVA_FAMILY_STANDIN(prefix)                                                               \
    int16_t prefix##_LinkAll() {                                                                   \
        return 1;                                                                                  \
    }                                                                                              \
    void prefix##_LoadAll(TRANS_PARAM_BIM *) {}                                                    \
    void prefix##_AssignTemporalAll(int32_t, double *) {}                                          \
    int16_t prefix##_ListOperatingPoints(double *, int16_t) {                                      \
        return 0;                                                                                  \
    }
// The expansion ends with a function body, so no semicolon follows. The prefixes must match those
// declared in the header.
KORVA_FAMILY_STANDIN(capacitor)
KORVA_FAMILY_STANDIN(diode)
KORVA_FAMILY_STANDIN(jfet)
KORVA_FAMILY_STANDIN(inductor)
KORVA_FAMILY_STANDIN(coupling)
KORVA_FAMILY_STANDIN(mos)
KORVA_FAMILY_STANDIN(bjt)
KORVA_FAMILY_STANDIN(resistor)
KORVA_FAMILY_STANDIN(sdevice)
