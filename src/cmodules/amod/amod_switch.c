/* A voltage-controlled switch between two terminals: the resistance moves smoothly and
   logarithmically between the off and the on value. */
#include "amod.h"

/* Turns the control voltage xin[0] - xin[1] into a resistance and draws equal and opposite
   currents through the other two terminals. The curve constants in G are set at time 0 or in an OP
   or DC call, and other calls only read them. */
AMOD_ENTRIES("JJ", 4, 2, 4, 4, 0)

AMOD_COMPUTE {
    if (simmode == ANALYSIS_OP || simmode == ANALYSIS_DC || simtime == 0.0) {
        P[0] = fmax(fabs(P[0]), 1e-15);
        P[1] = fmax(fabs(P[1]), 1e-15);
        if (P[2] == P[3])
            P[3] = P[2] + 0.001;
        G[0] = 0.5 * log(P[0] * P[1]);
        G[1] = log(P[0] / P[1]);
        G[2] = (P[2] + P[3]) / 2.0;
        G[3] = P[2] - P[3];
    }
    double v = xin[0] - xin[1];
    double r = 0.0;
    double drdv = 0.0;
    int on = P[2] > P[3] ? v >= P[2] : v <= P[2];
    int off = P[2] > P[3] ? v <= P[3] : v >= P[3];
    if (on) {
        r = P[0];
    } else if (off) {
        r = P[1];
    } else {
        /* At v = P[2], x and the cubic are both 0.5, so r = P[0]; at P[3] both are -0.5, so r =
           P[1]. */
        double x = (v - G[2]) / G[3];
        r = exp(G[0] + G[1] * (1.5 * x - 2.0 * x * x * x));
        drdv = r * G[1] * (1.5 - 6.0 * x * x) / G[3];
    }
    double g = 1.0 / r + 1e-12;
    double dgdv = -drdv / (r * r);
    double w = xin[3] - xin[2];
    xout[0] = g * w;
    xout[1] = -g * w;
    double row[4] = {dgdv * w, -dgdv * w, -g, g};
    for (int k = 0; k < 4; k++) {
        dxoutdxin[0][k] = row[k];
        dxoutdxin[1][k] = -row[k];
    }
}
