// The time loop of a transient or power-up run: its start, the choice of each time point, the
// analog point with its error control, the logic delta cycles up to it, and the acceptance.
#include "kernel/solver/transient.h"
#include "kernel/results/history.h"
#include "kernel/results/output.h"
#include "kernel/results/vhdlout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/cputime.h"
#include "kernel/core/formula.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/eventq.h"
#include "kernel/logic/signal.h"
#include "kernel/results/erc.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/toggle.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/link.h"
#include "kernel/solver/lte.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/newton.h"
#include "kernel/solver/solver.h"
#include "kernel/solver/statistics.h"
#include "kernel/solver/transient_noise.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/z3av.h"

int16_t KORVA_AnalogSolverActive = 0;

namespace {

enum T_Outcome { OUTCOME_RUNNING, OUTCOME_REACHED_END, OUTCOME_STOPPED, OUTCOME_FAILED };

T_Outcome sOutcome = OUTCOME_RUNNING;

constexpr double kEpsilon = kTransientTimeResolution;
constexpr int32_t kBackwardEulerSteps = 3;
constexpr double kBreakMergeFraction = 1e-6;

bool hasAnalog() {
    return gCircuit.mNodeCount > 0;
}

bool hasLogic() {
    return logic_HasLogicPart();
}

double logicTime() {
    return gLogicEngine.mLogicTime;
}

// One pending window message between points, unless the run is exclusive (then one every
// period) or without windows; false when the user stopped the run.
bool processMessages(int32_t inPointCounter) {
    const T_Options &options = gCircuit.mOptions;
    int32_t period = std::max(options.mExclusivePeriod, 1);
    bool skip = gBatchMode || options.mFullExclusive ||
                (options.mExclusive && inPointCounter % period != 1);
    if (!skip)
        ui_PumpOneMessage();
    return runstate_KeepRunning() != 0;
}

// A logic time that changed a saved signal goes into the history and the digital dump, from
// the display start on.
void recordLogicChanges(int16_t inChanged) {
    if (!inChanged || logicTime() < gCircuit.mTransient.mFirstSavedTime)
        return;
    history_AppendLogicChanges(0);
    vhdlout_AppendRow(0);
}

// The step of a run's first point.
double firstStep() {
    const T_TransientSettings &transient = gCircuit.mTransient;
    return std::min(100.0 * transient.mHmin, transient.mHmax);
}

// What the step control carries from one point to the next: the error test's proposal and the
// step to take again after a landing on a break. They outlive a call of the main loop, so that
// a host running the loop point by point grows the step as one uninterrupted run does.
double sLteProposal = 0.0;
double sSavedStep = -1.0;

// The step of the next point before breaks shorten it: after a landing the step before it
// (from scratch under error control while backward-Euler steps remain), under error control
// the test's proposal, else the step grown after enough easy points. With inTake the point
// counts: the backward-Euler steps run down and a changed step counts its easy points afresh.
double nextStep(bool inTake) {
    T_TransientSettings &transient = gCircuit.mTransient;
    const int32_t eulerSteps = std::max(transient.mEulerSteps - 1, 0);
    double step = transient.mHstart;
    bool afresh = true;
    if (sSavedStep > 0.0 && transient.mLteControl && eulerSteps > 0) {
        step = firstStep();
    } else if (sSavedStep > 0.0) {
        step = sSavedStep;
    } else if (transient.mLteControl) {
        // The error test bounds each step's own error, not what many of them add up to: no
        // step passes over a display step.
        step = std::min({sLteProposal, transient.mHmax, transient.mDisplayStep});
        afresh = false;
    } else if (transient.mEasySteps > gCircuit.mOptions.mIteracc) {
        step = std::min(transient.mAcceleratorFactor * transient.mHstart, transient.mHmax);
    } else {
        afresh = false;
    }
    if (inTake) {
        transient.mEulerSteps = eulerSteps;
        transient.mHstart = step;
        if (afresh)
            transient.mEasySteps = 0;
    }
    return step;
}

int16_t stopRun(T_Outcome inOutcome) {
    sOutcome = inOutcome;
    KORVA_AnalogSolverActive = 0;
    return 0;
}

// The error test of the run's method.
int16_t truncationErrorTest(double *ioProposal) {
    T_TransientSettings &transient = gCircuit.mTransient;
    switch (transient.mMethod) {
    case METHOD_GEAR:
        return lte_Gear(&transient, ioProposal);
    case METHOD_BDF:
        return lte_Bdf(&transient, ioProposal);
    default:
        return lte_Trapezoidal(&transient, ioProposal);
    }
}

// Solves the point at the present analog time: false when the run must end.
bool solvePoint(ViewerWindowContext *inContext, double inT0, double *ioProposal) {
    T_TransientSettings &transient = gCircuit.mTransient;
    if (!transient.mLteControl)
        return transient_NewtonStep(inContext) != 2;
    for (;;) {
        if (transient_NewtonStep(inContext) == 2)
            return false;
        if (truncationErrorTest(ioProposal))
            return true;
        gRunStatistics.mReductionsConvergence += 1.0;
        transient.mHstart = *ioProposal;
        runstate_SetAnalogTime(inT0 + *ioProposal);
        if (*ioProposal < transient.mHmin)
            return false;
    }
}

// The delta cycles due at the first queued time; a failing handler or the delta-cycle limit
// ends the logic side. False when the user stopped the run.
bool runLogicTime(ViewerWindowContext *inContext, int32_t *ioPointCounter, int16_t *ioResolve,
                  bool *ioEnded) {
    T_EventQueue &queue = gEventQueue;
    gRunStatistics.mLogicTimeSum += queue.mHead->mTime - logicTime();
    gRunStatistics.mLogicPoints += 1.0;
    logic_SetLogicTime(queue.mHead->mTime);
    logic_SetDeltaCount(-1);
    int16_t draw = 0;
    int16_t history = 0;
    if (!processMessages(*ioPointCounter))
        return false;
    ++*ioPointCounter;
    while (!*ioEnded && !queue.mEmpty &&
           fabs(queue.mHead->mTime - logicTime()) < kSameTimeTolerance) {
        int32_t delta = gLogicEngine.mDeltaCount + 1;
        logic_SetDeltaCount(delta);
        if (gCircuit.mToggleTest.mEnabled)
            toggle_Update(logicTime());
        if (gCircuit.mOptions.mViewSpikes)
            history = 0;
        if (logic_UpdateSignals(kSameTimeTolerance, delta, 1, &draw, &history) ||
            logic_RunProcesses(kSameTimeTolerance, delta, ioResolve)) {
            *ioEnded = true;
        } else if (delta >= kDeltaCycleLimit) {
            KORVA_Error("logic engine reached iteration count (%d) limit at time %g sec\n",
                        kDeltaCycleLimit, logicTime());
            *ioEnded = true;
        } else {
            cputime_Stop(kActivityLogic);
        }
        if (gCircuit.mOptions.mViewSpikes)
            recordLogicChanges(history);
    }
    if (!gCircuit.mOptions.mViewSpikes)
        recordLogicChanges(history);
    if (draw && inContext != nullptr && logicTime() >= gCircuit.mTransient.mFirstSavedTime)
        viewer_DrawNewPoints(inContext, logicTime(), 0);
    return true;
}

// The steps of the accepted point enter the step history.
void recordStep(double inStep) {
    T_TransientSettings &transient = gCircuit.mTransient;
    for (int k = 5; k > 0; k--)
        transient.mStepSums[k] = transient.mStepSums[k - 1] + inStep;
    transient.mStepSums[0] = inStep;
    transient.mPreviousSteps[1] = transient.mPreviousSteps[0];
    transient.mPreviousSteps[0] = inStep;
}

void updateExtremes() {
    T_TransientSettings &transient = gCircuit.mTransient;
    for (int32_t u = 0; u < gSolver.mUnknownCount; u++) {
        transient.mMinValues[u] = std::min(transient.mMinValues[u], gSolver.vt[u]);
        transient.mMaxValues[u] = std::max(transient.mMaxValues[u], gSolver.vt[u]);
    }
}

// The accepted solution becomes vtm1; vt takes the oldest buffer, filled with the accepted
// solution: between points (a host's pause, a query) vt is what the run has reached.
void rotateSolutions() {
    T_Solver &s = gSolver;
    double *oldest = s.vtm3;
    s.vtm3 = s.vtm2;
    s.vtm2 = s.vtm1;
    s.vtm1 = s.vt;
    s.vt = oldest;
    std::copy(s.vtm1, s.vtm1 + s.mUnknownCount, s.vt);
    gRunState.mSolution = s.vt;
    if (gCircuit.mTransient.mMethod == METHOD_BDF)
        bdf_RotateHistory();
}

// The extremes of the run start empty: the maximum at the most negative double.
bool resetExtremes() {
    T_TransientSettings &transient = gCircuit.mTransient;
    size_t count = static_cast<size_t>(std::max(gSolver.mUnknownCount, 1));
    auto *minimums = static_cast<double *>(realloc(transient.mMinValues, count * sizeof(double)));
    if (minimums != nullptr)
        transient.mMinValues = minimums;
    auto *maximums = static_cast<double *>(realloc(transient.mMaxValues, count * sizeof(double)));
    if (maximums != nullptr)
        transient.mMaxValues = maximums;
    if (minimums == nullptr || maximums == nullptr)
        return false;
    std::fill(minimums, minimums + count, DBL_MAX);
    std::fill(maximums, maximums + count, -DBL_MAX);
    return true;
}

int32_t roundHalfAway(double inValue) {
    return static_cast<int32_t>(inValue < 0.0 ? inValue - 0.5 : inValue + 0.5);
}

// A node that a V, E or H source holds against ground carries no truncation error of its own.
void markNodesTiedToGround() {
    for (int32_t i = 0; i < vsource_GetCount(); i++) {
        const auto *source = reinterpret_cast<const T_VoltageSourceHead *>(vsource_GetInstance(i));
        int32_t tied = source->mNodeMinus == 0  ? source->mNodePlus
                       : source->mNodePlus == 0 ? source->mNodeMinus
                                                : 0;
        T_AnalogNode *node = tied > 0 ? nametable_GetRecord(&gCircuit.mAnalogNodes, tied) : nullptr;
        if (node != nullptr)
            node->mNameFlags |= NODE_TIED_TO_GROUND;
    }
}

} // namespace

