// The run-time display of an analysis. Without windows (batch mode) it is the run's title, one
// progress line per percent of a transient, and the end text of each analysis.
#include "kernel/viewer/rundisplay.h"
#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/logic/udg.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/cputime.h"
#include "kernel/core/editors.h"
#include "kernel/core/params.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/core/ui.h"
#include "kernel/logic/delta.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/measure.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/random.h"
#include "platform/windowing.h"

namespace {

T_RunDisplayServices sRunServices = {};

// The last display time passed on the grid of display steps, not the time of the last point shown.
// viewer_ShowProgress adds the step to it to find when the next display is due.
double sLastDisplayTime = 0.0;
int32_t sLastPercent = 0;
// The clock at the run's first progress text, for the time-to-end estimate.
std::chrono::steady_clock::time_point sRunStart;
// The automatic vertical fit: its interval in percent and the percentage of the last fit.
int32_t sAutofitInterval = 200;
int32_t sLastFitPercent = 0;

// The cast cuts towards zero, so the half is added on the value's own side first: 2.5 gives 3 and
// -2.5 gives -3.
int32_t rundisplayRoundHalfAway(double inValue) {
    return static_cast<int32_t>(inValue < 0.0 ? inValue - 0.5 : inValue + 0.5);
}

// The run's place in its Monte Carlo, sweep or imbalance loop, for the progress text.
std::string runSuffix() {
    // The texts begin with a space because they are appended straight to "Transient". mRunIndex
    // counts from 0 and is shown from 1: index 2 of 10 runs reads "3/10".
    const T_AnalysisRunState &run = gRunState;
    char text[512];
    switch (gRunMode) {
    case RUNMODE_PLAIN:
        return "";
    case RUNMODE_MONTECARLO:
        snprintf(text, sizeof text, " Monte Carlo %d/%d", run.mRunIndex + 1, run.mRunCount);
        break;
    case RUNMODE_IMBALANCE_ALL:
        snprintf(text, sizeof text, " Rand = %d", static_cast<int32_t>(KORVA_GetRandomSeed()));
        break;
    case RUNMODE_SWEEP: {
        const T_Param *param = param_GetEntry(&gCircuit.mParams, gCircuit.mSweep.mParamIndex);
        char value[64];
        snprintf(text, sizeof text, " Sweep %s = %s (%d/%d)", param != nullptr ? param->mKey : "",
                 KORVA_ConvertE3toK(gCircuit.mSweep.mValue, value, -1), run.mRunIndex + 1,
                 run.mRunCount);
        break;
    }
    default:
        snprintf(text, sizeof text, " Imbalance Locate %d/%d", run.mRunIndex + 1, run.mRunCount);
        break;
    }
    return text;
}

} // namespace

std::string viewer_KindTitle(int16_t inKind) {
    // Indexed by gRunMode, so the order must follow the run mode values: plain first, sweep last,
    // and between them Monte Carlo and three modes that share one word.
    static const char *const kSuffixes[] = {
        "",      " Monte Carlo", " Imbalance Locate", " Imbalance Locate", " Imbalance Locate",
        " Sweep"};
    std::string suffix =
        gRunMode >= RUNMODE_PLAIN && gRunMode <= RUNMODE_SWEEP ? kSuffixes[gRunMode] : "";
    switch (inKind) {
    case kAnalysisPowerup:
        return "Power Up" + suffix;
    case kAnalysisDc:
        return "DC Transfer" + suffix + " - " +
               (gRunState.mDcSweptName != nullptr ? gRunState.mDcSweptName : "");
    case kAnalysisAc:
        return "Small Signal" + suffix;
    case kAnalysisTransient:
        return "Transient" + suffix;
    case kAnalysisNoise:
        return "Noise" + suffix;
    case kAnalysisMath:
        return "Math" + suffix;
    case 8:
        return "Fast Fourier Transform" + suffix;
    case 9:
        return "Eye Diagram" + suffix;
    case 10:
        return "Generic" + suffix;
    default:
        return "";
    }
}

