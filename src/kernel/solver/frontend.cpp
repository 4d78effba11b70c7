/*
 * Drives one analysis from start to finish: it solves the operating point when needed, opens the
 * window and result files, runs the solver and closes everything again. DC, powerup, AC, noise and
 * math each describe themselves in a constant T_FrontEnd and pass it to runFrontEnd, which calls
 * operatingPointFirst for the members that need one and then runMember. The operating point has
 * its own shorter sequence in analysis_RunOp, entered directly or through operatingPointFirst. The
 * steps share gRunState, for the kind being run and the running and failed flags, and
 * gCircuit.mOperatingPoint.mStale, which tells a later AC or noise run to solve again. The solver
 * work runs inside recovery_Guard, so the closing steps also follow a run that was broken off.
 */
#include "kernel/solver/frontend.h"
#include "kernel/results/output.h"

#include <sys/stat.h>

#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/core/editors.h"
#include "kernel/core/options.h"
#include "kernel/core/recovery.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/core/ui.h"
#include "kernel/logic/signal.h"
#include "kernel/results/export.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/op.h"
#include "kernel/solver/opfile.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

constexpr int32_t kCommandShowReport = 316;

// Set by report_Close and kept after the file is deleted, so the answer outlives the report
// itself.
int16_t sReportNotEmpty = 0;

// One member of the frame: what differs between the analyses.
struct T_FrontEnd {
    int16_t mKind;
    const int16_t
        *mOpFirst; // the analysis's own op-first flag; null when it needs no operating point
    int16_t mPreHook;
    int16_t mPostHook;
    // When set, the pre-sweep and post-sweep hooks also fire, but only in RUNMODE_SWEEP and not in
    // other multi-run modes.
    bool mSweepHooks;
    // When set, results are exported after the run unless it belongs to a multi-run.
    bool mExport;
    const char *mNoWindow;
    const char *mQuestion; // asked in window mode when the operating point failed
    // Returns nonzero when the solver reached its end. The small run functions below adapt the
    // solvers to this one signature and drop the arguments a solver does not take.
    int16_t (*mRun)(void *inWindow, ViewerWindowContext *inContext, int16_t inSuperpose);
};

// Covers every mode but the plain one, so a sweep counts as a multi-run too. It silences dialogs
// and exports that would otherwise repeat for each run.
bool inMultiRun() {
    return gRunMode != RUNMODE_PLAIN;
}

bool inSweep() {
    return gRunMode == RUNMODE_SWEEP;
}

// Kind 0 means that no analysis is current. It leaves mLastAnalysisKind alone, so the last kind
// stays known after the run has ended.
void setAnalysis(int16_t inKind) {
    gRunState.mAnalysisKind = inKind;
    if (inKind != 0)
        gRunState.mLastAnalysisKind = inKind;
}

// The operating point an AC or noise analysis starts from: true when the analysis may run.
bool operatingPointFirst(const T_FrontEnd &inMember) {
    // The kind is the operating point's from here on. runMember sets the member's own kind later,
    // and runFrontEnd clears it when the answer is false.
    setAnalysis(ANALYSIS_OP);
    // Any one of three reasons is enough: a stale solution, the analysis's own flag, or logic
    // parts in the circuit. The flag is read through its pointer, so members without one must not
    // come here.
    bool needed = gCircuit.mOperatingPoint.mStale || *inMember.mOpFirst || logic_HasLogicPart();
    if (!needed || analysis_RunOp(inMember.mKind, 0))
        return true;
    // The order of these tests matters: the force option lets even a batch run go on after a
    // failed operating point, while an unforced batch run stops here without a question that
    // nobody could answer.
    if (gOptions.mForce)
        return true;
    if (gBatchMode)
        return false;
    // Any answer other than No lets the analysis run.
    return KORVA_MessageBox(KORVA_BOX_WARNING | KORVA_BOX_YES_NO, "%s", inMember.mQuestion) !=
           KORVA_BOX_ANSWER_NO;
}

