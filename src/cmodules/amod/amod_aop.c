/* An operational amplifier with slew limiting through its output's series RC, and an output
   that leaves the rails open. */
#include "amod.h"

AMOD_ENTRIES("V", 7, 1, 2, 4, 0)

AMOD_COMPUTE {
    if (inInstance->firstcall) {
        G[0] = inInstance->zs_r[0];
        G[1] = inInstance->zs_c[0];
        G[2] = G[0] * G[1] * P[1];
        G[3] = G[2] / P[0];
    }
    if (simmode == ANALYSIS_AC) {
        dxoutdxin[0][0] = P[0];
        dxoutdxin[0][1] = -P[0];
        return;
    }
    inInstance->zs_r[0] = G[0];
    double span = xin[5] - xin[6];
    double drive = xin[2] - xin[3];
    if ((xin[4] >= xin[6] + 0.95 * span && drive >= 0.0) ||
        (xin[4] <= xin[6] + 0.05 * span && drive <= 0.0)) {
        inInstance->zs_r[0] = 1e9;
        return;
    }
    double d = xin[0] - xin[1];
    if (d <= -G[3]) {
        xout[0] = -G[2];
    } else if (d > G[3]) {
        xout[0] = G[2];
    } else {
        xout[0] = P[0] * d;
        dxoutdxin[0][0] = P[0];
        dxoutdxin[0][1] = -P[0];
    }
}