int16_t transient_ReachedEnd() {
    return sOutcome == OUTCOME_REACHED_END && !master_WriteFailed(kAnalysisTransient);
}

void transient_FreeRunData() {
    T_TransientSettings &transient = gCircuit.mTransient;
    bdf_FreeHistory();
    free(transient.mMinValues);
    free(transient.mMaxValues);
    transient.mMinValues = nullptr;
    transient.mMaxValues = nullptr;
}

void transient_ReadViewerSettings() {
    char text[32];
    KORVA_GetPrivateProfileString("Waveforms", "autofit", "200", text, sizeof text,
                                  KORVA_GetPreferenceFile());
    viewer_SetAutofit(viewer_AutofitInterval(text));
}

int16_t transient_Start(void *inWindow, ViewerWindowContext *inContext, double inEndTime) {
    T_TransientSettings &transient = gCircuit.mTransient;
    const T_Options &options = gCircuit.mOptions;
    bool powerup = gRunState.mAnalysisKind == kAnalysisPowerup;
    sOutcome = OUTCOME_RUNNING;
    transient_ResetRepeatedMessages();
    if (!trannoise_Start())
        return 0;
    vord_InitializeModules(options.mTemperature.mValue + 273.15);
    if (cputime_Init())
        cputime_Begin();
    erc_ResetViolations(gRunState.mAnalysisKind);
    statistics_Reset();

    double start = powerup ? 0.0 : options.mInitialTime;
    runstate_SetAnalogTime(start);
    logic_SetLogicTime(start);
    transient.mEndTime = inEndTime;
    // The DAT export resamples up to the duration the run started with, however it grows.
    transient.mRunDuration = transient.mDuration;
    gRunState.mStartTime = start;
    gRunState.mStopTime = inEndTime;
    double step = transient.mDisplayStep;
    transient.mFirstSavedTime =
        powerup ? 0.0 : roundHalfAway(std::max(transient.mDisplayStart, start) / step) * step;
    double displaySteps = ceil((inEndTime - start) / step);
    // Their count is 32 bits wide: a longer run is refused before its first step.
    if (!(displaySteps <= INT32_MAX)) {
        KORVA_Error("unable to run %g s in display steps of %g s (more than %d steps)\n",
                    inEndTime - start, step, INT32_MAX);
        return 0;
    }
    transient.mDisplayPoints = roundHalfAway(displaySteps);
    viewer_StartDisplay();

    transient.mHstart = firstStep();
    sLteProposal = transient.mHstart;
    sSavedStep = -1.0;
    transient.mPreviousSteps[0] = transient.mPreviousSteps[1] = transient.mHstart;
    for (int k = 0; k < 6; k++)
        transient.mStepSums[k] = (k + 1) * transient.mHstart;
    transient.mEulerSteps = kBackwardEulerSteps;
    transient.mBdfOrder = 1;
    transient.mBdfOrderSteps = 0;
    transient.mJumpCount = 0;
    transient.mEasySteps = 0;
    // A run must not inherit the quiet minimum-step handling of an earlier one.
    transient.mLteMinCount = 0;
    transient.mLteMinQuiet = 0;
    transient_RequestReorder();
    if (!bdf_ResetHistory(gSolver.mUnknownCount) || !resetExtremes()) {
        KORVA_Error("There is not enough memory available to continue.\n");
        return 0;
    }

    if (gCircuit.mToggleTest.mEnabled && !toggle_Open(inEndTime))
        return 0;
    transient_ReadViewerSettings();
    transient_RestoreBreak();
    markNodesTiedToGround();
    if (!powerup) {
        history_OpenFile(0);
        vhdlout_OpenFile(0);
        history_AppendLogicChanges(1);
        vhdlout_AppendRow(1);
    }
    if (inContext != nullptr && logicTime() >= transient.mFirstSavedTime)
        viewer_DrawNewPoints(inContext, logicTime(), 1);
    viewer_ShowProgress(inWindow, inContext, inEndTime);
    return 1;
}

