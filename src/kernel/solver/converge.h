// The factorization front end, convergence tests of the Newton loops, the agreement of two
// iterates, and the check that no quantity tolerance is too small for the pivot floor. The tests
// read the right-hand side as loaded at the iterate (the residuals) and mark every unknown that has
// not converged in the flag buffer.
//
// Their results differ in sense: the operating-point test returns 1 when the iterate has NOT
// converged, the transient test 1 when it has.
#pragma once

#include <cstdint>

// Factors the matrix, ordering it afresh with inReorder: 1 when factored; 0 with the reason in
// the buffer (left untouched without inReorder, the caller then orders and asks again) and the
// unknown at fault in outUnknown when one is known (-1 otherwise).
int16_t solver_FactorMatrix(int16_t inReorder, const double *inRhs, const double *inImagRhs,
                            int32_t *outUnknown, char *outMessage, int32_t inSize);

// The absolute accuracies (the DEFAULT_VOLTAGE and DEFAULT_CURRENT tolerances) and the
// transient relative accuracy.
double solver_VoltageAccuracy();
double solver_CurrentAccuracy();

// 1 when every AMS equation residual is within its tolerance; 0, once, after a device or unit
// asked for a smaller step.
int16_t solver_CheckQuantityConvergence(const double *inResidual, uint8_t *ioFlags);
int16_t solver_CheckConvergenceOp(uint8_t *ioFlags, int32_t *outWorst, double *outResidual);
int16_t solver_CheckConvergence(uint8_t *ioFlags, int32_t *ioWorst, double *outResidual);
// 1 when the vectors agree within the transient accuracies.
int16_t solver_IteratesAgree(const double *inA, const double *inB);
// 1 when every quantity tolerance is large enough, 0 after listing those that are not.
int16_t solver_CheckTolerances();
