// Truncation-error control: after the Newton step solved a point, the test of the integration
// method accepts or rejects it and proposes the next step. TRAP and BACKWARD EULER share a
// third-divided-difference test, GEAR compares predictor and corrector, BDF also chooses its
// order among 1 to 5. This also keeps the BDF history the BDF predictor and coefficients read.
#pragma once

#include <cstdint>

#include "kernel/solver/newton.h"

struct T_TransientSettings;

// The BDF history, one double per unknown in each vector.
struct T_BdfHistory {
    double *vt_diffs[kBdfMaxOrder]; // V_j = x(t(n+1-j)) - x(t(n-j)), newest first
    double *vt_pred_corr;           // P: prediction minus vtm1 for the point being solved
    double *vt_corr_err;            // E: the Newton corrections applied since the prediction
    double *vt_trial_corr;          // Q: prediction minus vtm1 of a trial order
    int32_t mSize;
};

extern T_BdfHistory gBdfHistory;

// At the start of a run: every vector sized to the unknowns and zeroed. 0 when memory ran out.
int16_t bdf_ResetHistory(int32_t inUnknownCount);
// At an accepted BDF point: the oldest difference buffer becomes V1 = E + P.
void bdf_RotateHistory();
void bdf_FreeHistory();

// 1 accepts the point, 0 rejects it; the proposal is the next step, or after a rejection the
// step with which the point is solved again.
int16_t lte_Trapezoidal(T_TransientSettings *ioSettings, double *ioProposal);
int16_t lte_Gear(T_TransientSettings *ioSettings, double *ioProposal);
int16_t lte_Bdf(T_TransientSettings *ioSettings, double *ioProposal);

// The tolerance of an unknown at its value.
double lte_Tolerance(double inValue, int32_t inUnknown);
// The next step for the largest error ratio.
double lte_StepFromRatio(double inRatio);
double lte_BdfOrderError(int32_t inOrder);
void bdf_TrialPredictor(int32_t inOrder);
