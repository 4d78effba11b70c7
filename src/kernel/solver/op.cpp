/*
 * Finds the operating point of the circuit by Newton iteration, together with a settled state of
 * its logic part. op_Run has op_TryHeuristics pick a row of the heuristics table; op_Attempt sets
 * the temperature and the starting vector and may step one setting towards its end value;
 * op_SolveMixed alternates op_NewtonLoop with the logic interfaces. The functions share
 * gCircuit.mOperatingPoint and the vectors of gSolver, so one solve starts from what the last one
 * left there. op_StoreSolution keeps the final vector before op_WriteResultFiles reports it.
 */
#include "kernel/solver/op.h"
#include "kernel/results/logicvalues.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/services.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/core/ui.h"
#include "kernel/devices/families.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/eventq.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/backannot.h"
#include "kernel/results/erc.h"
#include "kernel/solver/converge.h"
#include "kernel/solver/heuristics.h"
#include "kernel/solver/link.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/opfile.h"
#include "kernel/solver/opwindow.h"
#include "kernel/solver/solver.h"
#include "korva/messages.h"
#include "korva/z3av.h"
#include "sparse/sparse.h"

namespace {

constexpr int32_t kOpMessageSize = 1024;
// A stepping schedule that has not passed its stop value after this many steps never will.
constexpr int32_t kSteppingStepLimit = 1000;
// As a time step this makes a backward Euler capacitor vanish: 1e-6 F divided by 1e20 s is a
// conductance of 1e-26 S.
constexpr double kBigStep = 1e20;
// Passes 1 to 3 of a mixed solve force the interfaces; the fourth is the first that may end the
// loop.
constexpr int32_t kMixedPasses = 4;

// The name length of the last console iteration line, so that a shorter name clears it.
int sLastNameLength = 0;
// The temperature the models were last initialised at by an attempt.
double sInitialisedKelvin = 0.0;

T_OperatingPointSettings &settings() {
    return gCircuit.mOperatingPoint;
}

// Counts entry 0 of the vectors as well, which is not solved for. A count below 2 therefore means
// that there is no analog system at all.
int32_t unknownCount() {
    return gSolver.mUnknownCount;
}

bool opInMultiRun() {
    return gRunMode != RUNMODE_PLAIN;
}

// Only a single interactive run handles window messages between iterations, and only then does
// op_NewtonLoop look at whether the run was stopped.
bool pumpsMessages() {
    return !gBatchMode && !gCircuit.mOptions.mExclusive && !opInMultiRun();
}

// Copies entry 0 too. Both vectors must hold unknownCount() values and must not overlap, as memcpy
// does not allow it.
void copyVector(double *outTarget, const double *inSource) {
    memcpy(outTarget, inSource, sizeof(double) * static_cast<size_t>(unknownCount()));
}

void showAttemptPrompt() {
    // A batch sweep names its heuristics at its first point only: one line per point would
    // drown the console.
    if (opInMultiRun() || (gBatchMode && gCircuit.mDc.mPointIndex > 0))
        return;
    // Without analog unknowns op_TryHeuristics does not bind the heuristics, so there is no name
    // to show.
    if (unknownCount() < 2)
        KORVA_SetMessageInPromptBar("Operating-Point analysis...");
    else
        KORVA_SetMessageInPromptBar("Operating-Point analysis (trying %s heuristics)...",
                                    heuristics_GetDescription(settings().mHeuristics));
}

// Whether the loop condition of the schedule holds for the value.
bool steppingContinues(double inValue, double inStop, double inFactor) {
    // The stop value itself is excluded: from 8 to 1 by 0.5 the values 8, 4 and 2 pass and 1 ends
    // the schedule. A factor of exactly 1 is treated as rising.
    return inFactor < 1.0 ? inValue > inStop : inValue < inStop;
}

// The plain attempt, then the stepped one when stepping is allowed.
int16_t attemptRow(void *inWindow, int16_t inRequesting, bool inStepping, int16_t *ioSteppingUsed,
                   int32_t *outIterations) {
    *ioSteppingUsed = 0;
    int16_t result = op_Attempt(inWindow, inRequesting, 0, outIterations);
    // A stop ends the search just as success does; only a failure to converge is worth the stepped
    // attempt.
    if (result == OP_CONVERGED || result == OP_STOPPED || !inStepping)
        return result;
    *ioSteppingUsed = 1;
    return op_Attempt(inWindow, inRequesting, 1, outIterations);
}

// The load, the convergence test and the factorization of one iteration, ordering afresh
// once when the existing order fails: 0 when the iteration may solve, else the loop's result.
int16_t loadAndFactor(T_HeuristicsIteration *ioIteration, int16_t inColdStart, int16_t *ioReorder,
                      int16_t *outNotConverged) {
    // Runs at most twice. A failed factorization with the kept order sets *ioReorder and loads
    // again; a failure with a fresh order is final.
    for (;;) {
        solver_LoadDevices(METHOD_NONE, 0, 1, 1, inColdStart, *ioReorder);
        // With a fresh order the copy can be left out, because vt_base was already set, either at
        // the start of op_NewtonLoop or by the pass whose factorization just failed.
        if (!*ioReorder)
            copyVector(gSolver.vt_base, gSolver.vt);
        // The residual must be saved before the solve, which overwrites ires with the update. The
        // heuristics reach this copy as mResidualVector.
        copyVector(gSolver.vtm1, gSolver.ires);
        ioIteration->mPreviousResidual = ioIteration->mResidual;
        *outNotConverged = solver_CheckConvergenceOp(
            gSolver.mNotConverged, &ioIteration->mWorstUnknown, &ioIteration->mResidual);
        if (!solver_CheckTolerances())
            return OP_NOT_CONVERGED;
        // Only a failed ordering writes it and reads it: clearing all of it on every
        // iteration was a twentieth of a DC sweep's time.
        char message[kOpMessageSize];
        // One terminator is enough to make the buffer a valid empty string should the
        // factorization fail without writing a text.
        message[0] = '\0';
        if (solver_FactorMatrix(*ioReorder, gSolver.ires, nullptr, nullptr, message,
                                sizeof message))
            return OP_CONVERGED;
        if (*ioReorder) {
            KORVA_MessageBox(KORVA_BOX_ERROR, "%s", message);
            return OP_NOT_CONVERGED;
        }
        *ioReorder = 1;
    }
}

// What the residual test leaves out: how far the heuristic moved the iterate.
bool iterateMoved() {
    // At this point vt is the iterate the heuristic has just produced and vt_base the one the
    // devices were loaded with, so the difference is the step really taken.
    const double *vt = gSolver.vt;
    const double *base = gSolver.vt_base;
    double voltageAccuracy = solver_VoltageAccuracy();
    double currentAccuracy = solver_CurrentAccuracy();
    int32_t nodes = gCircuit.mNodeCount;
    for (int32_t i = 1; i <= nodes; i++)
        if ((nametable_GetRecord(&gCircuit.mAnalogNodes, i)->mConnection & NODE_SPICE) != 0 &&
            std::fabs(vt[i] - base[i]) > voltageAccuracy)
            return true;
    // Each AMS quantity brings its own tolerance, unlike nodes and the remaining unknowns, which
    // share one accuracy per kind.
    for (int32_t i = 0; i < ams_GetQuantityCount(); i++) {
        T_AmsEntry quantity = ams_GetQuantity(i);
        if (std::fabs(vt[quantity.mUnknown] - base[quantity.mUnknown]) > quantity.mTolerance)
            return true;
    }
    // The unknowns behind the nodes are judged by the current accuracy, not the voltage accuracy.
    for (int32_t u = nodes + 1; u < unknownCount(); u++)
        if (std::fabs(vt[u] - base[u]) > currentAccuracy)
            return true;
    return false;
}

// The value the stepped setting is at, for the iteration lines.
double steppedValue() {
    const T_ParamValue *target = settings().mHelpTarget;
    return target != nullptr ? target->mValue : 0.0;
}

} // namespace

