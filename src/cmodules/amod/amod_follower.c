/* A voltage follower. */
#include "amod.h"

AMOD_ENTRIES("V", 1, 1, 1, 0, 0)

AMOD_COMPUTE {
    xout[0] = xin[0];
    dxoutdxin[0][0] = 1.0;
}