int16_t transient_MainLoop(void *inWindow, ViewerWindowContext *inContext, double inUntil) {
    T_TransientSettings &transient = gCircuit.mTransient;
    if (inUntil > transient.mEndTime) {
        transient.mEndTime = inUntil;
        gRunState.mStopTime = inUntil;
    }
    int32_t breakIndex = -1;
    int32_t pointCounter = 0;
    double t0 = transient.mTime;

    double earliest = std::min(transient.mTime, logicTime());
    if (inUntil - earliest < kEpsilon) {
        if (gRunState.mRunning && transient.mEndTime - earliest > kEpsilon)
            return 1;
        sOutcome = gRunState.mRunning ? OUTCOME_REACHED_END : OUTCOME_STOPPED;
        return 0;
    }

    T_EventQueue &queue = gEventQueue;
    // The design may have finished during its initialisation.
    bool logicEnded = gLogicEngine.mFinished != 0;
    int16_t resolve = 0;
    for (;;) {
        if (!processMessages(pointCounter))
            return stopRun(OUTCOME_STOPPED);
        bool backtrack;
        do {
            // The analog point.
            if (hasAnalog()) {
                if (gAnalogBreak || resolve) {
                    sSavedStep = transient.mHstart;
                    transient.mHstart = std::max(logicTime() - t0, transient.mHmin);
                    runstate_SetAnalogTime(transient.mTime + transient.mHstart);
                    transient.mEulerSteps = kBackwardEulerSteps;
                } else {
                    nextStep(true);
                    runstate_SetAnalogTime(transient_NextTimePoint(inUntil, &transient.mHstart,
                                                                   &sSavedStep, &breakIndex));
                }
                if (inContext != nullptr)
                    viewer_DrawTimestepMarker(inContext);
                gRunStatistics.mPointsComputed += 1.0;
                gRunStatistics.mPointsCounted += 1.0;
                gRunStatistics.mLocalPoints += 1.0;
                KORVA_AnalogSolverActive = 1;
                if (!solvePoint(inContext, t0, &sLteProposal) ||
                    transient.mHstart < transient.mHmin)
                    return stopRun(OUTCOME_FAILED);
                // Threshold crossings of the interface nodes become logic events now.
                itf_EvaluateVerilog(transient.mTime, 0);
                itf_EvaluateVhdl(transient.mTime, 0);
                Z3AV_ResetAnalogBreak();
                KORVA_AnalogSolverActive = 0;
                resolve = 0;
            } else {
                runstate_SetAnalogTime(inUntil);
            }

            // The logic events up to the analog time (without analog nodes, up to the run-until
            // time).
            double horizon = hasAnalog() ? transient.mTime : inUntil;
            while (hasLogic() && !queue.mEmpty && !gAnalogBreak && !resolve && !logicEnded &&
                   queue.mHead->mTime - horizon <= kEpsilon) {
                if (!runLogicTime(inContext, &pointCounter, &resolve, &logicEnded))
                    return stopRun(OUTCOME_STOPPED);
            }

            backtrack = gAnalogBreak || resolve;
            if (backtrack) {
                gRunStatistics.mPointsBacktracked += 1.0;
                runstate_SetAnalogTime(t0);
            }
        } while (backtrack);

        // The accepted point.
        if (hasAnalog()) {
            int16_t pause = 0;
            int16_t abort = 0;
            erc_CheckPoint(gRunState.mAnalysisKind, transient.mTime, transient.mEndTime, &pause,
                           &abort);
            if (abort)
                return stopRun(OUTCOME_STOPPED);
            if (pause)
                KORVA_SimulationPause();
            if (breakIndex >= 0 && breakIndex < gBreaks.mCount) {
                T_BreakDefinition &entry = gBreaks.mItems[breakIndex];
                if (!entry.mDumped && fabs(entry.mTime - transient.mTime) < kEpsilon) {
                    entry.mDumped = 1;
                    if (!break_Dump(&entry))
                        return stopRun(OUTCOME_FAILED);
                }
            }
            breakIndex = -1;
            recordStep(transient.mHstart);
            pointCounter++;
            vord_PostConvergence();
            transient_AcceptTimePoint();
            viewer_ShowProgress(inWindow, inContext, transient.mEndTime);
            itf_SampleAnalogInputs();
            if (transient.mLteControl)
                updateExtremes();
            rotateSolutions();
            t0 = transient.mTime;
            logic_SetLogicTime(transient.mTime);
        } else {
            // Nothing else is due before the run-until time: the logic side waits there. (With
            // an event still queued beyond it, the logic time would otherwise stay behind and
            // the loop never reach the run-until time.)
            if (!logicEnded)
                logic_SetLogicTime(inUntil);
            runstate_SetAnalogTime(logicTime());
        }

        // A logic side that ended by a failure ends the run as failed; one the design finished
        // ends it as complete, with the results up to there.
        if (logicEnded)
            return stopRun(gLogicEngine.mFinished ? OUTCOME_REACHED_END : OUTCOME_FAILED);
        if (inUntil - transient.mTime < kEpsilon) {
            if (gRunState.mRunning && transient.mEndTime - transient.mTime > kEpsilon)
                return 1;
            sOutcome = gRunState.mRunning ? OUTCOME_REACHED_END : OUTCOME_STOPPED;
            return 0;
        }
        if (!gRunState.mRunning)
            return stopRun(OUTCOME_STOPPED);
    }
}