// Walks through the schedule without solving, so that op_Attempt's loop over the same values is
// known to end. From 1 to 0.25 by 0.5 it returns 1 at the third test; a factor of 1 below the stop
// value never moves and returns 0.
int16_t op_CheckSteppingSchedule() {
    const T_OperatingPointSettings &op = settings();
    double value = op.mHelpValues[0];
    double stop = op.mHelpValues[1];
    double factor = op.mHelpValues[2];
    for (int32_t step = 0; step <= kSteppingStepLimit; step++) {
        // A start value already past the stop also passes. The stepped attempt then has no
        // intermediate solves and goes straight to the final one.
        if (!steppingContinues(value, stop, factor))
            return 1;
        value *= factor;
    }
    KORVA_Warning(".OPHELP stepping of %s from %g to %g by a factor of %g never reaches its end "
                  "(stepping ignored)\n",
                  op.mHelpName != nullptr ? op.mHelpName : "", op.mHelpValues[0], stop, factor);
    return 0;
}

int16_t op_Run(void *inWindow, int16_t inRequesting, int16_t *outWritten) {
    // A sweep checks and summarises its points itself, the first one included.
    bool checks = inRequesting != ANALYSIS_DC;
    if (checks)
        erc_ResetViolations(kAnalysisDc);
    // The comparison comes before the real analysis because it solves with every heuristic and
    // clears node voltages; the solve below then leaves the solver holding the result that is
    // reported. When no comparison is asked for, it counts as done.
    bool compared =
        !gCircuit.mOptions.mCompare || op_WriteConvergenceReport(inWindow, inRequesting) != 0;
    int16_t steppingUsed = 0;
    int32_t iterations = 0;
    int16_t result = op_TryHeuristics(inWindow, inRequesting, &steppingUsed, &iterations);
    if (result == OP_CONVERGED && checks) {
        erc_CheckPoint(kAnalysisDc, 0.0, 0.0, nullptr, nullptr);
        erc_ReportSummary(kAnalysisDc);
    }
    // Written for a failed analysis too, with the result code passed on to the file.
    int16_t written = op_WriteResultFiles(result, steppingUsed, 0, iterations);
    if (outWritten != nullptr)
        *outWritten = compared && written ? 1 : 0;
    return result;
}

