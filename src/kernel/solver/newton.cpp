/*
 * Solves one transient time point by Newton iteration on the global solver vectors. The unknowns
 * are extrapolated from the accepted points, the integration method's history term and effective
 * step are set, and then the devices are loaded. Each pass factors the matrix when due, solves for
 * a correction, applies it with limits, reloads the devices and tests convergence. When a point
 * fails, time goes back by the step, the step shrinks and the sequence starts again, until the
 * point converges, is jumped over or the run ends.
 */
#include "kernel/solver/newton.h"

#include <algorithm>
#include <cmath>

#include "kernel/compiled/ams.h"
#include "kernel/core/circuit.h"
#include "kernel/core/cputime.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/solver/converge.h"
#include "kernel/solver/link.h"
#include "kernel/solver/lte.h"
#include "kernel/solver/solver.h"
#include "kernel/solver/statistics.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/z3av.h"
#include "sparse/sparse.h"

int16_t gReorderPending = 1;

namespace {

constexpr double kTimeEpsilon = 2.220446049250313e-16;
constexpr int32_t kNewtonMessageSize = 1024;
constexpr int32_t kJumpLimit = 10;
constexpr int32_t kNewtonReorderPeriod = 100;

// Processes pending window messages between Newton steps; false when the user stopped the run.
bool newtonKeepRunning() {
    const T_Options &options = gCircuit.mOptions;
    if (gBatchMode || options.mExclusive || options.mFullExclusive)
        return true;
    ui_PumpOneMessage();
    return gRunState.mRunning != 0;
}

// One more Newton iteration in the run statistics and in the progress counter; every hundred
// the next factorization checks its order.
void countIteration() {
    gRunStatistics.mIterations += 1.0;
    gRunStatistics.mLocalIterations += 1.0;
    if (static_cast<int64_t>(gRunStatistics.mIterations) % kNewtonReorderPeriod == 0)
        gReorderPending = 1;
}

// The load of a point's first iterate.
void loadFirstIterate(int16_t inStrip) {
    solver_LoadDevices(gCircuit.mTransient.mMethod, 1, 1, 1, 0, inStrip);
    countIteration();
}

// mPreviousSteps[0] is the latest accepted step and [1] the one before. The prediction and the
// coefficients come before the load, so that it works on the new guess and the new step.
void predictAndLoad() {
    const T_TransientSettings &transient = gCircuit.mTransient;
    transient_PredictSolution(transient.mPreviousSteps[1], transient.mPreviousSteps[0],
                              transient.mHstart);
    transient_SetIntegrationCoefficients();
    loadFirstIterate(gReorderPending);
}

bool newtonIsSpiceNode(int32_t inUnknown) {
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inUnknown);
    return node != nullptr && (node->mConnection & NODE_SPICE) != 0;
}

// Applies the correction held in ires: branch unknowns and SPICE nodes move by at most a
// tenth of their value, and at least 1; quantities take the whole correction.
void applyCorrection() {
    T_Solver &s = gSolver;
    double *corrections = gBdfHistory.vt_corr_err;
    int32_t nodes = gCircuit.mNodeCount;
    for (int32_t i = 1; i < s.mUnknownCount; i++) {
        double dx = s.ires[i];
        if (i > nodes || newtonIsSpiceNode(i)) {
            // At 50 V the limit is 5, at 0.5 V it is 1: a dx of -12 at 50 V moves the unknown to
            // 55.
            double limit = std::max(0.1 * fabs(s.vt_base[i]), 1.0);
            if (fabs(dx) > limit)
                dx = dx >= 0.0 ? limit : -limit;
        }
        s.vt[i] = s.vt_base[i] - dx;
        // Sums the moves since the BDF prediction zeroed the array, which without damping is the
        // distance from the predicted to the corrected value.
        if (corrections != nullptr)
            corrections[i] -= dx;
    }
    double filter = gCircuit.mOptions.mFilt;
    // Blends the old and new iterates: with mFilt 0.25, a move from 2 V to 4 V lands at 2.5 V.
    if (filter > 0.0)
        for (int32_t i = 1; i < s.mUnknownCount; i++)
            s.vt[i] = (1.0 - filter) * s.vt_base[i] + filter * s.vt[i];
}

// Messages that may come at every point (a singular matrix, the reason of each step
// reduction) are written a bounded number of times per run, then only counted.
enum T_Repeated { REPEATED_REDUCTION, REPEATED_FACTOR, REPEATED_KINDS };
constexpr int32_t kRepeatedLimit = 20;
int32_t sRepeated[REPEATED_KINDS] = {};

