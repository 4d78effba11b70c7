/* A voltage-controlled sine oscillator whose phase term keeps the sine continuous when the
   frequency changes. */
#include "amod.h"

AMOD_ENTRIES("V", 1, 1, 6, 0, 0)

AMOD_COMPUTE {
    double f = P[0] + P[1] * (xin[0] - 2.5);
    P[5] = P[5] + 6.28318 * (P[4] - f) * simtime;
    P[4] = f;
    xout[0] = P[2] + P[3] * sin(6.28318 * f * simtime + P[5]);
}
