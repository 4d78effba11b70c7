// STANDIN: the noise analysis is not built yet, so no noise frequency is ever running.
#include "korva/devices.h"

// STANDIN: outside a noise analysis the gain is 0.
double KORVA_NoiseGetInOutGain() {
    return 0.0;
}