bool mayWrite(T_Repeated inKind) {
    // Counts before comparing, so the count goes on past the limit and
    // transient_ReportRepeatedMessages can tell how many were held back.
    return ++sRepeated[inKind] <= kRepeatedLimit;
}

// Why the step is reduced: the unknown with the worst residual or the failed pivot.
void showReductionReason(int32_t inUnknown) {
    if (inUnknown != -1 && mayWrite(REPEATED_REDUCTION))
        KORVA_SetMessageInPromptBar("Timestep reduction due to %s",
                                    solver_GetUnknownName(inUnknown));
}

// Factors the loaded matrix: 1 when factored; 0 when it fails even with a fresh order (the
// message written, the failing unknown given back).
int16_t factor(int32_t *outUnknown) {
    T_Solver &s = gSolver;
    char message[kNewtonMessageSize];
    cputime_Start(kActivityFactor);
    int16_t done = 0;
    // Runs at most twice: a failure with the flag raised leaves the loop, and a failure with it
    // down raises it for the second round.
    for (;;) {
        if (solver_FactorMatrix(gReorderPending, s.ires, nullptr, outUnknown, message,
                                kNewtonMessageSize)) {
            gReorderPending = 0;
            done = 1;
            break;
        }
        if (gReorderPending) {
            if (mayWrite(REPEATED_FACTOR))
                KORVA_Message("%gs: %s\n", gCircuit.mTransient.mTime, message);
            break;
        }
        // The existing order failed: load again without the fill-ins, so that the next
        // factorization orders from scratch.
        gReorderPending = 1;
        loadFirstIterate(1);
    }
    cputime_Stop(kActivityFactor);
    return done;
}

} // namespace

void transient_ResetRepeatedMessages() {
    std::fill(sRepeated, sRepeated + REPEATED_KINDS, 0);
}

void transient_ReportRepeatedMessages() {
    static const char *const kWhat[REPEATED_KINDS] = {"time-step reduction",
                                                      "matrix factorization failure"};
    for (int32_t kind = 0; kind < REPEATED_KINDS; kind++)
        if (sRepeated[kind] > kRepeatedLimit)
            KORVA_Message("%d more %s messages not shown\n", sRepeated[kind] - kRepeatedLimit,
                          kWhat[kind]);
}

void transient_RequestReorder() {
    gReorderPending = 1;
}

// Builds the weights of the past points order by order, then turns them into weights of their
// differences. It writes inOrder + 1 entries, one more than the caller uses, and the step sums
// must be distinct and nonzero or a divisor becomes 0. For order 2 with unit steps the point
// weights are 3, -3, 1 and the result is 2, -1.
void bdf_PredictorCoefficients(int32_t inOrder, double inStep, const double *inStepSums,
                               double *outCoefficients) {
    double *c = outCoefficients;
    // S_i is inStepSums[i - 1].
    c[0] = 1.0;
    for (int32_t i = 1; i <= inOrder; i++) {
        double sum = inStepSums[i - 1];
        double x = inStep + sum;
        double e = sum;
        c[i] = 1.0;
        for (int32_t j = 0; j < i; j++) {
            c[j] = c[j] * x / e;
            e = sum - inStepSums[j];
            c[i] -= c[j];
        }
    }
    // One is taken out because the caller adds the result to vtm1; the running sum then converts
    // point weights into difference weights.
    c[0] -= 1.0;
    for (int32_t j = 1; j < inOrder; j++)
        c[j] += c[j - 1];
}

