/* An integrator: the input times the gain, summed over the time since the last accepted
   point. */
#include "amod.h"

AMOD_ENTRIES("V", 1, 1, 2, 4, 0)

AMOD_COMPUTE {
    int transient = simmode == ANALYSIS_POWERUP || simmode == ANALYSIS_TRAN;
    if ((transient && simtime == 0.0) || simmode == ANALYSIS_OP || simmode == ANALYSIS_DC ||
        simmode == ANALYSIS_AC || simmode == ANALYSIS_NOISE) {
        xout[0] = G[0] = G[2] = P[0];
        G[1] = G[3] = 0.0;
        return;
    }
    if (!transient)
        return;
    if (simtime > stepaff + G[1]) {
        G[1] = G[3];
        G[0] = G[2];
    }
    double e = (simtime - G[1]) * P[1];
    xout[0] = G[2] = e * xin[0] + G[0];
    G[3] = simtime;
    dxoutdxin[0][0] = e;
}
