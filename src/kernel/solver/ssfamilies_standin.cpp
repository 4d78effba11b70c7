// STANDIN: every family table is empty until the families are built: no walk reaches a device.
#include "kernel/solver/ssfamilies_standin.h"

void vsource_LoadForACKind(int32_t, TRANS_PARAM_BIM *) {}
void vsource_CurrentACKind(int32_t, TRANS_PARAM_BIM *) {}
void isource_LoadForACKind(int32_t, TRANS_PARAM_BIM *) {}
void isource_CurrentACKind(int32_t, TRANS_PARAM_BIM *) {}
void vsource_ComputeNoiseAll(TRANS_PARAM_BIM *) {}
void isource_ComputeNoiseAll(TRANS_PARAM_BIM *) {}
// Agrees with the empty tables: with no instance there is no small-signal specification to report.
int16_t vsource_HasAcSource() {
    return 0;
}
int16_t isource_HasAcSource() {
    return 0;
}

// Pastes the family name in front of three empty walks, so capacitor yields
// capacitor_LoadForACAll, capacitor_CurrentACAll and capacitor_ComputeNoiseAll. The function
// bodies need no semicolon after each use. The sdevice family stays outside the macro because it
// declares only the load walk.
#define SSFAMILY_STANDIN(prefix)                                                                   \
    void prefix##_LoadForACAll(TRANS_PARAM_BIM *) {}                                               \
    void prefix##_CurrentACAll(TRANS_PARAM_BIM *) {}                                               \
    void prefix##_ComputeNoiseAll(TRANS_PARAM_BIM *) {}
SSFAMILY_STANDIN(capacitor)
SSFAMILY_STANDIN(diode)
SSFAMILY_STANDIN(jfet)
SSFAMILY_STANDIN(inductor)
SSFAMILY_STANDIN(coupling)
SSFAMILY_STANDIN(mos)
SSFAMILY_STANDIN(bjt)
SSFAMILY_STANDIN(resistor)
#undef SSFAMILY_STANDIN
void sdevice_LoadForACAll(TRANS_PARAM_BIM *) {}
