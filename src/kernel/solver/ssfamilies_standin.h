// STANDIN: the small-signal walks of the device families come with the families' plug-in
// calls; declared here under their names until then.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// Per kind code over the voltage-type (V, E, H) and current-type (I, F, G) tables.
void vsource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
void isource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
// 1 when an instance of the table carries a small-signal specification.
int16_t vsource_HasAcSource();
int16_t isource_HasAcSource();

#define SSFAMILY_STANDIN_DECLARE(prefix)                                                           \
    void prefix##_LoadForACAll(TRANS_PARAM_BIM *ioBim);                                            \
    void prefix##_CurrentACAll(TRANS_PARAM_BIM *ioBim);                                            \
    void prefix##_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim)
SSFAMILY_STANDIN_DECLARE(capacitor);
SSFAMILY_STANDIN_DECLARE(diode);
SSFAMILY_STANDIN_DECLARE(jfet);
SSFAMILY_STANDIN_DECLARE(inductor);
SSFAMILY_STANDIN_DECLARE(coupling);
SSFAMILY_STANDIN_DECLARE(mos);
SSFAMILY_STANDIN_DECLARE(bjt);
SSFAMILY_STANDIN_DECLARE(resistor);
#undef SSFAMILY_STANDIN_DECLARE
void sdevice_LoadForACAll(TRANS_PARAM_BIM *ioBim);
