/* An 8-bit digital-to-analog converter: the inputs read as a two's complement word. */
#include "amod.h"

AMOD_ENTRIES("V", 8, 1, 1, 0, 0)

AMOD_COMPUTE {
    xout[0] = readbusin(1, 7, 0, xin, 2.5) * P[0] / 128.0;
}