namespace {

// The prompt bar's progress text and the status bar's progress of a transient in a window.
void rundisplay_ShowPromptProgress(int32_t inPercent, int32_t inLocal, int32_t inGlobal) {
    const T_RunStatistics &run = gRunStatistics;
    int32_t index = gRunState.mRunIndex;
    int32_t count = gRunState.mRunCount > 0 ? gRunState.mRunCount : 1;
    // The first report of the first run starts the clock and has nothing to estimate from. Later
    // runs at 0 % take the other branch, so the estimate covers the whole loop.
    if (index == 0 && inPercent == 0) {
        sRunStart = std::chrono::steady_clock::now();
        KORVA_SetMessageInPromptBar(
            "Transient%s: %2d %% done; Tp: %5g; It: %5g; Sb: %5g; Lai: 0; Gai: 0",
            runSuffix().c_str(), inPercent, run.mPointsCounted, run.mIterations,
            run.mReductionsConvergence);
    } else {
        double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sRunStart)
                .count();
        double done = inPercent + index * 100.0;
        // Time used, in seconds, times the percents left over the percents done, both summed over
        // the runs. In run index 1 of 4 at 50 %, 150 are done and 250 are left: 30 s used give 50
        // s to go.
        double toEnd =
            done > 0.0 ? elapsed * 0.001 * ((count - index) * 100.0 - inPercent) / done : 0.0;
        KORVA_SetMessageInPromptBar("Transient%s: %2d %% done; Time to End: %.1fsec.; Tp: %5g; "
                                    "It: %5g; Sb: %5g; Lai: %2d; Gai: %2d",
                                    runSuffix().c_str(), inPercent, toEnd, run.mPointsCounted,
                                    run.mIterations, run.mReductionsConvergence, inLocal, inGlobal);
    }
    ui_SetProgress(count * 100, inPercent + index * 100);
}

} // namespace

int32_t viewer_ClampCoordinate(double inValue) {
    // Linux has no 16-bit drawing coordinates: the 32-bit limit always holds.
    constexpr double kLimit = 2147483647.0;
    // NaN must go first: it fails the comparison below, would pass through the limit, and has no
    // defined conversion to an integer.
    if (std::isnan(inValue))
        return 0;
    if (inValue > 0.0)
        return static_cast<int32_t>(std::min(inValue + 0.5, kLimit));
    // Zero comes this way too: -0.5 is cut to 0. The lower limit is the upper one negated, so the
    // smallest result is -2147483647.
    return static_cast<int32_t>(std::max(inValue - 0.5, -kLimit));
}

int32_t viewer_AutofitInterval(const char *inText) {
    char *end = nullptr;
    double value = strtod(inText, &end);
    if (end == inText || !std::isfinite(value))
        return 200;
    // Limited first, because converting a double beyond the integer range is undefined; the
    // fraction is then cut, so 12.7 gives 12.
    auto whole = static_cast<int64_t>(std::max(std::min(value, 1e9), -1e9));
    if (whole < 1)
        return 1;
    // Exactly 100 becomes 99, while 101 and up give 200: a growth that a percentage running from 0
    // to 100 does not reach.
    if (whole == 100)
        return 99;
    return whole > 100 ? 200 : static_cast<int32_t>(whole);
}

// The last fit goes back to 0 % with the interval. Left at 90 from an earlier run, an interval of
// 10 would hold the next fit back to 100 %.
void viewer_SetAutofit(int32_t inInterval) {
    sAutofitInterval = inInterval;
    sLastFitPercent = 0;
}

void viewer_StartDisplay() {
    // One display step before 0, less a hair, so that the next display time is not after 0 and a
    // point at time 0 is shown.
    sLastDisplayTime = -gCircuit.mTransient.mDisplayStep - 1e-20;
    sLastPercent = 0;
}

