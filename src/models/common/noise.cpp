/*
 * Reads the solved node arrays and the kernel's noise settings for device noise calculations,
 * keeping no state of its own.
 */
#include "models/common/noise.h"

#include "korva/analyses.h"
#include "korva/devices.h"

// Real and imaginary differences are squared separately: differences of 3 and 4 give 25, with no
// root taken.
double noise_Transfer(const TRANS_PARAM_BIM *inBim, int32_t inNodeA, int32_t inNodeB) {
    double real = inBim->ires[inNodeA] - inBim->ires[inNodeB];
    double imaginary = inBim->jires[inNodeA] - inBim->jires[inNodeB];
    return real * real + imaginary * imaginary;
}

double noise_InputReferred(double inOutputNoise) {
    double gain = KORVA_NoiseGetInOutGain();
    return gain != 0.0 ? inOutputNoise / gain : 0.0;
}

bool noise_TransientRequested() {
    int16_t requested = 0;
    // The flag counts only when the call itself returns 0.
    return KORVA_GetTransientNoiseSpecified(&requested) == 0 && requested != 0;
}
