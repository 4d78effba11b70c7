/* A differentiator: an offset plus the gain times the input's time derivative. */
#include "amod.h"

AMOD_ENTRIES("V", 1, 1, 2, 0, 0)

AMOD_COMPUTE {
    if (simmode == ANALYSIS_POWERUP || simmode == ANALYSIS_TRAN) {
        xout[0] =
            P[0] + P[1] * gettimederivative(inInstance->mInputs[0], vt, vt_react, h_prime, simmode);
        dxoutdxin[0][0] = P[1] / h_prime;
    } else if (simmode == ANALYSIS_OP || simmode == ANALYSIS_DC || simmode == ANALYSIS_AC ||
               simmode == ANALYSIS_NOISE) {
        xout[0] = P[0];
    }
}
