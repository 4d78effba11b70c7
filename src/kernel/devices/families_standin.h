// STANDIN: the device families' plug-in calls by family and by kind are not built yet. These
// are the family operations the solver calls; every table is empty.
#pragma once

#include <cstdint>

#include "kernel/netlist/families.h"
#include "kernel/netlist/sources.h"
#include "korva/plugin.h"

// Voltage-type (V, E, H) and current-type (I, F, G) sources, by kind code.
int16_t vsource_LinkKind(int32_t inKind);
void vsource_LoadKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_AssignTemporalAll(int32_t inFirst, double *inSolution);
int16_t isource_LinkKind(int32_t inKind);
void isource_LoadKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_AssignTemporalAll(int32_t inFirst, double *inSolution);

// The families linked and loaded as a whole, with their operating-point listings.
#define KORVA_FAMILY_OPERATIONS(prefix)                                                            \
    int16_t prefix##_LinkAll();                                                                    \
    void prefix##_LoadAll(TRANS_PARAM_BIM *ioBim);                                                 \
    void prefix##_AssignTemporalAll(int32_t inFirst, double *inSolution);                          \
    int16_t prefix##_ListOperatingPoints(double *inSolution, int16_t inOption);
KORVA_FAMILY_OPERATIONS(capacitor)
KORVA_FAMILY_OPERATIONS(diode)
KORVA_FAMILY_OPERATIONS(jfet)
KORVA_FAMILY_OPERATIONS(inductor)
KORVA_FAMILY_OPERATIONS(coupling)
KORVA_FAMILY_OPERATIONS(mos)
KORVA_FAMILY_OPERATIONS(bjt)
KORVA_FAMILY_OPERATIONS(resistor)
KORVA_FAMILY_OPERATIONS(sdevice)
#undef KORVA_FAMILY_OPERATIONS
