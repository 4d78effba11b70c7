/*
 * Decides whether a computed transient point is accurate enough and proposes a time step. The TRAP
 * and GEAR tests supply an error estimate per unknown to a shared ratio test, while the BDF test
 * works from gBdfHistory and also chooses the order. Errors are divided by lte_Tolerance, so a
 * ratio of 1 means exactly at tolerance. Each test returns 1 to accept or 0 to reject and leaves
 * its step in the proposal. The BDF history must be sized by bdf_ResetHistory before use, and
 * lte_BdfOrderError reads what bdf_TrialPredictor left there.
 */
#include "kernel/solver/lte.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/compiled/ams.h"
#include "kernel/core/circuit.h"
#include "kernel/solver/converge.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/solver.h"
#include "korva/messages.h"

T_BdfHistory gBdfHistory;

namespace {

// Ratios above 1 already shrink the step, but a TRAP or GEAR point is rejected only above this
// limit.
constexpr double kRejectRatio = 10.0;
constexpr int32_t kQuietAfter = 10;

double accuracy(const double *inTolerance) {
    // A tolerance that has not been set counts as 0, which leaves only the relative part.
    return inTolerance != nullptr ? *inTolerance : 0.0;
}

// Calls inVisit(u) for every examined unknown, group by group (nodes, voltage-type source
// branches, inductor branches); a visit that returns false ends its group.
template <typename Visit> void forExaminedUnknowns(Visit inVisit) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    int32_t nodes = gCircuit.mNodeCount;
    if (transient.mMethodVoltages) {
        for (int32_t u = 1; u <= nodes; u++) {
            const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, u);
            if (node != nullptr && (node->mNameFlags & NODE_TIED_TO_GROUND) != 0)
                continue;
            if (!inVisit(u))
                break;
        }
    }
    if (transient.mMethodCurrents) {
        // Branches below this index belong to sources, those from it on to inductors. With 4
        // nodes, first inductor branch 7 and 9 unknowns, the groups are 5 to 6 and 7 to 8. Ending
        // one group does not skip the next.
        int32_t inductors = solver_FirstInductorBranch();
        for (int32_t u = nodes + 1; u < inductors; u++)
            if (!inVisit(u))
                break;
        for (int32_t u = inductors; u < gSolver.mUnknownCount; u++)
            if (!inVisit(u))
                break;
    }
}

// A proposal below the minimum step: the point is accepted at Hmin with a message, until more
// than ten such events in a row make the handling quiet, which rejects them from then on.
int16_t acceptAtMinimumStep(T_TransientSettings *ioSettings, double *ioProposal) {
    // Counts events in a row, since a passing test clears it. The 11th is still accepted but sets
    // the quiet flag, so the 12th is rejected without a message and with its proposal unchanged.
    // Clearing the count does not clear the flag.
    ioSettings->mLteMinCount++;
    if (ioSettings->mLteMinQuiet)
        return 0;
    KORVA_Message("Local truncation error minimum timestep (LTE not verified at time %e s)\n",
                  ioSettings->mTime);
    ioSettings->mBdfOrder = 1;
    if (ioSettings->mLteMinCount > kQuietAfter)
        ioSettings->mLteMinQuiet = 1;
    *ioProposal = ioSettings->mHmin;
    return 1;
}

// The end of the TRAP and GEAR tests: the proposal from the largest ratio.
int16_t finishTest(T_TransientSettings *ioSettings, double inLargest, bool inRejected,
                   double *ioProposal) {
    *ioProposal = lte_StepFromRatio(inLargest);
    // This comes before the rejection: a point above the reject limit is still accepted when its
    // reduced step would fall below Hmin.
    if (*ioProposal < ioSettings->mHmin)
        return acceptAtMinimumStep(ioSettings, ioProposal);
    ioSettings->mLteMinCount = 0;
    return inRejected ? 0 : 1;
}

// The ratios of a TRAP or GEAR test: the largest, and whether one was above the limit.
template <typename Error>
int16_t ratioTest(T_TransientSettings *ioSettings, double *ioProposal, Error inError) {
    // During the Euler steps after a start or a break the point is accepted untested and the step
    // kept, as the older points would reach back across the break.
    if (ioSettings->mEulerSteps >= 1) {
        *ioProposal = ioSettings->mHstart;
        return 1;
    }
    double largest = 0.0;
    bool rejected = false;
    forExaminedUnknowns([&](int32_t u) {
        double value = 0.0;
        double error = 0.0;
        if (!inError(u, &value, &error))
            return true;
        double ratio = error / lte_Tolerance(value, u);
        largest = std::max(largest, ratio);
        // One bad unknown settles the rejection, so its group ends here; the other groups still
        // run and can raise the largest ratio, which sets the step.
        if (ratio > kRejectRatio) {
            rejected = true;
            return false;
        }
        return true;
    });
    return finishTest(ioSettings, largest, rejected, ioProposal);
}

