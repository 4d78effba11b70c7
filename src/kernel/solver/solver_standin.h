// STANDIN: the solver's vectors, device loading, factorization front end and convergence tests
// are not on this branch yet; these are their names as the time step calls them.
#pragma once

#include <cstdint>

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
    uint8_t *mNotConverged; // per unknown, set by the convergence tests
    int32_t mWorstUnknown;  // of the last convergence test
};

extern T_Solver gSolver;

const char *solver_GetUnknownName(int32_t inUnknown);
// The first branch unknown of the inductors, N + V + 1.
int32_t solver_FirstInductorBranch();
void solver_LoadDevices(int16_t inMethod, int16_t inTimeDomain, int16_t inLoadMatrix,
                        int16_t inModules, int16_t inColdStart, int16_t inStrip);
int16_t solver_FactorMatrix(int16_t inReorder, double *ioRhs, double *ioImagRhs,
                            int32_t *outUnknown, char *outMessage, int32_t inSize);
int16_t solver_CheckConvergence(uint8_t *ioFlags, int32_t *ioWorst, double *outResidual);
int16_t solver_IteratesAgree(const double *inA, const double *inB);
int16_t solver_CheckTolerances();
