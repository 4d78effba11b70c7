/* A piecewise-linear random source: a new value every interval around the mean, drawn from
   the kernel's generator. */
#include "korva/random.h"

#include "amod.h"

AMOD_ENTRIES("V", 1, 1, 3, 4, 0)

AMOD_COMPUTE {
    if (simtime == 0.0) {
        G[2] = G[3] = P[0];
        G[0] = 0.0;
        G[1] = P[2];
        xout[0] = P[0];
        return;
    }
    if (simtime > G[1]) {
        G[2] = G[3];
        G[0] = G[1];
        G[3] = (2.0 * KORVA_Random() / 32767.0 - 1.0) * P[1] + P[0];
        G[1] = fmax(G[1] + P[2], simtime);
    }
    xout[0] = G[2] + (G[3] - G[2]) * (simtime - G[0]) / (G[1] - G[0]);
}