// Steps 2 to 11 of the frame; 1 when the analysis ran to its end.
int16_t runMember(const T_FrontEnd &inMember, int16_t inSuperpose) {
    // The kind is set again because the operating point step, if it ran, left it at the operating
    // point or at 0.
    setAnalysis(inMember.mKind);
    report_OpenForAnalysis();
    ui_RunHook(kHookPreAnalysis);
    if (inMember.mSweepHooks && inSweep())
        ui_RunHook(kHookPreSweep);
    ui_RunHook(inMember.mPreHook);
    void *window = nullptr;
    // The run's window takes the range of the settings it runs with.
    analysis_SetDefaultXRange(inMember.mKind);
    ViewerWindowContext *context = viewer_BeginAnalysis(inMember.mKind, &window);
    // A missing window ends the run only in interactive use; a batch run carries on with a null
    // window, which is then handed to the member.
    if (window == nullptr && !gBatchMode) {
        KORVA_Error("%s", inMember.mNoWindow);
        gRunState.mRunning = 0;
        setAnalysis(0);
        return 0;
    }
    // Powerup counts as a fresh operating point. The flag is cleared before the run and raised
    // again below if the run is broken off.
    if (inMember.mKind == ANALYSIS_POWERUP)
        gCircuit.mOperatingPoint.mStale = 0;
    int16_t finished = 0;
    // Opening the files belongs to the guarded work too, so a break during preparation is caught
    // in the same way as one in the solver. The lambda writes finished by reference, which keeps
    // the result reachable after the guard.
    auto work = [&] {
        analysis_Prepare(context, inMember.mKind, window, inSuperpose);
        finished = inMember.mRun(window, context, inSuperpose);
    };
    gRunState.mRunning = 1;
    int16_t returned = recovery_Guard(work);
    gRunState.mRunning = 0;
    // A zero from the guard means that the work did not return normally, so whatever finished
    // holds is discarded.
    if (!returned) {
        finished = 0;
        if (inMember.mKind == ANALYSIS_POWERUP)
            gCircuit.mOperatingPoint.mStale = 1;
    }
    trace_CloseStreams(inMember.mKind);
    // Results that could not be written in full fail the analysis, whichever it is.
    if (!output_CloseMasterFile(inMember.mKind))
        finished = 0;
    // The export is tried whether or not the run finished. A failed export turns a finished run
    // into a failed one.
    if (inMember.mExport && !inMultiRun() &&
        !output_ExportAfterAnalysis(inMember.mKind, gCircuit.mOptions.mDigits))
        finished = 0;
    setAnalysis(0);
    // A stop signal marks the run as failed even when the member reported a normal end. The flag
    // is settled before the window's closing step, whose own failure lowers only the return value.
    gRunState.mFailed = !finished || gStopSignal != 0;
    if (!viewer_EndAnalysis(inMember.mKind, window, context))
        finished = 0;
    // After a DC analysis the stored operating point is no longer taken as current, so the next AC
    // or noise run solves it again through operatingPointFirst.
    if (inMember.mKind == ANALYSIS_DC)
        gCircuit.mOperatingPoint.mStale = 1;
    if (inMember.mKind == ANALYSIS_POWERUP)
        editors_OpenFile(1, gSession.mOperatingPoint);
    ui_RunHook(inMember.mPostHook);
    if (inMember.mSweepHooks && inSweep())
        ui_RunHook(kHookPostSweep);
    ui_RunHook(kHookPostAnalysis);
    return finished;
}

// The whole frame around a member.
int16_t runFrontEnd(const T_FrontEnd &inMember, int16_t inSuperpose) {
    // Stays 0 when the operating point step refuses the run. The report is finished on both paths.
    int16_t finished = 0;
    if (inMember.mOpFirst == nullptr || operatingPointFirst(inMember))
        finished = runMember(inMember, inSuperpose);
    else
        setAnalysis(0);
    report_Finish();
    return finished;
}

