// The device families C, D, J, K, L, M, Q, R and S: one instance table each, in creation order,
// with the operations the solver, the analyses, the reports and the rule checks call (see
// kernel/devices/family.h for what each group does). The source families are in
// kernel/netlist/sources.h.
#pragma once

#include <cstdint>

#include "kernel/devices/family.h"
#include "korva/plugin.h"

DEVICE_FAMILY_DECLARE_BASE(capacitor);
DEVICE_FAMILY_DECLARE_INIT(capacitor);
DEVICE_FAMILY_DECLARE_MATCH(capacitor);
DEVICE_FAMILY_DECLARE_LOADS(capacitor);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(capacitor);
DEVICE_FAMILY_DECLARE_LINK(capacitor);
DEVICE_FAMILY_DECLARE_LISTING(capacitor);
// The capacitance through the plug-in's value pointer; 0 when the instance or the pointer is
// absent.
int16_t capacitor_GetValue(int32_t inIndex, double *outValue);
int16_t capacitor_SetValue(int32_t inIndex, double inValue);

DEVICE_FAMILY_DECLARE_BASE(diode);
DEVICE_FAMILY_DECLARE_INIT(diode);
DEVICE_FAMILY_DECLARE_MATCH(diode);
DEVICE_FAMILY_DECLARE_LOADS(diode);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(diode);
DEVICE_FAMILY_DECLARE_LINK(diode);
DEVICE_FAMILY_DECLARE_LISTING(diode);
double diode_GetArea(int32_t inIndex);

DEVICE_FAMILY_DECLARE_BASE(jfet);
DEVICE_FAMILY_DECLARE_INIT(jfet);
DEVICE_FAMILY_DECLARE_MATCH(jfet);
DEVICE_FAMILY_DECLARE_LOADS(jfet);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(jfet);
DEVICE_FAMILY_DECLARE_LINK(jfet);
DEVICE_FAMILY_DECLARE_LISTING(jfet);
double jfet_GetArea(int32_t inIndex);

DEVICE_FAMILY_DECLARE_BASE(coupling);
DEVICE_FAMILY_DECLARE_INIT(coupling);
DEVICE_FAMILY_DECLARE_LOADS(coupling);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(coupling);
DEVICE_FAMILY_DECLARE_LINK(coupling);
DEVICE_FAMILY_DECLARE_LISTING(coupling);
// The coupling coefficient, kept in the record.
int16_t coupling_GetValue(int32_t inIndex, double *outValue);
int16_t coupling_SetValue(int32_t inIndex, double inValue);

DEVICE_FAMILY_DECLARE_BASE(inductor);
DEVICE_FAMILY_DECLARE_INIT(inductor);
DEVICE_FAMILY_DECLARE_MATCH(inductor);
DEVICE_FAMILY_DECLARE_LOADS(inductor);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(inductor);
DEVICE_FAMILY_DECLARE_LISTING(inductor);
// Inductor i gets the branch unknown N + (V, E and H instances) + 1 + i before its SMLink.
int16_t inductor_LinkAll();
int16_t inductor_GetValue(int32_t inIndex, double *outValue);
int16_t inductor_SetValue(int32_t inIndex, double inValue);

DEVICE_FAMILY_DECLARE_BASE(mos);
DEVICE_FAMILY_DECLARE_INIT(mos);
DEVICE_FAMILY_DECLARE_MATCH(mos);
DEVICE_FAMILY_DECLARE_LOADS(mos);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(mos);
DEVICE_FAMILY_DECLARE_LINK(mos);
// The listing with the region counts before the instances.
int16_t mos_ListOperatingPoints(double *inVt, int16_t inOption);
double mos_GetWidth(int32_t inIndex);
double mos_GetLength(int32_t inIndex);
void mos_SetWidth(int32_t inIndex, double inWidth);
void mos_SetLength(int32_t inIndex, double inLength);
// Extremes over every M instance; 1e99 for the minimums and -1e99 for the maximums without one.
double mos_GetMinWidth();
double mos_GetMaxWidth();
double mos_GetMinLength();
double mos_GetMaxLength();
// Instances per region code (off, sub-threshold, linear, saturated), other codes not counted.
void mos_CountRegions(int32_t *outOff, int32_t *outSub, int32_t *outLin, int32_t *outSat);

DEVICE_FAMILY_DECLARE_BASE(bjt);
DEVICE_FAMILY_DECLARE_INIT(bjt);
DEVICE_FAMILY_DECLARE_MATCH(bjt);
DEVICE_FAMILY_DECLARE_LOADS(bjt);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(bjt);
DEVICE_FAMILY_DECLARE_LINK(bjt);
DEVICE_FAMILY_DECLARE_LISTING(bjt);
double bjt_GetArea(int32_t inIndex);

DEVICE_FAMILY_DECLARE_BASE(resistor);
DEVICE_FAMILY_DECLARE_INIT(resistor);
DEVICE_FAMILY_DECLARE_MATCH(resistor);
DEVICE_FAMILY_DECLARE_LOADS(resistor);
DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(resistor);
DEVICE_FAMILY_DECLARE_LINK(resistor);
DEVICE_FAMILY_DECLARE_LISTING(resistor);
// The resistance from and to the stored conductance; zero stays zero both ways.
int16_t resistor_GetValue(int32_t inIndex, double *outValue);
int16_t resistor_SetValue(int32_t inIndex, double inValue);

DEVICE_FAMILY_DECLARE_BASE(sdevice);
DEVICE_FAMILY_DECLARE_LOADS(sdevice);
// Every S instance gets N + 1, the first voltage-source branch unknown, before its SMLink.
int16_t sdevice_LinkAll();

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
// parts; 0 when the device has no such current. The outputs and the rule checks read every
// device current here. A terminal current flows from its node into the device (a diode's IK is
// its current negated); the fifth node of a MOS transistor takes none.
int16_t device_GetCurrent(const T_DeviceInstance *inInstance, int32_t inCurrentKind,
                          int16_t inComplex, double *outReal, double *outImag);
// Sets every current the plug-ins left in the records to 0: the currents of a state that no
// device has been loaded at yet.
void device_ClearCurrents();
// Internal variables through the instance's model plug-in: the index of a name (-1 when the
// plug-in does not know it) and a value (0.0 without the operation).
int16_t device_GetInternalVariableIndex(const T_DeviceInstance *inInstance, const char *inName);
double device_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inVariable,
                                       int32_t inAnalysis);

// The index stored for a device name in the instance's scope (the plain name without one),
// within whichever family owns it; -1 when absent.
int32_t device_GetIndex(const char *inScope, const char *inName);

// Every terminal of every instance of every family moves to the node index inNumbers gives it
// (ground stays 0); internal nets of series resistors are terminals too.
void device_RenumberNodes(const int32_t *inNumbers);

// All families at once: emptied when the circuit tables are created, freed (C, D, V/E/H,
// I/F/G, J, L, K, M, Q, R, S) when they are freed, and InitInstance at a temperature (I/F/G,
// V/E/H, C, D, J, L, K, M, Q, R).
void device_InitFamilies();
void device_FreeFamilies();
void device_InitAllInstances(double inKelvin);
// Every model and every instance at a new temperature.
void circuit_SetTemperature(double inKelvin);

// Registers the netlist's records of a circuit (maps, set values, macros, device families, the
// HDL side and interface devices) with the circuit's reset.
void netlist_RegisterCircuitTables();
