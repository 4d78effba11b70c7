// STANDIN: the device families (their instance tables, the instance records of each family
// and the plug-in operations bound to their models) are not built yet: every family is empty.
#include "kernel/netlist/families.h"

int32_t capacitor_GetCount() {
    return 0;
}
T_DeviceInstance *capacitor_GetInstance(int32_t) {
    return nullptr;
}
int32_t diode_GetCount() {
    return 0;
}
T_DeviceInstance *diode_GetInstance(int32_t) {
    return nullptr;
}
int32_t isource_GetCount() {
    return 0;
}
T_DeviceInstance *isource_GetInstance(int32_t) {
    return nullptr;
}
int32_t jfet_GetCount() {
    return 0;
}
T_DeviceInstance *jfet_GetInstance(int32_t) {
    return nullptr;
}
int32_t inductor_GetCount() {
    return 0;
}
T_DeviceInstance *inductor_GetInstance(int32_t) {
    return nullptr;
}
const char *inductor_GetName(int32_t) {
    return nullptr;
}
int32_t mos_GetCount() {
    return 0;
}
T_DeviceInstance *mos_GetInstance(int32_t) {
    return nullptr;
}
int32_t bjt_GetCount() {
    return 0;
}
T_DeviceInstance *bjt_GetInstance(int32_t) {
    return nullptr;
}
int32_t resistor_GetCount() {
    return 0;
}
T_DeviceInstance *resistor_GetInstance(int32_t) {
    return nullptr;
}

// The node fields of a MOS instance record come with the MOS family.
int16_t mos_HasFifthNode(const T_DeviceInstance *) {
    return 0;
}

// The current fields of each family's instance record come with the families.
int16_t device_GetCurrent(const T_DeviceInstance *, int32_t, int16_t, double *outReal,
                          double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    return 0;
}

// The model store's table of plug-in operations comes with the model binding.
int16_t device_GetInternalVariableIndex(const T_DeviceInstance *, const char *) {
    return -1;
}
double device_GetInternalVariableValue(T_DeviceInstance *, int16_t, int32_t) {
    return 0.0;
}

// Without instances there is no value to read or set.
int16_t capacitor_GetValue(int32_t, double *) {
    return 0;
}
int16_t capacitor_SetValue(int32_t, double) {
    return 0;
}
int16_t coupling_GetValue(int32_t, double *) {
    return 0;
}
int16_t coupling_SetValue(int32_t, double) {
    return 0;
}
int16_t inductor_GetValue(int32_t, double *) {
    return 0;
}
int16_t inductor_SetValue(int32_t, double) {
    return 0;
}
int16_t resistor_GetValue(int32_t, double *) {
    return 0;
}
int16_t resistor_SetValue(int32_t, double) {
    return 0;
}
int16_t isource_GetValue(int32_t, double *) {
    return 0;
}
int16_t isource_SetValue(int32_t, double) {
    return 0;
}
double mos_GetWidth(int32_t) {
    return 0.0;
}
double mos_GetLength(int32_t) {
    return 0.0;
}
void mos_SetWidth(int32_t, double) {}
void mos_SetLength(int32_t, double) {}

// Without instances there is nothing to initialise, shift or ask for a break.
void capacitor_InitInstances(double) {}
void coupling_InitInstances(double) {}
void inductor_InitInstances(double) {}
void mos_InitInstances(double) {}
void resistor_InitInstances(double) {}
void isource_ShiftTemporalAll() {}
void capacitor_ShiftTemporalAll() {}
void diode_ShiftTemporalAll() {}
void jfet_ShiftTemporalAll() {}
void inductor_ShiftTemporalAll() {}
void coupling_ShiftTemporalAll() {}
void mos_ShiftTemporalAll() {}
void bjt_ShiftTemporalAll() {}
void resistor_ShiftTemporalAll() {}
void sdevice_ShiftTemporalAll() {}
void isource_GetNextBreakTime(double, double *, int16_t *) {}