// The DC solver gets a null window and works from the context alone.
int16_t runDc(void *, ViewerWindowContext *inContext, int16_t) {
    return dc_Run(nullptr, inContext);
}
int16_t runPowerup(void *inWindow, ViewerWindowContext *inContext, int16_t) {
    return powerup_Run(inWindow, inContext);
}
int16_t runAc(void *inWindow, ViewerWindowContext *, int16_t) {
    return ac_Run(inWindow);
}
int16_t runNoise(void *inWindow, ViewerWindowContext *, int16_t) {
    return noise_Run(inWindow);
}
// The solver's last argument is the inverse of the superpose flag: 0 is passed on as 1, and any
// other value as 0.
int16_t runMath(void *inWindow, ViewerWindowContext *inContext, int16_t inSuperpose) {
    return math_Run(inWindow, inContext, inSuperpose == 0 ? 1 : 0);
}

} // namespace

int16_t report_Open(int16_t inAppend) {
    if (KORVA_OpenReportFile(gSession.mReport, inAppend))
        return 1;
    viewer_ErrorDialog(gSession.mReport, VIEWER_TEXT_FILE_OPEN);
    return 0;
}

int32_t report_Close() {
    KORVA_CloseReportFile();
    struct stat status = {};
    // The size is taken after the close. A file whose status cannot be read counts as empty, and
    // its removal is attempted as well.
    int32_t size = stat(gSession.mReport, &status) == 0 ? static_cast<int32_t>(status.st_size) : 0;
    sReportNotEmpty = size > 0 ? 1 : 0;
    if (size == 0)
        remove(gSession.mReport);
    return size;
}

int16_t report_WasNotEmpty() {
    return sReportNotEmpty;
}

// Each analysis starts a fresh report, but a batch run loads and analyses in one go and its
// user reads the report afterwards: there the load's messages are kept.
int16_t report_OpenForAnalysis() {
    return report_Open(gBatchMode ? 1 : 0);
}

void report_Finish() {
    // The close must come first, because it sets the flag that the next test reads.
    report_Close();
    if (report_WasNotEmpty() && !inMultiRun())
        ui_DispatchCommand(kCommandShowReport, 0);
}

bool analysis_WasRefused(int16_t inKind, const char *inAnalysis) {
    struct T_SetUp {
        int16_t mKind;
        const char *mDirective;
    };
    static const T_SetUp kDirectives[] = {{ANALYSIS_POWERUP, ".POWERUP"},
                                          {ANALYSIS_DC, ".DC"},
                                          {ANALYSIS_TRAN, ".TRAN"},
                                          {ANALYSIS_AC, ".AC"},
                                          {ANALYSIS_NOISE, ".NOISE"}};
    // The first refused directive that applies is reported and ends the search. For a noise
    // analysis with .AC and .NOISE both refused, the message names .AC, which stands earlier in
    // the table. Kinds without a row, such as math, are never refused here.
    for (const T_SetUp &setUp : kDirectives) {
        bool setsUp =
            setUp.mKind == inKind || (setUp.mKind == ANALYSIS_AC && inKind == ANALYSIS_NOISE);
        if (setsUp && gCircuit.mRefused[setUp.mKind]) {
            KORVA_Error("the %s directive was refused at load (see the load report). Unable to "
                        "run a %s analysis.\n",
                        setUp.mDirective, inAnalysis);
            return true;
        }
    }
    return false;
}

namespace {

void (*sTraceOffer)(void *inWindow, int16_t inKind) = nullptr;

} // namespace

bool analysis_UseTraceOffer(void (*inOffer)(void *inWindow, int16_t inKind)) {
    sTraceOffer = inOffer;
    return true;
}

void analysis_Prepare(ViewerWindowContext *inContext, int16_t inKind, void *inWindow,
                      int16_t inSuperpose) {
    // The user chooses what to watch before the streams of the traces open; only the first run
    // of a series asks.
    if (inContext != nullptr && !gBatchMode && sTraceOffer != nullptr && gRunState.mRunIndex == 0 &&
        inKind >= kAnalysisPowerup && inKind <= kAnalysisNoise && viewer_GetGraphCount(inKind) == 0)
        sTraceOffer(inWindow, inKind);
    // A reload made the traces afresh: they take the earlier runs back before the new one.
    if (inSuperpose)
        analysis_ExtractSavedTraces(inKind);
    trace_OpenStreams(inKind, inSuperpose);
    output_OpenMasterFile(inKind, inSuperpose);
    // Without a context there is nothing to draw, but the streams and the master file have already
    // been asked for above, so results do not depend on a window.
    if (inContext == nullptr || inKind == kAnalysisOperatingPoint)
        return;
    // The window shows the empty frame of the run, and its traces start from their first point.
    viewer_UpdateGraphScrollBar(inWindow, inContext);
    viewer_RedrawWindow(inWindow, inContext, -1);
    viewer_LayoutTraces(inContext);
    // The step marker and the progress tick start afresh with the run's frame.
    viewer_InitTimestepMarker(inContext);
}