int16_t op_WriteResultFiles(int16_t inResult, int16_t inStepping, int16_t inPowerup,
                            int32_t inIterations) {
    // The file becomes the report while it is written; the circuit's report comes back after.
    bool reportWasOpen = report_GetFile() != nullptr;
    int16_t written = op_WriteOperatingPointFile(gSession.mOperatingPoint, inResult, inStepping,
                                                 settings().mTryAll, inPowerup, inIterations);
    if (reportWasOpen)
        KORVA_OpenReportFile(gSession.mReport, 1);
    // A back-annotation file that cannot be written fails the analysis as this file does; without
    // a bias point they are left empty and the analysis has failed already.
    int16_t converged = settings().mConverged;
    // Each writer is called on the left of its &&, so one file that fails does not keep the others
    // from being written.
    bool annotated = backannot_WriteOpsbaFile(converged) != 0;
    annotated = backannot_WriteAtrFile(converged) != 0 && annotated;
    annotated = backannot_WritePadsAttrFile(converged) != 0 && annotated;
    // With a bias point all files must succeed. Without one, only the operating-point file decides
    // the answer.
    return written && (annotated || !converged) ? 1 : 0;
}

int16_t op_TryHeuristics(void *inWindow, int16_t inRequesting, int16_t *outSteppingUsed,
                         int32_t *outIterations) {
    T_OperatingPointSettings &op = settings();
    // Written as a negation so that NaN is replaced as well as zero and negative values. Limits of
    // 0 and 5 V give a step of 0.25 V; equal limits would give 0 and fall back to 1.
    if (!(op.mDeltaV > 0.0)) {
        op.mDeltaV = 0.05 * std::fabs(op.mVmax - op.mVmin);
        if (op.mDeltaV == 0.0)
            op.mDeltaV = 1.0;
    }
    // The prompt and the file name the heuristics, so they are bound before the first attempt.
    if (unknownCount() >= 2 && !heuristics_Bind())
        return OP_NOT_CONVERGED;
    // Checked once for all rows, so an endless schedule gives a single warning and each attempt
    // then runs without stepping.
    bool stepping = op.mHelpGiven && op_CheckSteppingSchedule();
    showAttemptPrompt();
    int16_t result = attemptRow(inWindow, inRequesting, stepping, outSteppingUsed, outIterations);
    if (result == OP_CONVERGED || result == OP_STOPPED || !op.mTryAll)
        return result;
    // The selected row has had its turn above, so the loop leaves it out.
    int16_t selected = op.mHeuristics;
    for (int16_t row = 0; row < kHeuristicsCount; row++) {
        if (row == selected)
            continue;
        // The setting stays at the last row tried. After success it names the row that worked, for
        // the result file and as the first choice of a later call; a caller that needs the old
        // selection must save it.
        op.mHeuristics = row;
        showAttemptPrompt();
        result = attemptRow(inWindow, inRequesting, stepping, outSteppingUsed, outIterations);
        if (result == OP_CONVERGED || result == OP_STOPPED)
            break;
    }
    return result;
}