void viewer_SetRunDisplayServices(const T_RunDisplayServices &inServices) {
    sRunServices = inServices;
}

int16_t viewer_ShowRunReport(int32_t inRun) {
    return sRunServices.mShowRunReport != nullptr ? sRunServices.mShowRunReport(inRun) : 0;
}

// Opens a run that viewer_EndAnalysis closes: it sets the running flag, brings the modules up to
// date and hands out the context to draw with, which stays taken until then. The context is null
// in batch mode, when no window could be opened, and for an operating point that is not monitored;
// outWindow is null on the early returns.
ViewerWindowContext *viewer_BeginAnalysis(int16_t inKind, void **outWindow) {
    gRunState.mRunning = 1;
    *outWindow = nullptr;
    // A module rebuilt while its circuit stayed loaded comes back before the first point:
    // analog C modules, digital C modules, then VORD modules.
    zmodule_ReloadModuleLibraries();
    dmd_LoadAllModuleLibraries();
    vord_ReloadModuleLibraries();
    std::string text = viewer_KindTitle(inKind);
    if (gBatchMode) {
        if (!text.empty())
            printf("%s\n", text.c_str());
        return nullptr;
    }
    // The run rewrites the load report, the operating-point report and the log.
    for (const char *path : {gSession.mReport, gSession.mOperatingPoint, gSession.mLog})
        editors_CloseByPath(path);
    void *window = ui_FindAnalysisWindow(inKind);
    ViewerWindowContext *context = nullptr;
    if (inKind != kAnalysisOperatingPoint) {
        if (window == nullptr && (window = viewer_OpenKindWindow(inKind)) == nullptr)
            return nullptr;
        // In a loop of runs an existing window keeps its place in the stacking order instead of
        // coming forward at each run.
        if (gRunMode == RUNMODE_PLAIN)
            platform_RaiseDocument(window);
        if (!text.empty())
            platform_SetDocumentTitle(window, text.c_str());
        context = viewer_GetWindowContext(window, 1);
        // A window kept from an earlier run shows this run's range, not the one it last had.
        context->mXFrom = gResultLists.mXStart[inKind];
        context->mXTo = gResultLists.mXEnd[inKind];
        context->mRunKind = gRunMode;
        context->mCommand = 427;
        viewer_UnselectAll(context);
    } else if (gCircuit.mOperatingPoint.mMonitorOp && gRunMode == RUNMODE_PLAIN) {
        if (sRunServices.mBeginOperatingPointWindow != nullptr)
            context = sRunServices.mBeginOperatingPointWindow(&window);
    }
    // With no window the registered one stays, so an operating point inside another analysis does
    // not release that analysis's window.
    if (window != nullptr)
        viewer_SetRunWindow(window);
    ui_UpdateMenus();
    *outWindow = window;
    return context;
}