int16_t analysis_ExtractSavedTraces(int16_t inKind) {
    // Serves only the test for existence; the extraction below is given the kind and not this
    // path.
    char path[KORVA_PATH_SIZE];
    if (!result_FindCircuitFile(inKind, path))
        return 1;
    platform_SetCursorShape(kCursorWait);
    int16_t filled = trace_ExtractAfterAnalysis(inKind, nullptr);
    platform_SetCursorShape(kCursorArrow);
    return filled;
}

// inKind is the analysis that needs the solution, or ANALYSIS_OP for a run of its own, while the
// window and the current kind are the operating point's in both cases. Nonzero inFlags makes this
// call open and finish its own report; operatingPointFirst passes 0 because its frame finishes the
// report.
int16_t analysis_RunOp(int16_t inKind, int16_t inFlags) {
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    setAnalysis(ANALYSIS_OP);
    void *window = nullptr;
    ViewerWindowContext *context = viewer_BeginAnalysis(ANALYSIS_OP, &window);
    op.mStale = 0;
    op.mOutdated = 0;
    bool reportOpened = inFlags && report_OpenForAnalysis();
    int16_t wasRunning = gRunState.mRunning;
    gRunState.mRunning = 1;
    // Starting from not converged means that a solve broken off before it returns is reported like
    // one that failed to converge.
    int16_t result = OP_NOT_CONVERGED;
    int16_t written = 0;
    auto work = [&] { result = op_Run(window, inKind, &written); };
    bool jumped = !recovery_Guard(work);
    if (jumped)
        op.mStale = 1;
    // The earlier value comes back only if the flag is still set. If it was cleared during the
    // solve, it stays cleared for the caller.
    if (gRunState.mRunning)
        gRunState.mRunning = wasRunning;
    if (result == OP_NOT_CONVERGED && !inMultiRun()) {
        if (op.mTryAll)
            KORVA_MessageBox(
                KORVA_BOX_ERROR, "Operating point convergence not reached.\n%s\n\n%s",
                "None of the heuristics could achieve operating point convergence.",
                "To achieve convergence, modify the stepping settings or try a Powerup "
                "analysis.");
        else
            KORVA_MessageBox(KORVA_BOX_ERROR, "Operating point convergence not reached.\n%s\n\n%s",
                             "The selected heuristics could not achieve operating point "
                             "convergence.",
                             "To achieve convergence, select a different heuristics, modify the "
                             "stepping settings or try a Powerup analysis.");
    }
    if (reportOpened)
        report_Finish();
    setAnalysis(0);
    gRunState.mFailed = jumped || !written;
    if (!viewer_EndAnalysis(ANALYSIS_OP, window, context))
        written = 0;
    // A failed solve opens the operating point file in every mode; a successful one does so only
    // for a run of its own outside a multi-run.
    if (result == OP_NOT_CONVERGED || (inKind == ANALYSIS_OP && !inMultiRun()))
        editors_OpenFile(1, gSession.mOperatingPoint);
    // Relaxation mode keeps the full Newton solve, whose convergence flag holds there too.
    if (jumped || !op.mConverged || !written)
        return 0;
    return 1;
}

int16_t analysis_RunDc(int16_t inSuperpose) {
    if (analysis_WasRefused(ANALYSIS_DC, "DC"))
        return 0;
    // An empty sweep name means that no DC settings exist, which is a different case from a
    // refused directive.
    if (gCircuit.mDc.mName[0] == '\0') {
        KORVA_Error("no DC analysis parameters are defined. Unable to run a DC analysis.\n");
        return 0;
    }
    gRunState.mDcSweptName = gCircuit.mDc.mName;
    static const T_FrontEnd kDc = {ANALYSIS_DC,
                                   nullptr,
                                   kHookPreDc,
                                   kHookPostDc,
                                   true,
                                   true,
                                   "can't create graphic window. Unable to run a DC analysis.\n",
                                   nullptr,
                                   runDc};
    return runFrontEnd(kDc, inSuperpose);
}

