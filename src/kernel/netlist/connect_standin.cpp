// STANDIN: the source families are not built yet, so a device to be shorted gets no
// connection source.
#include "korva/devices.h"

// STANDIN: creates nothing.
int16_t KORVA_CreateConnect(const char *, int32_t, int32_t) {
    return 1;
}