void transient_PredictSolution(double inH2, double inH1, double inH) {
    T_Solver &s = gSolver;
    const T_TransientSettings &transient = gCircuit.mTransient;
    int32_t n = s.mUnknownCount;
    switch (transient.mMethod) {
    case METHOD_GEAR: {
        double q = (inH + inH1 + inH2) / inH1;
        double w1 = q * (inH + inH1) / (inH1 + inH2);
        double w2 = -q * inH / inH2;
        double w3 = 1.0 - w1 - w2;
        for (int32_t i = 1; i < n; i++)
            s.vt[i] = w3 * s.vtm3[i] + w2 * s.vtm2[i] + w1 * s.vtm1[i];
        break;
    }
    case METHOD_BDF: {
        T_BdfHistory &bdf = gBdfHistory;
        int32_t order = transient.mBdfOrder;
        double c[kBdfMaxOrder + 1];
        bdf_PredictorCoefficients(order, inH, transient.mStepSums, c);
        bdf.vt_pred_corr[0] = 0.0;
        for (int32_t i = 1; i < n; i++) {
            double p = 0.0;
            for (int32_t j = 1; j <= order; j++)
                p += c[j - 1] * bdf.vt_diffs[j - 1][i];
            bdf.vt_pred_corr[i] = p;
            s.vt[i] = s.vtm1[i] + p;
        }
        for (int32_t i = 0; i < n; i++)
            bdf.vt_corr_err[i] = 0.0;
        break;
    }
    default:
        // A straight line through the last two points, unless the unknown just turned.
        for (int32_t i = 1; i < n; i++) {
            // Values 1, 2, 4 with h1 = 1 and h = 0.5 give 2 + 2 * 1.5 = 5; with 1, 3, 2 the slope
            // changed sign and the guess stays at 2.
            double d1 = s.vtm1[i] - s.vtm2[i];
            double d2 = s.vtm2[i] - s.vtm3[i];
            s.vt[i] = d1 * d2 < 0.0 ? s.vtm1[i] : s.vtm2[i] + d1 * (inH1 + inH) / inH1;
        }
        break;
    }
}

void transient_SetIntegrationCoefficients() {
    T_Solver &s = gSolver;
    T_TransientSettings &transient = gCircuit.mTransient;
    int32_t n = s.mUnknownCount;
    double h = transient.mHstart;
    // A positive mEulerSteps makes the trapezoidal and Gear cases use backward Euler, with the
    // last point as history and the full step. The BDF case does not look at it.
    bool euler = transient.mEulerSteps >= 1;
    switch (transient.mMethod) {
    case METHOD_TRAP:
        std::copy(s.vtm1, s.vtm1 + n, s.vt_react);
        transient.mHprime = euler ? h : h / 2.0;
        break;
    case METHOD_GEAR:
        if (!euler) {
            double h1 = transient.mPreviousSteps[0];
            // Second-order Gear formula for unequal steps. With h = h1 = 1, a0 is 1.5, the history
            // is 4/3 vtm1 - 1/3 vtm2 and h_prime is 2/3.
            double a0 = (2.0 * h + h1) / (h * (h + h1));
            double a1 = -((h + h1) / (h * h1)) / a0;
            double a2 = (h / h1) / (h + h1) / a0;
            for (int32_t i = 0; i < n; i++)
                s.vt_react[i] = -a1 * s.vtm1[i] - a2 * s.vtm2[i];
            transient.mHprime = 1.0 / a0;
            break;
        }
        std::copy(s.vtm1, s.vtm1 + n, s.vt_react);
        transient.mHprime = h;
        break;
    case METHOD_BDF: {
        const T_BdfHistory &bdf = gBdfHistory;
        const double *sums = transient.mStepSums;
        int32_t order = transient.mBdfOrder;
        // Order 1 gives sigma = -1, no history term and h_prime = h, which is backward Euler.
        // Order 2 with unit steps gives sigma = -1.5 and c[0] = 0.5, so vt_react is vtm1 + V1 / 3
        // and h_prime is 2/3, as in the Gear case.
        double c[kBdfMaxOrder] = {};
        double sigma = 0.0;
        double x = h;
        for (int32_t i = 1; i <= order; i++) {
            sigma -= h / x;
            double previous = i >= 2 ? sums[i - 2] : 0.0; // S_(i-1)
            double e = previous;
            double sum = 0.0;
            for (int32_t m = 0; m <= i - 2; m++) {
                c[m] = c[m] * x / e;
                e = previous - sums[m];
                sum += c[m];
            }
            c[i - 1] = -sigma - sum;
            x = h + sums[i - 1];
        }
        c[0] += sigma;
        for (int32_t j = 1; j < order; j++)
            c[j] += c[j - 1];
        s.vt_react[0] = 0.0;
        for (int32_t i = 1; i < n; i++) {
            double history = 0.0;
            // Stops below the order because the running sum of the coefficients ends at 0.
            for (int32_t j = 1; j < order; j++)
                history += c[j - 1] * bdf.vt_diffs[j - 1][i];
            s.vt_react[i] = s.vtm1[i] - history / sigma;
        }
        transient.mHprime = -h / sigma;
        break;
    }
    default:
        std::copy(s.vtm1, s.vtm1 + n, s.vt_react);
        transient.mHprime = h;
        break;
    }
}

