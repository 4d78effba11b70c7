// The Newton step of one transient time point: prediction, integration coefficients, device
// loads, factorization every LUFREQ iterations, limited updates and convergence tests, with
// step reduction and jump-over when a point does not converge.
//
// Steps: h = mTransient.mHstart, h1 and h2 the last two accepted steps, S_j = t(n) - t(n-j)
// the last j accepted steps summed (S_0 = 0). A derivative is (x - vt_react) / h_prime.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

constexpr int32_t kBdfMaxOrder = 5;

// The next factorization orders the matrix afresh.
extern int16_t gReorderPending;

// 0: solved with the step given (also after a jump-over, a user stop, or without analog
// nodes); 1: solved after the step was reduced here (h and the analog time changed); 2: the
// run must end.
int16_t transient_NewtonStep(ViewerWindowContext *inContext);
// The first guess of the point into vt.
void transient_PredictSolution(double inH2, double inH1, double inH);
// h_prime and vt_react of the method.
void transient_SetIntegrationCoefficients();
void transient_RequestReorder();

// The coefficients c0..c(m-1) of the BDF predictor of order m on the differences V1..Vm: the
// extrapolated point is vtm1 + sum c(j-1) Vj.
void bdf_PredictorCoefficients(int32_t inOrder, double inStep, const double *inStepSums,
                               double *outCoefficients);
