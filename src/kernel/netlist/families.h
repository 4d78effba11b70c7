// The device family tables as the result writers read them: one table of instance records per
// family in creation order (V, E and H share the voltage-type table, kernel/netlist/sources.h;
// I, F and G the current-type table), and what the plug-ins leave in those records.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

int32_t capacitor_GetCount();
T_DeviceInstance *capacitor_GetInstance(int32_t inIndex);
int32_t diode_GetCount();
T_DeviceInstance *diode_GetInstance(int32_t inIndex);
int32_t isource_GetCount();
T_DeviceInstance *isource_GetInstance(int32_t inIndex);
int32_t jfet_GetCount();
T_DeviceInstance *jfet_GetInstance(int32_t inIndex);
int32_t inductor_GetCount();
T_DeviceInstance *inductor_GetInstance(int32_t inIndex);
const char *inductor_GetName(int32_t inIndex);
int32_t mos_GetCount();
T_DeviceInstance *mos_GetInstance(int32_t inIndex);
int32_t bjt_GetCount();
T_DeviceInstance *bjt_GetInstance(int32_t inIndex);
int32_t resistor_GetCount();
T_DeviceInstance *resistor_GetInstance(int32_t inIndex);

// The instance at a position of the family of a device kind; null when there is none.
T_DeviceInstance *device_GetInstance(int16_t inDeviceKind, int32_t inIndex);

// A MOS transistor with a fifth node.
int16_t mos_HasFifthNode(const T_DeviceInstance *inInstance);
// The current of a kind (2 I, 6 to 14 the terminal currents) that the instance's plug-in left
// in the record at its last load, or at the last small-signal point its real and imaginary
// parts; 0 when the device has no such current.
int16_t device_GetCurrent(const T_DeviceInstance *inInstance, int32_t inCurrentKind,
                          int16_t inComplex, double *outReal, double *outImag);
// Internal variables through the instance's model plug-in: the index of a name (-1 when the
// plug-in does not know it) and a value (0.0 without the operation).
int16_t device_GetInternalVariableIndex(const T_DeviceInstance *inInstance, const char *inName);
double device_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inVariable,
                                       int32_t inAnalysis);
