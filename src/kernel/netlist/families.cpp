#include "kernel/netlist/families.h"

#include "kernel/netlist/sources.h"

T_DeviceInstance *device_GetInstance(int16_t inDeviceKind, int32_t inIndex) {
    switch (inDeviceKind) {
    case DEVICE_C:
        return capacitor_GetInstance(inIndex);
    case DEVICE_D:
        return diode_GetInstance(inIndex);
    case DEVICE_E:
    case DEVICE_H:
    case DEVICE_V:
        return vsource_GetInstance(inIndex);
    case DEVICE_F:
    case DEVICE_G:
    case DEVICE_I:
        return isource_GetInstance(inIndex);
    case DEVICE_J:
        return jfet_GetInstance(inIndex);
    case DEVICE_L:
        return inductor_GetInstance(inIndex);
    case DEVICE_M:
        return mos_GetInstance(inIndex);
    case DEVICE_Q:
        return bjt_GetInstance(inIndex);
    case DEVICE_R:
        return resistor_GetInstance(inIndex);
    default:
        return nullptr;
    }
}
