/* An 8-bit analog-to-digital converter: a 1 bit drives its output to 0 V, a 0 bit to 5 V. */
#include "amod.h"

AMOD_ENTRIES("VVVVVVVV", 1, 8, 1, 0, 0)

AMOD_COMPUTE {
    int32_t code = (int32_t)lround(xin[0] / (P[0] / 128.0));
    setbus(1, 7, 0, code, xout, 0.0, 5.0);
}
