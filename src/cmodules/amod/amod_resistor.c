/* A resistor between two terminals, as a pair of current outputs. */
#include "amod.h"

AMOD_ENTRIES("JJ", 2, 2, 1, 0, 0)

AMOD_COMPUTE {
    double g = 1.0 / P[0];
    xout[0] = g * (xin[1] - xin[0]);
    xout[1] = -xout[0];
    dxoutdxin[0][0] = -g;
    dxoutdxin[0][1] = g;
    dxoutdxin[1][0] = g;
    dxoutdxin[1][1] = -g;
}
