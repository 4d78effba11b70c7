// STANDIN: the solver's vectors and matrix, its factorization front end, its tolerance check,
// the load toggle and the loads of the HDL units come with matrix linking and the operating
// point; declared here under their names, with only the fields the small-signal analyses use.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

struct T_SparseMatrix;

struct T_Solver {
    int32_t mUnknownCount; // n, ground included; 0 before the vectors exist
    T_SparseMatrix *mMatrix;
    double *ires;
    double *jires;
    double *vt;
    double *vt_react;
    double *vtdc;
};

extern T_Solver gSolver;

// Orders (with the re-order flag) and factors the matrix; 0 with the reason in the buffer.
int16_t solver_FactorMatrix(int16_t inReorder, double *inRhs, double *inImagRhs,
                            int32_t *outUnknown, char *outMessage, int32_t inMessageSize);
// 1 when every quantity tolerance is large enough for the pivot floor.
int16_t solver_CheckTolerances();
// Inverts the kernel's load toggle and gives its new value.
int16_t solver_InvertToggle();
// Raises the load stamp and runs the analog loads of the HDL units and the VHDL generator.
void solver_LoadHdlUnits(TRANS_PARAM_BIM *ioBim);
