/* A clocked comparator: the sign of the input, taken at each rising clock edge. */
#include "amod.h"

AMOD_ENTRIES("V", 2, 1, 1, 1, 0)

AMOD_COMPUTE {
    if (simmode == ANALYSIS_POWERUP || simmode == ANALYSIS_TRAN) {
        if (posedge(inInstance->mInputs[1], 0.0, P[0], simmode, simtime, stepaff, h_current, vt,
                    vtm1, hist, histreq, printtime))
            G[0] = xin[0] > 0.0 ? 1.0 : -1.0;
    } else if (simmode == ANALYSIS_OP || simmode == ANALYSIS_DC || simmode == ANALYSIS_AC) {
        G[0] = 0.0;
    }
    xout[0] = G[0];
}