double transient_NextSourceBreak(double inUntil, int16_t *outBreakFlag, int32_t *outBreakIndex) {
    double t = gCircuit.mTransient.mTime;
    double result = inUntil;
    int16_t flag = 0;
    vsource_GetNextBreakTime(t, &result, &flag);
    isource_GetNextBreakTime(t, &result, &flag);
    // The ends of the interface devices' output ramps are landed on.
    itf_NextBreak(t, &result);
    // A .BREAK time is landed on but does not restart with backward-Euler steps.
    *outBreakIndex = -1;
    for (int32_t i = 0; i < gBreaks.mCount; i++) {
        double time = gBreaks.mItems[i].mTime;
        if (time - t > kEpsilon && time - result < kEpsilon) {
            result = time;
            *outBreakIndex = i;
            break;
        }
    }
    const T_EventQueue &queue = gEventQueue;
    if (!queue.mEmpty && queue.mHead != nullptr) {
        if (gCircuit.mTransient.mSync) {
            if (result - queue.mHead->mTime > kEpsilon) {
                result = queue.mHead->mTime;
                flag = 1;
            }
        } else {
            for (const T_LogicEvent *event = queue.mHead;
                 event != queue.mEnd && result - event->mTime > kEpsilon; event = event->mNext) {
                if (event->mKind == kEventInterfaceTransaction) {
                    result = event->mTime;
                    flag = 1;
                    break;
                }
            }
        }
    }
    *outBreakFlag = flag;
    return result;
}

