// STANDIN: the device families' plug-in calls by family and by kind are not built yet. These
// are the family operations the solver and the small-signal analyses call; every table is
// empty.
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

// The small-signal walks: per kind code over the source tables, as a whole over the others.
void vsource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
void isource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
// 1 when an instance of the table carries a small-signal specification.
int16_t vsource_HasAcSource();
int16_t isource_HasAcSource();

#define KORVA_FAMILY_SMALL_SIGNAL(prefix)                                                          \
    void prefix##_LoadForACAll(TRANS_PARAM_BIM *ioBim);                                            \
    void prefix##_CurrentACAll(TRANS_PARAM_BIM *ioBim);                                            \
    void prefix##_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
KORVA_FAMILY_SMALL_SIGNAL(capacitor)
KORVA_FAMILY_SMALL_SIGNAL(diode)
KORVA_FAMILY_SMALL_SIGNAL(jfet)
KORVA_FAMILY_SMALL_SIGNAL(inductor)
KORVA_FAMILY_SMALL_SIGNAL(coupling)
KORVA_FAMILY_SMALL_SIGNAL(mos)
KORVA_FAMILY_SMALL_SIGNAL(bjt)
KORVA_FAMILY_SMALL_SIGNAL(resistor)
#undef KORVA_FAMILY_SMALL_SIGNAL
void sdevice_LoadForACAll(TRANS_PARAM_BIM *ioBim);