// Reads the present time from the circuit's transient settings and returns early while no display
// is due. A due point then goes through in a fixed order: display point, progress text, tick and
// vertical fit, node history, samples.
void viewer_ShowProgress(void *inWindow, ViewerWindowContext *inContext, double inDuration) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    double t = transient.mTime;
    double next = sLastDisplayTime + transient.mDisplayStep;
    // The end of the run makes a point due here before its display time. With mEulerSteps at 3 it
    // is the exact display start or a trace break that does so instead.
    if (transient.mEulerSteps != 3) {
        if (t < next && t < inDuration)
            return;
    } else if (t < next && t != transient.mDisplayStart && !transient.mTraceBreak) {
        return;
    }
    // A display step of 0 would never reach the time.
    while (next < t && transient.mDisplayStep > 0.0) {
        // The reference moves by whole steps and stops before the present time, so displays keep
        // to the grid whatever steps the solver takes. With a step of 1, a last time of 0 and t =
        // 3.5 it ends at 3, and 4 is next.
        sLastDisplayTime = next;
        next += transient.mDisplayStep;
    }
    if (t >= transient.mDisplayStart)
        trace_AppendRealPoint(gRunState.mAnalysisKind, t);
    int32_t percent = inDuration > 0.0 ? rundisplayRoundHalfAway(100.0 * t / inDuration) : 100;
    if (percent < sLastPercent)
        sLastPercent = 0;
    // 0 is let through on its own account: sLastPercent starts at 0 too, and a test for change
    // alone would drop the first text, which starts the clock.
    if (percent != sLastPercent || percent == 0) {
        T_RunStatistics &run = gRunStatistics;
        int32_t global = run.mPointsCounted > 0.0
                             ? rundisplayRoundHalfAway(run.mIterations / run.mPointsCounted)
                             : 0;
        // Points since the last report times the percents passed since then. 60 iterations over 20
        // points in one percent give 3; at 0 % the product is 0 and so is the figure.
        double progress = run.mLocalPoints * (percent - sLastPercent);
        int32_t local =
            progress > 0.0 ? rundisplayRoundHalfAway(run.mLocalIterations / progress) : 0;
        if (gBatchMode) {
            // On a terminal the line is rewritten in place; in a file every line stays.
            printf("Transient%s: %2d %% done; Tp: %5g; It: %5g; Sb: %5g; Lai: %2d; Gai: %2d%c",
                   runSuffix().c_str(), percent, run.mPointsCounted, run.mIterations,
                   run.mReductionsConvergence, local, global, isatty(STDOUT_FILENO) ? '\r' : '\n');
            fflush(stdout);
        } else {
            rundisplay_ShowPromptProgress(percent, local, global);
        }
        sLastPercent = percent;
        run.mLocalIterations = 0.0;
        run.mLocalPoints = 0.0;
    }
    if (inContext != nullptr) {
        viewer_DrawProgressMarker(inContext, t, 0);
        double span = inDuration - transient.mDisplayStart;
        // Measured from the display start, unlike percent: with a display from 20 to 120 and t =
        // 70 this is 50, while percent is 58.
        int32_t fit = span > 0.0
                          ? rundisplayRoundHalfAway((t - transient.mDisplayStart) * 100.0 / span)
                          : 100;
        // The percentage reached is kept, not the multiple of the interval: with 25, a fit at 27
        // puts the next at 52 or later.
        if (fit - sLastFitPercent >= sAutofitInterval) {
            sLastFitPercent = fit;
            if (inWindow != nullptr)
                viewer_RunGraphCommand(inWindow, 326);
        }
    }
    if (gNodeHistory.mEnabled)
        nodehistory_Shift(t, gRunState.mSolution);
    if (t >= transient.mDisplayStart) {
        cputime_Start(kActivityDisplay);
        viewer_RecordAnalogSamples(inContext, gRunState.mAnalysisKind, t, 0);
        cputime_Stop(kActivityDisplay);
    }
}

void viewer_RecordAnalogSamples(ViewerWindowContext *inContext, int32_t inKind, double inX,
                                int16_t inWithHdl) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        const T_OutputItem *item = trace->mOutput;
        if (item == nullptr || trace->mForm != TRACE_ANALOG ||
            (item->mKind == OUTPUT_VHDL_SIGNAL && !inWithHdl))
            continue;
        double sample[2] = {inX, output_GetRealValue(item, inX)};
        stream_Write(sample, sizeof sample, 1, &trace->mSamples);
        if (inContext != nullptr)
            viewer_DrawAnalogSegment(inContext, trace, inX, sample[1]);
    }
}