int16_t op_Attempt(void *inWindow, int16_t inRequesting, int16_t inStepping,
                   int32_t *outIterations) {
    T_OperatingPointSettings &op = settings();
    // True from the second point of a continued sweep on. Such a point takes neither a file nor a
    // zero vector as its start but the stored solution of the point before.
    bool continuation = gCircuit.mDc.mPointIndex > 0 && gCircuit.mDc.mContinuation == 1;
    runstate_SetAnalogTime(0.0);
    logic_SetLogicTime(0.0);
    // Has to come before the starting vector is set below, since the relaxation clears vt.
    if (gCircuit.mRelax.mEnabled)
        op_PrepareRelaxation();
    // The option is in degrees Celsius: 27 becomes 300.15 K.
    double kelvin = gCircuit.mOptions.mTemperature.mValue + 273.15;
    vord_InitializeModules(kelvin);
    // A swept device value initialises its own device: the next point of a sweep at the same
    // temperature keeps the models as the previous point left them.
    if (!continuation || kelvin != sInitialisedKelvin)
        circuit_SetTemperature(kelvin);
    sInitialisedKelvin = kelvin;

    bool loaded = false;
    // The last operating point takes precedence over a bias file. A file that cannot be read is no
    // error: loaded stays false and the start is chosen as if none had been asked for.
    if (!continuation && op.mUseLastOp)
        loaded = op_ReadOperatingPointFile(gSession.mOperatingPoint);
    else if (!continuation && op.mUseBiasFile)
        loaded = op_ReadOperatingPointFile(op.mBiasFile);
    op.mStateLoaded = loaded ? 1 : 0;
    if (!loaded && unknownCount() > 0) {
        // Entry 0 is left alone. The test for a count above 0 keeps the subtraction from going
        // negative, which would turn into a huge size.
        size_t bytes = sizeof(double) * static_cast<size_t>(unknownCount() - 1);
        if (op.mResetState == 1 && !continuation) {
            memset(gSolver.vt + 1, 0, bytes);
            // The AMS initial values go in after the vector is filled, here and in the other
            // branch, or the fill would wipe them out.
            ams_SetInitialValues(gSolver.vt, 0);
        } else {
            memcpy(gSolver.vt + 1, gSolver.vtdc + 1, bytes);
            ams_SetInitialValues(gSolver.vt, 1);
        }
    }
    if (op.mUseLastOp || op.mUseBiasFile || op.mResetState)
        zmodule_ResetStates(kelvin);

    int16_t result = OP_CONVERGED;
    if (inStepping && op.mHelpTarget != nullptr) {
        // The stepped setting belongs to the circuit, so its own value is put back below even when
        // a step fails.
        double saved = op.mHelpTarget->mValue;
        double stop = op.mHelpValues[1];
        double factor = op.mHelpValues[2];
        // Each solve starts from the vt of the one before, which is what makes the next, slightly
        // changed circuit easier to solve. From 8 to 1 by 0.5 there are solves at 8, 4 and 2, then
        // one with the setting's own value.
        for (double value = op.mHelpValues[0]; steppingContinues(value, stop, factor);
             value *= factor) {
            op.mHelpTarget->mValue = value;
            result = op_SolveMixed(inWindow, inRequesting, outIterations, 1);
            if (result != OP_CONVERGED)
                break;
        }
        op.mHelpTarget->mValue = saved;
    }
    // The only result that counts is the one at the real value of the setting. It is skipped after
    // a failed step, whose result is returned instead.
    if (result == OP_CONVERGED)
        result = op_SolveMixed(inWindow, inRequesting, outIterations, 0);

    Z3AV_ResetAnalogBreak();
    vord_FinalizeModules();
    op.mConverged = result == OP_CONVERGED ? 1 : 0;
    // Module states are kept only from a converged solve, so a failed one does not replace the
    // last good ones.
    if (op.mConverged)
        zmodule_SaveStates();
    // Runs after a failure as well. Unless a file or a reset supplies the start, the next attempt
    // therefore begins where this one ended.
    op_StoreSolution();
    return result;
}

