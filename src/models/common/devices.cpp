/*
 * Holds the stateless helpers for registering matrix cells and adding into them. A link function
 * runs first and fills four cell pointers; the matching stamp function then adds through the same
 * array on later passes. The two agree only by position in that array, so a change of order in one
 * must be made in the other.
 */
#include "models/common/devices.h"

#include <strings.h>

#include "korva/devices.h"

int16_t device_FindVariable(const char *const inNames[], int16_t inCount, const char *inName) {
    for (int16_t i = 0; i < inCount; i++)
        if (inNames[i] != nullptr && strcasecmp(inName, inNames[i]) == 0)
            return i;
    return -1;
}

double device_ChargeStep(const TRANS_PARAM_BIM *inBim) {
    return inBim->method == METHOD_TRAP || inBim->method == METHOD_BACKWARD_EULER
               ? inBim->h_prime
               : inBim->h_current;
}

// The && chain stops at the first refusal and leaves the later pointers unset, so the cells may be
// stamped only after a nonzero result.
int16_t device_LinkTwoNodes(const T_TwoNodeInstance *inNodes, double *outCells[4]) {
    int32_t a = inNodes->mNode1;
    int32_t b = inNodes->mNode2;
    return KORVA_MakeLinkEntry(&outCells[0], a, a) && KORVA_MakeLinkEntry(&outCells[1], a, b) &&
           KORVA_MakeLinkEntry(&outCells[2], b, a) && KORVA_MakeLinkEntry(&outCells[3], b, b);
}

// A conductance of 2 adds +2, -2, -2, +2, so each row and each column of the stamp sums to zero.
// inPart indexes the pair directly and must be 0 or 1.
void device_StampTwoNodes(double *const inCells[4], double inConductance, int inPart) {
    inCells[0][inPart] += inConductance;
    inCells[1][inPart] -= inConductance;
    inCells[2][inPart] -= inConductance;
    inCells[3][inPart] += inConductance;
}

int16_t device_LinkBranch(const T_VoltageSourceHead *inSource, double *outCells[4]) {
    return KORVA_MakeLinkEntry(&outCells[0], inSource->mNodePlus, inSource->mBranch) &&
           KORVA_MakeLinkEntry(&outCells[1], inSource->mNodeMinus, inSource->mBranch) &&
           KORVA_MakeLinkEntry(&outCells[2], inSource->mBranch, inSource->mNodePlus) &&
           KORVA_MakeLinkEntry(&outCells[3], inSource->mBranch, inSource->mNodeMinus);
}

void device_StampBranch(double *const inCells[4]) {
    *inCells[0] += 1.0;
    *inCells[1] -= 1.0;
    *inCells[2] += 1.0;
    *inCells[3] -= 1.0;
}