void viewer_ShowLogicProgress(double inDuration) {
    // The queue always holds a tick; it reports progress of a transient run only, not the
    // delta cycles of an operating point.
    if (gRunState.mAnalysisKind != kAnalysisTransient)
        return;
    double span = inDuration - gRunState.mStartTime;
    // Cut, not rounded, so 99.9 shows as 99 and 100 waits for the end. A start at 10, a duration
    // to 110 and a logic time of 60 give 50.
    int32_t percent =
        span > 0.0
            ? static_cast<int32_t>((gLogicEngine.mLogicTime - gRunState.mStartTime) * 100.0 / span)
            : 100;
    if (gBatchMode) {
        printf("Transient: %2d %% done%c", percent, isatty(STDOUT_FILENO) ? '\r' : '\n');
        fflush(stdout);
        return;
    }
    KORVA_SetMessageInPromptBar("Transient: %2d %% done", percent);
    int32_t count = gRunState.mRunCount > 0 ? gRunState.mRunCount : 1;
    ui_SetProgress(count * 100, percent + gRunState.mRunIndex * 100);
}

namespace {

// Batch mode's closing line of an analysis kind: a failed analysis never says it completed.
void rundisplay_PrintEnd(int16_t inKind) {
    struct T_End {
        int16_t mKind;
        bool mLineFeed; // closes the progress line first
        const char *mName;
    };
    static const T_End kEnds[] = {{kAnalysisOperatingPoint, true, "Operating point"},
                                  {kAnalysisPowerup, true, "Power-up"},
                                  {kAnalysisDc, false, "DC transfer"},
                                  {kAnalysisAc, false, "Small signal"},
                                  {kAnalysisTransient, true, "Transient"},
                                  {kAnalysisNoise, false, "Noise"},
                                  {kAnalysisMath, false, "Math."}};
    for (const T_End &end : kEnds) {
        if (end.mKind != inKind)
            continue;
        // Ends the progress line, which on a terminal is left with the cursor at its start; the
        // closing text would otherwise be written over it.
        if (end.mLineFeed)
            KORVA_SetMessageInPromptBar("\n");
        // The first test that holds picks the text, so the more telling causes come before the
        // general failure and success comes last.
        if (inKind == kAnalysisOperatingPoint && !gCircuit.mOperatingPoint.mConverged)
            KORVA_SetMessageInPromptBar("Operating point analysis failed (could not converge).");
        else if (inKind == kAnalysisTransient && sRunServices.mTransientReachedEnd != nullptr &&
                 !sRunServices.mTransientReachedEnd())
            KORVA_SetMessageInPromptBar("Transient analysis incomplete: the results end where "
                                        "the run stopped.");
        else if (gRunState.mFailed || report_WriteFailed())
            KORVA_SetMessageInPromptBar("%s analysis failed.", end.mName);
        else if (inKind == kAnalysisOperatingPoint)
            KORVA_SetMessageInPromptBar("Operating point analysis completed (converged).");
        else
            KORVA_SetMessageInPromptBar("%s analysis completed.", end.mName);
    }
}

} // namespace

int16_t viewer_EndAnalysis(int16_t inKind, void *inWindow, ViewerWindowContext *inContext) {
    gRunState.mRunning = 0;
    // The measurements over the results are part of the run: one that cannot be written fails
    // it, and the closing line says so.
    bool measured = measure_RunOnResultFile(inKind) >= 0;
    if (!measured)
        gRunState.mFailed = 1;
    if (gBatchMode) {
        rundisplay_PrintEnd(inKind);
    } else {
        if (gRunMode == RUNMODE_PLAIN)
            KORVA_SetMessageInPromptBar("Select a command...");
        // The progress bar leaves with the run, or with the last run of a multi-run.
        if (gRunMode == RUNMODE_PLAIN || gRunState.mRunIndex + 1 >= gRunState.mRunCount)
            ui_SetProgress(0, -1);
        viewer_ReleaseWindowContext(inContext, inWindow);
        // An operating point run inside another analysis leaves that one's window alone.
        if (viewer_IsRunWindow(inWindow))
            viewer_SetRunWindow(nullptr);
        ui_UpdateMenus();
    }
    // This tells of the measurements alone: an operating point that did not converge still returns
    // 1 when they succeed.
    return measured ? 1 : 0;
}