int16_t transient_NewtonStep(ViewerWindowContext *inContext) {
    T_Solver &s = gSolver;
    T_TransientSettings &transient = gCircuit.mTransient;
    const T_Options &options = gCircuit.mOptions;
    if (gCircuit.mNodeCount == 0)
        return 0;

    // At an analog break nothing is extrapolated: the iteration starts from the vt already there.
    if (!gAnalogBreak) {
        predictAndLoad();
    } else {
        transient_SetIntegrationCoefficients();
        loadFirstIterate(gReorderPending);
    }
    if (!newtonKeepRunning())
        return 0;

    int16_t reduced = 0;
    int32_t lufreq = std::max(options.mLufreq, 1);
    int32_t itermax = options.mItermax;
    double previousWorst = 0.0;
    int32_t k = 0;
    for (;;) {
        int32_t worstUnknown = -1;
        bool converged = false;
        while (k <= itermax) {
            std::copy(s.vt, s.vt + s.mUnknownCount, s.vt_base);
            if (k % lufreq == 0) {
                if (!solver_CheckTolerances()) {
                    runstate_SetAnalogTime(2.0 * transient.mEndTime);
                    return 2;
                }
                // A matrix that cannot be factored is handled like non-convergence: the step is
                // reduced and the failing unknown is named.
                if (!factor(&worstUnknown)) {
                    k = itermax;
                    break;
                }
            }
            cputime_Start(kActivitySolve);
            // Solved in place: ires holds the residual going in and the correction coming out, so
            // applyCorrection must read it before the next load.
            sparse_Solve(s.mMatrix, s.ires, s.ires, nullptr, nullptr);
            cputime_Stop(kActivitySolve);
            applyCorrection();
            // The third argument is 1 for a load whose matrix the next pass factors: with lufreq
            // 3, factoring falls at k = 0, 3, 6 and this flag at k = 2, 5.
            solver_LoadDevices(transient.mMethod, 1, (k + 1) % lufreq == 0 ? 1 : 0, 1, 0,
                               gReorderPending);

            cputime_Start(kActivityConvergence);
            countIteration();
            double worst = 0.0;
            converged = solver_CheckConvergence(s.mNotConverged, &worstUnknown, &worst) != 0;
            if (converged && transient.mRelativeCheck)
                converged = solver_IteratesAgree(s.vt, s.vt_base) != 0;
            cputime_Stop(kActivityConvergence);

            // A worst value that grows ends the loop, and since k then ends at itermax + 1 the
            // point is refused even if this pass converged.
            if (k > 0 && previousWorst < worst)
                k = itermax; // diverging
            previousWorst = worst;
            k++;
            if (converged)
                break;
        }
        // k was already advanced: with itermax 10, converging on the pass with k = 8 is accepted,
        // with k = 9 it is not.
        if (converged && k < itermax) {
            if (k <= options.mEasyIterLimit)
                transient.mEasySteps += k + 1;
            else
                transient.mEasySteps = 0;
            transient.mJumpCount = 0;
            return reduced;
        }

        // No convergence: back to the last accepted point with a smaller step.
        showReductionReason(worstUnknown);
        if (!newtonKeepRunning())
            return 0;
        double failedTime = transient.mTime;
        runstate_SetAnalogTime(transient.mTime - transient.mHstart);
        transient.mHstart *= transient.mBrakingFactor;
        // Once the step falls below mHmin the point is given up, and the next try leaves the last
        // accepted time with 1000 * mHmin, capped by mHmax. A converged point zeroes mJumpCount,
        // so the limit applies to jumps in a row.
        if (transient.mHmin - transient.mHstart > kTimeEpsilon &&
            transient.mJumpCount < kJumpLimit) {
            KORVA_Message("No convergence at time %e (jumping over this timepoint).\n", failedTime);
            transient.mHstart = std::min(1000.0 * transient.mHmin, transient.mHmax);
            transient.mJumpCount++;
            return 0;
        }
        runstate_SetAnalogTime(transient.mTime + transient.mHstart);
        reduced = 1;
        gRunStatistics.mReductionsConvergence += 1.0;
        if (!gBatchMode)
            viewer_DrawTimestepMarker(inContext);
        predictAndLoad();
        k = 0;
        previousWorst = 0.0;
        transient.mEasySteps = 0;
        // A step below mHmin that was not jumped over ends the run.
        if (transient.mHstart < transient.mHmin)
            return 2;
    }
}
