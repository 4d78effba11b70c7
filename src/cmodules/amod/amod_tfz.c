/* A discrete transfer function of third order, sampled on both edges of a clock in turn. */
#include "amod.h"

/* Waits for the clock to cross 2.5, rising while B[0] is set and falling while it is clear, then
   computes one output from the present input and the three stored inputs and outputs. */
AMOD_ENTRIES("V", 2, 1, 8, 7, 1)

AMOD_COMPUTE {
    if (simtime == 0.0) {
        xout[0] = 0.0;
        for (int k = 0; k < 6; k++)
            G[k] = 0.0;
        B[0] = 1;
        return;
    }
    int32_t clock = inInstance->mInputs[1];
    short sample = B[0] ? posedge(clock, 2.5, 0.0, simmode, simtime, stepaff, h_current, vt, vtm1,
                                  hist, histreq, printtime)
                        : negedge(clock, 2.5, 0.0, simmode, simtime, stepaff, h_current, vt, vtm1,
                                  hist, histreq, printtime);
    if (sample) {
        B[0] = !B[0];
        double y = (P[0] * xin[0] + P[1] * G[0] + P[2] * G[1] + P[3] * G[2] - P[5] * G[3] -
                    P[6] * G[4] - P[7] * G[5]) /
                   P[4];
        /* Shifts oldest first, since each value must be copied before it is overwritten. */
        G[2] = G[1];
        G[1] = G[0];
        G[0] = xin[0];
        G[5] = G[4];
        G[4] = G[3];
        G[3] = y;
        G[6] = y;
    }
    xout[0] = G[6];
}
