/* A comparator: the amplified difference of two inputs, held between two limit inputs. */
#include "amod.h"

AMOD_ENTRIES("V", 4, 1, 1, 0, 0)

AMOD_COMPUTE {
    xout[0] = P[0] * (xin[0] - xin[1]);
    dxoutdxin[0][0] = P[0];
    dxoutdxin[0][1] = -P[0];
    int limited = 0;
    if (xin[3] > xout[0]) {
        xout[0] = xin[3];
        limited = 1;
    }
    if (xout[0] > xin[2]) {
        xout[0] = xin[2];
        limited = 1;
    }
    if (limited) {
        dxoutdxin[0][0] = 1e-12;
        dxoutdxin[0][1] = -1e-12;
    }
}