// The largest |E[u] + inShift[u]| / tol(vtm1[u]) over the examined unknowns.
double largestBdfRatio(const double *inShift) {
    const T_BdfHistory &bdf = gBdfHistory;
    double largest = 0.0;
    forExaminedUnknowns([&](int32_t u) {
        double error = bdf.vt_corr_err[u] + (inShift != nullptr ? inShift[u] : 0.0);
        largest = std::max(largest, fabs(error) / lte_Tolerance(gSolver.vtm1[u], u));
        return true;
    });
    return largest;
}

} // namespace

// Reallocates only when the size changes, but zeroes the vectors in either case. On failure
// everything is released and the size stays 0.
int16_t bdf_ResetHistory(int32_t inUnknownCount) {
    T_BdfHistory &bdf = gBdfHistory;
    if (bdf.mSize != inUnknownCount) {
        bdf_FreeHistory();
        size_t count = static_cast<size_t>(inUnknownCount);
        bool done = true;
        // After a first failure no more allocations are tried. The remaining pointers are still
        // null from bdf_FreeHistory, so the cleanup can free them all.
        for (double *&vector : bdf.vt_diffs)
            done = done && (vector = static_cast<double *>(calloc(count, sizeof(double))));
        for (double **vector : {&bdf.vt_pred_corr, &bdf.vt_corr_err, &bdf.vt_trial_corr})
            done = done && (*vector = static_cast<double *>(calloc(count, sizeof(double))));
        if (!done) {
            bdf_FreeHistory();
            return 0;
        }
        bdf.mSize = inUnknownCount;
    }
    for (double *vector : bdf.vt_diffs)
        std::fill(vector, vector + bdf.mSize, 0.0);
    for (double *vector : {bdf.vt_pred_corr, bdf.vt_corr_err, bdf.vt_trial_corr})
        std::fill(vector, vector + bdf.mSize, 0.0);
    return 1;
}

void bdf_FreeHistory() {
    T_BdfHistory &bdf = gBdfHistory;
    for (double *&vector : bdf.vt_diffs) {
        free(vector);
        vector = nullptr;
    }
    for (double **vector : {&bdf.vt_pred_corr, &bdf.vt_corr_err, &bdf.vt_trial_corr}) {
        free(*vector);
        *vector = nullptr;
    }
    bdf.mSize = 0;
}

void bdf_RotateHistory() {
    T_BdfHistory &bdf = gBdfHistory;
    // Only pointers move: the buffer of the oldest difference is reused for the newest, so rows a,
    // b, c become c, a, b. The new row is the predicted change plus the correction, with ground
    // kept at 0.
    double *newest = bdf.vt_diffs[kBdfMaxOrder - 1];
    std::move_backward(bdf.vt_diffs, bdf.vt_diffs + kBdfMaxOrder - 1, bdf.vt_diffs + kBdfMaxOrder);
    bdf.vt_diffs[0] = newest;
    newest[0] = 0.0;
    for (int32_t u = 1; u < bdf.mSize; u++)
        newest[u] = bdf.vt_corr_err[u] + bdf.vt_pred_corr[u];
}

// Absolute part plus relative part: a value of 5 with accuracies 1e-6 and 1e-3 gives 5.001e-3.
// With the global method and a range of 3 seen so far, it becomes 8.001e-3.
double lte_Tolerance(double inValue, int32_t inUnknown) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    int32_t nodes = gCircuit.mNodeCount;
    double absolute = fabs(inValue);
    if (inUnknown > nodes) {
        absolute = accuracy(transient.mCurrentAccuracy);
    } else {
        const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inUnknown);
        if (node != nullptr && (node->mConnection & NODE_SPICE) != 0) {
            absolute = accuracy(transient.mVoltageAccuracy);
        } else {
            // A quantity has the tolerance of its entry; any other node keeps the value itself.
            for (int32_t i = 0; i < ams_GetQuantityCount(); i++) {
                T_AmsEntry quantity = ams_GetQuantity(i);
                if (quantity.mUnknown == inUnknown) {
                    absolute = quantity.mTolerance;
                    break;
                }
            }
        }
    }
    double range = 0.0;
    // Counted only when the maximum is not below the minimum, so a pair that holds no range yet
    // adds nothing.
    if (transient.mMethodGlobal && transient.mMaxValues != nullptr &&
        transient.mMaxValues[inUnknown] >= transient.mMinValues[inUnknown])
        range = transient.mMaxValues[inUnknown] - transient.mMinValues[inUnknown];
    double scale = 0.0;
    if (transient.mMethodScale)
        scale = fabs(inUnknown <= nodes ? transient.mVoltageScale : transient.mCurrentScale);
    return absolute + transient.mRelativeAccuracy * (fabs(inValue) + range + scale);
}

