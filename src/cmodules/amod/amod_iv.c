/* A current given by a table of six points, linear between them. */
#include "amod.h"

AMOD_ENTRIES("J", 1, 1, 13, 0, 0)

AMOD_COMPUTE {
    double u = xin[0];
    int extend = P[12] != 0.0;
    int i = -1;
    if (u >= P[0] && u < P[10]) {
        for (i = 0; i < 4 && !(u < P[2 * i + 2]); i++) {
        }
    } else if (extend) {
        i = u < P[0] ? 0 : 4;
    }
    if (i < 0) {
        xout[0] = u < P[0] ? P[1] : P[11];
        return;
    }
    double x0 = P[2 * i];
    double y0 = P[2 * i + 1];
    double t = (P[2 * i + 3] - y0) / (P[2 * i + 2] - x0);
    xout[0] = y0 + t * (u - x0);
    dxoutdxin[0][0] = t;
}