int16_t analysis_RunPowerup(int16_t inSuperpose) {
    if (analysis_WasRefused(ANALYSIS_POWERUP, "PowerUp"))
        return 0;
    static const T_FrontEnd kPowerup = {
        ANALYSIS_POWERUP,
        nullptr,
        kHookPrePowerup,
        kHookPostPowerup,
        false,
        false,
        "can't create graphic window. Unable to run a PowerUp analysis.\n",
        nullptr,
        runPowerup};
    return runFrontEnd(kPowerup, inSuperpose);
}

int16_t analysis_RunAc(int16_t inSuperpose) {
    if (analysis_WasRefused(ANALYSIS_AC, "Small Signal"))
        return 0;
    // The description is built once, but it holds the address of the op-first flag and not its
    // value, so a setting changed between runs takes effect.
    static const T_FrontEnd kAc = {
        ANALYSIS_AC,
        &gCircuit.mAc.mOpFirst,
        kHookPreAc,
        kHookPostAc,
        true,
        true,
        "can't create graphic window. Unable to run a Small Signal analysis.\n",
        "Operating point analysis failed. Do you want to try to run the small-signal analysis?",
        runAc};
    return runFrontEnd(kAc, inSuperpose);
}

int16_t analysis_RunNoise(int16_t inSuperpose) {
    if (analysis_WasRefused(ANALYSIS_NOISE, "Noise"))
        return 0;
    static const T_FrontEnd kNoise = {
        ANALYSIS_NOISE,
        &gCircuit.mNoise.mOpFirst,
        kHookPreNoise,
        kHookPostNoise,
        true,
        true,
        "can't create graphic window. Unable to run a Noise analysis.\n",
        "Operating point analysis failed. Do you want to try to run the noise analysis?",
        runNoise};
    return runFrontEnd(kNoise, inSuperpose);
}

int16_t analysis_RunMath(int16_t inSuperpose) {
    // Math has no set-up directive, so there is no refusal to test before the frame starts.
    static const T_FrontEnd kMath = {
        ANALYSIS_MATH,
        nullptr,
        kHookPreMath,
        kHookPostMath,
        false,
        false,
        "can't create graphic window. Unable to run a Math analysis.\n",
        nullptr,
        runMath};
    return runFrontEnd(kMath, inSuperpose);
}

void analysis_SetDefaultXRange(int32_t inKind) {
    const T_Circuit &c = gCircuit;
    const T_TransientSettings &transient = c.mTransient;
    double start = 0.0;
    double end = 1.0;
    switch (inKind) {
    case ANALYSIS_POWERUP:
        start = transient.mDisplayStart;
        end = c.mPowerup.mDuration;
        break;
    case ANALYSIS_DC:
        start = c.mDc.mStart;
        end = c.mDc.mStop;
        break;
    case ANALYSIS_AC:
    // Noise takes its frequency range from the AC settings, in line with analysis_WasRefused,
    // where .AC sets up noise too.
    case ANALYSIS_NOISE:
        start = c.mAc.mFstart;
        end = c.mAc.mFstop;
        break;
    case ANALYSIS_TRAN:
        start = transient.mDisplayStart;
        end = transient.mDuration;
        break;
    case kEyeDiagramKind:
        start = transient.mDisplayStart;
        end = transient.mDuration - transient.mDisplayStart;
        break;
    default:
        // Kinds outside the result arrays leave before anything is written; the remaining ones
        // keep the range 0 to 1.
        if (inKind < 0 || inKind >= kTraceResultKinds)
            return;
        break;
    }
    gResultLists.mXStart[inKind] = start;
    gResultLists.mXEnd[inKind] = end;
    // The sweeps' axes follow their decade or linear grids.
    if (inKind == ANALYSIS_DC || inKind == ANALYSIS_AC || inKind == ANALYSIS_NOISE)
        gResultLists.mLogX[inKind] = c.mLogAxis[inKind];
}