// The TRAP error grows with the cube of the step, so growth leaves a margin: doubling at a ratio
// of 0.037 leads to about 0.3, and 1.5 times at 0.125 to about 0.42. A ratio of exactly 10 is
// accepted by the test but still gets the quarter step.
double lte_StepFromRatio(double inRatio) {
    double h = gCircuit.mTransient.mHstart;
    if (inRatio < 0.037)
        return 2.0 * h;
    if (inRatio < 0.125)
        return 1.5 * h;
    if (inRatio < 1.0)
        return h;
    if (inRatio < kRejectRatio)
        return 0.75 * h;
    return 0.25 * h;
}

int16_t lte_Trapezoidal(T_TransientSettings *ioSettings, double *ioProposal) {
    const T_Solver &s = gSolver;
    double h = ioSettings->mHstart;
    double h1 = ioSettings->mPreviousSteps[0];
    double h2 = ioSettings->mPreviousSteps[1];
    return ratioTest(ioSettings, ioProposal, [&](int32_t u, double *outValue, double *outError) {
        // The slopes over the last three steps, newest first. Slopes of 1, 1, -1 from oldest to
        // newest leave the unknown out; 1, -1, 1 keeps it in.
        double f = (s.vt[u] - s.vtm1[u]) / h;
        double e = (s.vtm1[u] - s.vtm2[u]) / h1;
        double d = (s.vtm2[u] - s.vtm3[u]) / h2;
        // An unknown whose slope turned once is skipped; steady or alternating ones count.
        if ((e * f > 0.0) != (d * e > 0.0))
            return false;
        // Third divided difference, a sixth of the third derivative, so half of it times h cubed
        // is the trapezoidal error h^3 v'''/12. Values 0, 1, 8, 27 at unit steps have slopes 1, 7,
        // 19 and second differences 3 and 6, which give 1 and an error of 0.5 before the method
        // factor.
        double third = ((f - e) / (h + h1) - (e - d) / (h1 + h2)) / (h + h1 + h2);
        *outValue = s.vt[u];
        *outError = fabs(third) * h * h * h / 2.0 / ioSettings->mMethodFactor;
        return true;
    });
}

int16_t lte_Gear(T_TransientSettings *ioSettings, double *ioProposal) {
    const T_Solver &s = gSolver;
    double h = ioSettings->mHstart;
    double h1 = ioSettings->mPreviousSteps[0];
    double h2 = ioSettings->mPreviousSteps[1];
    // Weights of the parabola through the three previous points, extended to the new time. With
    // equal steps they are 3, -3 and 1; they sum to 1, so a constant is predicted exactly. Points
    // 0, 1, 8 predict 21, and a solution of 27 then gives an error of 6 / 3 = 2.
    double q = (h + h1 + h2) / h1;
    double w1 = q * (h + h1) / (h1 + h2);
    double w2 = -q * h / h2;
    double w3 = 1.0 - w1 - w2;
    return ratioTest(ioSettings, ioProposal, [&](int32_t u, double *outValue, double *outError) {
        double predicted = w3 * s.vtm3[u] + w2 * s.vtm2[u] + w1 * s.vtm1[u];
        *outValue = s.vtm1[u];
        *outError = fabs(s.vt[u] - predicted) * h / (h + h1 + h2);
        return true;
    });
}

// Leaves in vt_trial_corr the change that a predictor of this order would have made, a weighted
// sum of the newest inOrder differences. Each call overwrites the previous trial. The order must
// lie between 1 and kBdfMaxOrder.
void bdf_TrialPredictor(int32_t inOrder) {
    T_BdfHistory &bdf = gBdfHistory;
    const T_TransientSettings &transient = gCircuit.mTransient;
    double c[kBdfMaxOrder + 1];
    bdf_PredictorCoefficients(inOrder, transient.mHstart, transient.mStepSums, c);
    bdf.vt_trial_corr[0] = 0.0;
    for (int32_t u = 1; u < bdf.mSize; u++) {
        double q = 0.0;
        for (int32_t j = 1; j <= inOrder; j++)
            q += c[j - 1] * bdf.vt_diffs[j - 1][u];
        bdf.vt_trial_corr[u] = q;
    }
}