int16_t op_SolveMixed(void *inWindow, int16_t inRequesting, int32_t *outIterations,
                      int16_t inStepping) {
    *outIterations = 0;
    // The progress tick that every reset queues is no logic: a purely analog circuit solves once.
    bool logic = logic_HasLogicPart() || eventq_HoldsWork();
    if (logic && (!eventq_Reset() || !logic_InitializeDeltaCycles()))
        return OP_STOPPED;
    int16_t result = OP_CONVERGED;
    bool stable = false;
    int32_t pass = 0;
    // A circuit with logic only skips the Newton loop and leaves with the initial OP_CONVERGED.
    bool analog = unknownCount() >= 2;
    do {
        if (analog)
            result = op_NewtonLoop(inWindow, inRequesting, outIterations, inStepping);
        // Stays true unless both parts are present, so a purely analog or purely logic circuit
        // makes one pass.
        stable = true;
        if (logic && analog) {
            eventq_Reset();
            pass++;
            // Gives 1, 1, 1 and then 0: from the fourth pass on the interfaces are asked without
            // force, and their answers can end the loop.
            int16_t force = pass < kMixedPasses ? 1 : 0;
            // Both interfaces are evaluated whatever the first one answers.
            int16_t verilog = itf_EvaluateVerilog(0.0, force);
            int16_t vhdl = itf_EvaluateVhdl(0.0, force);
            stable = verilog && vhdl && pass >= kMixedPasses;
            // The pass that found both sides stable ran without force, so the interfaces are
            // evaluated once more with it before the delta cycles settle the logic.
            if (stable) {
                itf_EvaluateVerilog(0.0, 1);
                itf_EvaluateVhdl(0.0, 1);
            }
            if (!logic_InitializeDeltaCycles())
                return OP_STOPPED;
        }
        itf_SampleAnalogInputs();
    } while (result == OP_CONVERGED && !stable);

    logic_SetDomainSignal(inRequesting);
    if (analog) {
        // Devices compute their currents at the solution with every capacitor current gone.
        itf_ComputeAnalogOutputs();
        // The load below takes its step from these shared transient settings, so the start step is
        // saved and put back for a transient analysis that follows.
        T_TransientSettings &transient = gCircuit.mTransient;
        double step = transient.mHstart;
        transient.mHstart = kBigStep;
        transient.mHprime = kBigStep;
        copyVector(gSolver.vt_react, gSolver.vt);
        solver_LoadDevices(METHOD_BACKWARD_EULER, 1, 0, 0, 0, 1);
        transient.mHstart = step;
    }
    return result;
}

