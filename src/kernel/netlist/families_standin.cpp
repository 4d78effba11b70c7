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