// Call it right after bdf_TrialPredictor with the same order, because the trial values carry no
// mark of their order.
double lte_BdfOrderError(int32_t inOrder) {
    const T_BdfHistory &bdf = gBdfHistory;
    const T_TransientSettings &transient = gCircuit.mTransient;
    double h = transient.mHstart;
    // The corrected solution against the prediction of the trial order: E - Q + P.
    std::vector<double> shift(static_cast<size_t>(bdf.mSize));
    for (int32_t u = 0; u < bdf.mSize; u++)
        shift[u] = bdf.vt_pred_corr[u] - bdf.vt_trial_corr[u];
    return 0.7 * h / (h + transient.mStepSums[inOrder - 1]) * largestBdfRatio(shift.data());
}

int16_t lte_Bdf(T_TransientSettings *ioSettings, double *ioProposal) {
    double h = ioSettings->mHstart;
    int32_t k = ioSettings->mBdfOrder;
    // The Euler steps also restart the order control: order 1, with no steps counted at it.
    if (ioSettings->mEulerSteps >= 1) {
        *ioProposal = h;
        ioSettings->mBdfOrderSteps = 0;
        ioSettings->mBdfOrder = 1;
        return 1;
    }
    double error = 0.7 * largestBdfRatio(nullptr) * h / (h + ioSettings->mStepSums[k - 1]);
    if (error >= 1.0) {
        // The root turns the error into a step factor, which is then rounded down to a half or a
        // quarter. At order 1 an error of 3 gives 0.58 and half the step, an error of 9 gives 0.33
        // and a quarter.
        double d = pow(error, -1.0 / (k + 1));
        *ioProposal = h * (d >= 0.5 ? 0.5 : 0.25);
        // A retry needs a step above Hmin; at or below it the minimum-step handling decides.
        if (*ioProposal > ioSettings->mHmin)
            return 0;
        return acceptAtMinimumStep(ioSettings, ioProposal);
    }

    // Lower is better here: it is the inverse of the step growth the error would allow. At order 1
    // an error of 0.09 gives 0.3.
    double ratio = pow(error, 1.0 / (k + 1));
    double lower = ratio;
    double higher = ratio;
    // Neighbouring orders are tried only after more than k counted steps at order k; until then
    // both candidates equal the ratio and the order stays. Each exponent is one over the candidate
    // order plus one, and the factors 1.1 and 1.4 make a change, above all a raise, prove itself.
    if (ioSettings->mBdfOrderSteps > k) {
        if (k >= 2) {
            bdf_TrialPredictor(k - 1);
            lower = pow(1.1 * lte_BdfOrderError(k - 1), 1.0 / k);
        }
        if (k <= kBdfMaxOrder - 1) {
            bdf_TrialPredictor(k + 1);
            higher = pow(1.4 * lte_BdfOrderError(k + 1), 1.0 / (k + 2));
        }
    }
    int32_t order = k;
    if (lower < ratio) {
        order = k - 1;
        ratio = lower;
    }
    // Compared with the ratio already lowered above, so the smallest of the three wins and a tie
    // keeps the earlier choice.
    if (higher < ratio) {
        order = k + 1;
        ratio = higher;
    }

    // Even an accepted point halves the step above 0.9. A ratio of 0.5 keeps it, 0.3 doubles it
    // and 0.1 quadruples it.
    if (ratio > 0.9)
        *ioProposal = 0.5 * h;
    else if (ratio < 0.2)
        *ioProposal = 4.0 * h;
    else if (ratio < 0.45)
        *ioProposal = 2.0 * h;
    else
        *ioProposal = h;
    *ioProposal = std::max(*ioProposal, ioSettings->mHmin);
    // An Hmax of 0 or less means no upper limit. Applied after Hmin, it wins if the two conflict.
    if (ioSettings->mHmax > 0.0)
        *ioProposal = std::min(*ioProposal, ioSettings->mHmax);

    ioSettings->mBdfOrderSteps++;
    // A new order starts its count at 0. At order 1 two accepted points bring the count to 2, and
    // the third may try order 2.
    if (order != k) {
        ioSettings->mBdfOrder = static_cast<int16_t>(order);
        ioSettings->mBdfOrderSteps = 0;
    }
    ioSettings->mLteMinCount = 0;
    return 1;
}