// Iterates until the solution holds or the heuristic gives up. *ioIterations is carried on and not
// reset, so the passes of a mixed solve share one count.
int16_t op_NewtonLoop(void *inWindow, int16_t inRequesting, int32_t *ioIterations,
                      int16_t inStepping) {
    int32_t count = unknownCount();
    if (count < 2)
        return OP_CONVERGED;
    const T_HeuristicsRow *row = heuristics_GetRow(settings().mHeuristics);
    if (row == nullptr)
        return OP_NOT_CONVERGED;
    const T_OperatingPointSettings &op = settings();
    memset(gSolver.vtm1, 0, sizeof(double) * static_cast<size_t>(count));
    // The base and both older iterates begin as copies of the start, so that the heuristic finds a
    // defined history without movement in its first iterations.
    copyVector(gSolver.vt_base, gSolver.vt);
    copyVector(gSolver.vtm2, gSolver.vt);
    copyVector(gSolver.vtm3, gSolver.vt);

    T_HeuristicsIteration iteration = {};
    iteration.mNodeCount = gCircuit.mNodeCount;
    iteration.mUnknownCount = count;
    iteration.mIteration = *ioIterations;
    // The loop has no iteration limit of its own. The limit is handed to the heuristic, whose
    // verdict must end the loop.
    iteration.mMaxIteration = op.mMaxIter;
    iteration.mBounded = op.mBounded;
    iteration.mVmin = op.mVmin;
    iteration.mVmax = op.mVmax;
    iteration.mDeltaV = op.mDeltaV;
    iteration.mImaxjunc = gCircuit.mOptions.mImaxjunc.mValue;
    iteration.mCurrentAccuracy = solver_CurrentAccuracy();
    // These pointers lead to the solver's own vectors, so whatever the heuristic writes through
    // them takes effect in the solver at once.
    iteration.ires = gSolver.ires;
    iteration.vt = gSolver.vt;
    iteration.mResidualVector = gSolver.vtm1;
    iteration.vt_base = gSolver.vt_base;
    iteration.mPrevious = gSolver.vtm2;
    iteration.mPrevious2 = gSolver.vtm3;
    row->mInit(&iteration);

    // Only a cold solve of the operating-point analysis itself applies the .NODESET values.
    int16_t cold = inRequesting == ANALYSIS_OP && *ioIterations == 0 && !op.mUseLastOp &&
                           !op.mUseBiasFile && !opInMultiRun()
                       ? 1
                       : 0;
    // The next point of a DC sweep keeps the previous point's order while its pivots hold.
    int16_t reorder = inRequesting == ANALYSIS_DC && gCircuit.mDc.mPointIndex > 0 &&
                              gCircuit.mDc.mContinuation == 1
                          ? 0
                          : 1;
    for (;;) {
        iteration.mIteration = ++*ioIterations;
        if (pumpsMessages()) {
            ui_PumpOneMessage();
            if (!gRunState.mRunning)
                return OP_STOPPED;
        }
        // The oldest vector is moved first, and both moves come before loadAndFactor renews
        // vt_base; in another order one iterate would be lost.
        copyVector(gSolver.vtm3, gSolver.vtm2);
        copyVector(gSolver.vtm2, gSolver.vt_base);
        int16_t notConverged = 0;
        int16_t failed = loadAndFactor(&iteration, cold, &reorder, &notConverged);
        if (failed != OP_CONVERGED)
            return failed;
        // The order found in the first iteration is reused by the later ones; loadAndFactor asks
        // for a new one itself when it fails.
        reorder = 0;
        // Solved in place: ires goes in as the residual and comes out as the Newton update.
        sparse_Solve(gSolver.mMatrix, gSolver.ires, gSolver.ires, nullptr, nullptr);
        // Kept with the opposite sign, and before the heuristic runs, because that has access to
        // ires and may change it.
        for (int32_t i = 0; i < count; i++)
            gSolver.mLastUpdate[i] = -gSolver.ires[i];
        int16_t verdict = row->mHeuristic(&iteration);
        ams_ClearPending();
        if (inRequesting == ANALYSIS_OP && !opInMultiRun())
            op_ShowIteration(inWindow, *ioIterations, inStepping, iteration.mWorstUnknown,
                             iteration.mResidual);
        // Three tests must all pass: the solver's own check, the residual, and the distance moved.
        // The costlier last one is evaluated only if the others hold.
        if (!notConverged)
            notConverged = iteration.mResidual > solver_CurrentAccuracy() || iterateMoved();
        // The .NODESET values act on the first load only; the later iterations are free to move
        // away from them.
        cold = 0;
        // The verdict is returned on convergence too, and callers compare it with the OP_ codes.
        // The two sets of values have to agree, with HEURISTICS_CONTINUE equal to OP_CONVERGED.
        if (!notConverged || verdict != HEURISTICS_CONTINUE)
            return verdict;
    }
}

