#include "kernel/solver/analyses.h"

#include "kernel/core/circuit.h"
#include "kernel/results/export.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/tracestream.h"
#include "kernel/shell/hooks.h"
#include "kernel/solver/analysis_standin.h"
#include "kernel/solver/dc.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/runstate.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"

// STANDIN: the other analyses and the multi-run loops are not built yet. Each says so and
// fails, so that a batch run that asks for one ends with a failure.

namespace {

int16_t notAvailable(const char *inAnalysis) {
    KORVA_Error("%s analysis is not available yet\n", inAnalysis);
    return 0;
}

// STANDIN: the front end of the analyses (hooks, report file, recovery point, result files,
// window) comes with the analysis front ends; this is its batch road for DC and power-up.
template <typename Run>
int16_t runFrontEnd(int16_t inKind, int16_t inSuperpose, int16_t inPreHook, int16_t inPostHook,
                    Run inRun) {
    gRunState.mAnalysisKind = inKind;
    report_Open(0);
    hook_Run(kHookPreAnalysis);
    hook_Run(inPreHook);
    void *window = nullptr;
    ViewerWindowContext *context = viewer_BeginAnalysis(inKind, &window);
    analysis_Prepare(context, inKind, window, inSuperpose);
    int16_t done = inRun(window, context);
    trace_CloseStreams(inKind);
    output_CloseMasterFile(inKind);
    if (gRunMode == RUNMODE_PLAIN && inKind != kAnalysisPowerup)
        output_ExportAfterAnalysis(inKind, gCircuit.mOptions.mDigits);
    gRunState.mAnalysisKind = 0;
    viewer_EndAnalysis(inKind, window, context);
    hook_Run(inPostHook);
    hook_Run(kHookPostAnalysis);
    report_Close();
    return done;
}

} // namespace

int16_t analysis_RunOp(int16_t, int16_t) {
    return notAvailable("Operating point");
}

int16_t analysis_RunDc(int16_t inSuperpose) {
    T_Circuit &c = gCircuit;
    if (c.mDc.mName[0] == '\0') {
        KORVA_Error("no DC analysis parameters are defined. Unable to run a DC analysis.");
        return 0;
    }
    gRunState.mDcSweptName = c.mDc.mName;
    int16_t converged =
        runFrontEnd(kAnalysisDc, inSuperpose, kHookPreDc, kHookPostDc,
                    [](void *inWindow, ViewerWindowContext *inContext) -> int16_t {
                        dc_Run(inWindow, inContext);
                        return gCircuit.mOperatingPoint.mConverged;
                    });
    c.mOperatingPoint.mStale = 1;
    return converged;
}

int16_t analysis_RunPowerup(int16_t inSuperpose) {
    gCircuit.mOperatingPoint.mStale = 0;
    return runFrontEnd(kAnalysisPowerup, inSuperpose, kHookPrePowerup, kHookPostPowerup,
                       powerup_Run);
}

int16_t analysis_RunAc(int16_t) {
    return notAvailable("Small signal");
}
int16_t analysis_RunNoise(int16_t) {
    return notAvailable("Noise");
}
int16_t runs_RunSweep(int16_t) {
    return notAvailable("Sweep");
}
int16_t runs_RunMonteCarlo(int16_t, int16_t) {
    return notAvailable("Monte Carlo");
}
