// STANDIN: the bipolar and JFET plug-ins, and the instance heads through which they share their
// noise generators with the kernel, are not built yet: every value is 0.
#include "kernel/solver/noisefields.h"

#include <algorithm>

void noise_ReadBipolar(const T_DeviceInstance *, double outValues[6]) {
    std::fill_n(outValues, 6, 0.0);
}
void noise_ReadJfet(const T_DeviceInstance *, double outValues[4]) {
    std::fill_n(outValues, 4, 0.0);
}