double transient_NextTimePoint(double inUntil, double *ioStep, double *outSavedStep,
                               int32_t *outBreakIndex) {
    T_TransientSettings &transient = gCircuit.mTransient;
    double t = transient.mTime;
    double entryStep = *ioStep;
    *outSavedStep = -1.0;
    int16_t breakFlag = 0;
    double next = transient_NextSourceBreak(inUntil, &breakFlag, outBreakIndex);
    double beyond = next - (t + *ioStep);
    // A break that the normal point misses by a sliver of the step (what rounding leaves after
    // many steps of the same size) merges with the point: a step of that sliver would follow.
    // So does one the point misses by less than the time resolution, which the run would take
    // as reached without solving it.
    bool merged = beyond < kBreakMergeFraction * *ioStep || beyond < kEpsilon;
    if (beyond >= transient.mHmin && !merged)
        return t + *ioStep;
    // The run-until time alone, which the regular point reaches within such a sliver (a host
    // running to the point it was told comes next): the step goes on as if the run went on.
    const bool untilAlone = next == inUntil && !breakFlag && *outBreakIndex < 0;
    if (untilAlone && fabs(beyond) < std::max(kBreakMergeFraction * *ioStep, kEpsilon)) {
        *ioStep = next - t;
        return next;
    }

    double result = next;
    if (beyond < kEpsilon || merged) {
        double distance = next - t;
        *ioStep = distance > transient.mHmin ? distance : transient.mHmin;
    } else {
        // The break lies just beyond the normal point: halve the way to it, or land on it.
        double distance = next - t;
        if (distance >= 2.0 * std::max(transient.mHmin, kEpsilon)) {
            *ioStep = distance / 2.0;
            result = t + distance / 2.0;
        } else {
            *ioStep = distance;
            if (distance > transient.mHmax)
                KORVA_TypedWarning(WARNING_MISC,
                                   "%g: temporary violation of gCircuit.mTransient.mHmax (set to "
                                   "%g)\n",
                                   t, distance);
        }
    }
    *outSavedStep = entryStep;
    if (t != 0.0 && breakFlag)
        transient.mEulerSteps = kBackwardEulerSteps;
    transient.mEasySteps = 0;
    return result;
}

