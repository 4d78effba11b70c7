// STANDIN: no bipolar, MOS, diode or JFET plug-in exists yet: every value is 0.
#include "kernel/solver/noisefields_standin.h"

#include <algorithm>

void noise_ReadBipolar(const T_DeviceInstance *, double outValues[6]) {
    std::fill_n(outValues, 6, 0.0);
}
void noise_ReadMos(const T_DeviceInstance *, double outValues[2]) {
    std::fill_n(outValues, 2, 0.0);
}
void noise_ReadDiode(const T_DeviceInstance *, double outValues[3]) {
    std::fill_n(outValues, 3, 0.0);
}
void noise_ReadJfet(const T_DeviceInstance *, double outValues[4]) {
    std::fill_n(outValues, 4, 0.0);
}