void op_StoreSolution() {
    if (gSolver.vtdc != nullptr)
        copyVector(gSolver.vtdc, gSolver.vt);
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        T_LogicSignal *signal = signals.mSignals[i];
        // The current value is the one its hook reads: a variable's stored copy is not kept up
        // to date by its events, and assigning that copy would undo them.
        const s_Z3AVValue value = logic_ReadSignalValue(signal->mIndex);
        if (signal->mView.mAssign != nullptr)
            signal->mView.mAssign(signal->mView.mHandle, value);
        // The snapshot is what a run's traces start from and what the listings show.
        value_Store(&signal->mSnapshot, &value);
    }
    vord_SaveOperatingPoint();
}

// Gives the logic a first state that matches an analog part at zero. The outputs are computed
// before the vectors are cleared, and the inputs sampled after, so the logic sees the zeros.
void op_PrepareRelaxation() {
    if (gRunState.mAnalysisKind != ANALYSIS_OP)
        return;
    itf_ComputeAnalogOutputs();
    size_t bytes = sizeof(double) * static_cast<size_t>(unknownCount());
    for (double *vector : {gSolver.ires, gSolver.vtm2, gSolver.vtm1, gSolver.vt})
        memset(vector, 0, bytes);
    eventq_Reset();
    logic_InitializeDeltaCycles();
    itf_SampleAnalogInputs();
    eventq_Reset();
    itf_DriveLogic();
    // A second round of delta cycles is needed only if driving the logic has queued events.
    if (!gEventQueue.mEmpty)
        logic_InitializeDeltaCycles();
}

void op_ShowIteration(void *inWindow, int32_t inIteration, int16_t inStepping, int32_t inWorst,
                      double inResidual) {
    const char *name = solver_GetUnknownName(inWorst);
    const char *stepped = settings().mHelpName != nullptr ? settings().mHelpName : "";
    if (gBatchMode) {
        if (isatty(STDOUT_FILENO)) {
            int length = static_cast<int>(strlen(name));
            // The line is overwritten in place, so the name is padded to the longer of the two:
            // after "node12" the name "n1" is printed six characters wide and leaves no remains.
            int width = length > sLastNameLength ? length : sLastNameLength;
            sLastNameLength = length;
            printf("Iteration: %4d, residual: % .3e, on: %-*s\r", inIteration, inResidual, width,
                   name);
        } else if (inStepping) {
            printf("Iteration %4d, stepping %s = %.3e, residual % .3e on %s\n", inIteration,
                   stepped, steppedValue(), inResidual, name);
        } else {
            printf("Iteration %4d, residual % .3e on %-s\n", inIteration, inResidual, name);
        }
        // The terminal line ends in a carriage return and not a newline, so without the flush it
        // could stay in the buffer.
        fflush(stdout);
        return;
    }
    char text[512];
    if (inStepping)
        snprintf(text, sizeof text,
                 "Operating point iteration %4d, stepping %s = %.3e, residual % .3e on %s",
                 inIteration, stepped, steppedValue(), inResidual, name);
    else
        snprintf(text, sizeof text, "Operating point iteration %4d, residual % .3e on %-s",
                 inIteration, inResidual, name);
    if (!settings().mMonitorOp || gRunMode != RUNMODE_PLAIN || inWindow == nullptr) {
        KORVA_SetMessageInPromptBar("%s", text);
        return;
    }
    // The window is updated at iterations 1, 6, 11 and so on.
    if (inIteration % 5 != 1)
        return;
    int16_t row = settings().mHeuristics;
    const char *description = heuristics_GetDescription(row);
    char heuristic[256];
    if (row == 4)
        snprintf(heuristic, sizeof heuristic, "%s heuristics with delta-v=%.3lg",
                 description != nullptr ? description : "", settings().mDeltaV);
    else
        snprintf(heuristic, sizeof heuristic, "%s heuristics",
                 description != nullptr ? description : "");
    opwindow_ShowIteration(inWindow, heuristic, text);
}

