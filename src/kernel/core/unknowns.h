// The solver's vectors, its load record and the small-signal frequency, as the compiled units' run
// time and the result writers read them; the solver (kernel/solver) allocates, fills and numbers
// them.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

struct T_SparseMatrix;

struct T_Solver {
    int32_t mUnknownCount; // n, ground included; 0 before the vectors exist
    T_SparseMatrix *mMatrix;
    double *ires;  // right-hand side; a solve overwrites it with the Newton correction
    double *jires; // imaginary right-hand side
    double *vt;    // the solution being computed
    double *vtm1;  // the previous accepted solutions, newest first
    double *vtm2;
    double *vtm3;
    double *vt_react;       // history term of the integration method
    double *vt_base;        // the iterate the devices were last loaded at
    double *vtdc;           // the stored operating point
    double *mLastUpdate;    // the last Newton correction, for the convergence dump
    double *mRowSize;       // per unknown, the size of the terms its residual sums
    uint8_t *mNotConverged; // per unknown, set by the convergence tests
    int32_t mWorstUnknown;  // of the last convergence test
};

extern T_Solver gSolver;

// The load record of the last load; the AC and noise loads fill it in their own forms.
extern TRANS_PARAM_BIM gLoadRecord;
// The angular frequency 2 pi f of the present AC or noise point.
extern double gSmallSignalOmega;
