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

// The values a DC sweep reads and sets, by family and instance index; 0 when the instance or
// its value is absent.
int16_t capacitor_GetValue(int32_t inIndex, double *outValue);
int16_t capacitor_SetValue(int32_t inIndex, double inValue);
int16_t coupling_GetValue(int32_t inIndex, double *outValue);
int16_t coupling_SetValue(int32_t inIndex, double inValue);
int16_t inductor_GetValue(int32_t inIndex, double *outValue);
int16_t inductor_SetValue(int32_t inIndex, double inValue);
int16_t resistor_GetValue(int32_t inIndex, double *outValue);
int16_t resistor_SetValue(int32_t inIndex, double inValue);
int16_t isource_GetValue(int32_t inIndex, double *outValue);
int16_t isource_SetValue(int32_t inIndex, double inValue);
double mos_GetWidth(int32_t inIndex);
double mos_GetLength(int32_t inIndex);
void mos_SetWidth(int32_t inIndex, double inWidth);
void mos_SetLength(int32_t inIndex, double inLength);

// InitInstance of every instance of a family at a temperature in kelvin.
void capacitor_InitInstances(double inKelvin);
void coupling_InitInstances(double inKelvin);
void inductor_InitInstances(double inKelvin);
void mos_InitInstances(double inKelvin);
void resistor_InitInstances(double inKelvin);

// ShiftTemporalParameters of every instance of a family after an accepted transient point.
void isource_ShiftTemporalAll();
void capacitor_ShiftTemporalAll();
void diode_ShiftTemporalAll();
void jfet_ShiftTemporalAll();
void inductor_ShiftTemporalAll();
void coupling_ShiftTemporalAll();
void mos_ShiftTemporalAll();
void bjt_ShiftTemporalAll();
void resistor_ShiftTemporalAll();
void sdevice_ShiftTemporalAll();

// The earliest break time after the time among the current-type sources and the incoming one;
// the flag of the source that set it.
void isource_GetNextBreakTime(double inTime, double *ioEarliest, int16_t *outFlag);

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
