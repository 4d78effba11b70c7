/* The output a + b * c of three inputs. */
#include "amod.h"

AMOD_ENTRIES("V", 3, 1, 1, 0, 0)

AMOD_COMPUTE {
    xout[0] = xin[0] + xin[1] * xin[2];
    dxoutdxin[0][0] = 1.0;
    dxoutdxin[0][1] = xin[2];
    dxoutdxin[0][2] = xin[1];
}