int16_t op_WriteConvergenceReport(void *inWindow, int16_t inRequesting) {
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".cop") != 0)
        return 0;
    T_ResultFile report;
    FILE *file = result_OpenFile(report, path, false);
    if (file == nullptr)
        return 0;
    T_OperatingPointSettings &op = settings();
    int16_t savedHeuristics = op.mHeuristics;
    int16_t savedTryAll = op.mTryAll;
    // With the other rows switched off, each call of op_TryHeuristics below tests just the row set
    // for it. Both settings are restored at the end, so that op_Run continues with the user's
    // choice.
    op.mTryAll = 0;
    int32_t nodes = gCircuit.mNodeCount;
    // One block of nodes + 1 values per heuristic, so that node numbers index it directly and
    // entry 0 of each block stays unused. With 3 nodes, node 1 of row 2 is at 2 * 4 + 1 = 9.
    auto *voltages = static_cast<double *>(
        calloc(static_cast<size_t>(kHeuristicsCount) * (nodes + 1), sizeof(double)));
    const char *descriptions[kHeuristicsCount] = {};
    bool failed[kHeuristicsCount] = {};
    int width = 0;
    for (int32_t n = 1; n <= nodes; n++)
        width = std::max(
            width, static_cast<int>(strlen(nametable_GetRecord(&gCircuit.mAnalogNodes, n)->mName)));
    for (int16_t row = 0; row < kHeuristicsCount && voltages != nullptr; row++) {
        op.mHeuristics = row;
        int16_t stepping = 0;
        int32_t iterations = 0;
        failed[row] = op_TryHeuristics(inWindow, inRequesting, &stepping, &iterations) != 0;
        descriptions[row] = heuristics_GetDescription(row);
        for (int32_t n = 1; n <= nodes; n++) {
            // Taken whether or not the row converged; the table prints both kinds and marks the
            // failed ones in its heading.
            voltages[row * (nodes + 1) + n] = gSolver.vt[n];
            gSolver.vt[n] = 0.0;
        }
    }
    if (voltages != nullptr) {
        fprintf(file, "%*s", width + 4, " ");
        for (int16_t row = 0; row < kHeuristicsCount; row++)
            fprintf(file, "%20s", descriptions[row]);
        fprintf(file, "\n%*s", width + 4, "");
        for (int16_t row = 0; row < kHeuristicsCount; row++)
            fprintf(file, failed[row] ? "      NOT CONVERGED " : "      CONVERGED     ");
        fprintf(file, "\n");
        double voltageAccuracy = solver_VoltageAccuracy();
        double currentAccuracy = solver_CurrentAccuracy();
        for (int32_t n = 1; n <= nodes; n++) {
            fprintf(file, "V(%*s)", width, nametable_GetRecord(&gCircuit.mAnalogNodes, n)->mName);
            double lowest = voltages[n];
            double highest = voltages[n];
            for (int16_t row = 0; row < kHeuristicsCount; row++) {
                double v = voltages[row * (nodes + 1) + n];
                fprintf(file, "%20e", v);
                if (!failed[row]) {
                    lowest = std::fmin(lowest, v);
                    highest = std::fmax(highest, v);
                }
            }
            double spread = highest - lowest;
            if (spread > currentAccuracy) {
                // The number of stars grows with the natural logarithm of the disagreement: a
                // spread of 1e-3 V at an accuracy of 1e-6 V gives ln(1000) + 1 = 7.9, hence 8
                // stars.
                double stars = std::ceil(std::log(spread / voltageAccuracy) + 1.0);
                fprintf(file, "      ");
                for (int k = 0; k < stars; k++)
                    fputc('*', file);
            }
            fprintf(file, "\n");
        }
    }
    free(voltages);
    int16_t written = result_CloseFile(report);
    op.mHeuristics = savedHeuristics;
    op.mTryAll = savedTryAll;
    return written;
}