double transient_PreviewNextTimePoint() {
    T_TransientSettings &transient = gCircuit.mTransient;
    // A look ahead leaves the run as it is.
    const int32_t eulerSteps = transient.mEulerSteps;
    const int32_t easySteps = transient.mEasySteps;
    double step = nextStep(false);
    double savedStep = -1.0;
    int32_t breakIndex = -1;
    double next = transient_NextTimePoint(transient.mEndTime, &step, &savedStep, &breakIndex);
    transient.mEulerSteps = eulerSteps;
    transient.mEasySteps = easySteps;
    return next;
}

void transient_AcceptTimePoint() {
    vord_AcceptModuleStates();
    if (gCircuit.mOptions.mCapamin.mValue != 0.0)
        solver_AcceptNodeCapacitances();
    vsource_ShiftTemporalAll();
    isource_ShiftTemporalAll();
    capacitor_ShiftTemporalAll();
    diode_ShiftTemporalAll();
    jfet_ShiftTemporalAll();
    inductor_ShiftTemporalAll();
    coupling_ShiftTemporalAll();
    mos_ShiftTemporalAll();
    bjt_ShiftTemporalAll();
    resistor_ShiftTemporalAll();
    trace_ShiftFormulaTraces(gRunState.mAnalysisKind);
    zmodule_AcceptTimePoint();
    sdevice_ShiftTemporalAll();
    itf_AcceptDevices();
}
