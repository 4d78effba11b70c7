// STANDIN: the resistor family and its default model are not built yet, so no internal
// resistor can be created.
#include "korva/devices.h"

// STANDIN: creates nothing; the caller fails the device it was creating.
T_DeviceInstance *KORVA_CreateResistor(const char *, const char *, int32_t, int32_t, double) {
    return nullptr;
}
