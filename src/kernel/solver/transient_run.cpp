// The front end of a transient run as the command dispatcher and host programs drive it: the
// operating point, the result files and the window before the run, its continuation up to
// run-until times, and its end with the result files closed and exported.
#include <fenv.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/cputime.h"
#include "kernel/core/options.h"
#include "kernel/core/recovery.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/mcd.h"
#include "kernel/logic/signal.h"
#include "kernel/results/erc.h"
#include "kernel/results/export.h"
#include "kernel/results/history.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/toggle.h"
#include "kernel/results/tracestream.h"
#include "kernel/results/vhdlout.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/calibration.h"
#include "kernel/solver/frontend.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/statistics.h"
#include "kernel/solver/transient.h"
#include "kernel/solver/transient_noise.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/transient.h"
#include "platform/files.h"
#include "platform/windowing.h"

namespace {

// The window of the run between its calls.
void *sTransientRunWindow = nullptr;
ViewerWindowContext *sContext = nullptr;

// Whether the last run's result files or exports could not be written.
bool sFilesFailed = false;

// The info file of .INFO: an empty line and two separator lines; false after the message
// naming it when it cannot be written.
bool writeInfoFile() {
    // In the folder the run was started from, named in full when it fails.
    char folder[KORVA_PATH_SIZE];
    std::string path = getcwd(folder, sizeof folder) != nullptr ? folder : ".";
    path += "/info.txt";
    T_FileReplacement replacement;
    if (platform_BeginReplacement(path.c_str(), replacement)) {
        char separator[102];
        separator[0] = '!';
        memset(separator + 1, '=', 99);
        separator[100] = '!';
        separator[101] = '\0';
        fprintf(replacement.mFile, "\n%s\n%s\n\n", separator, separator);
        if (platform_CommitReplacement(replacement))
            return true;
    }
    KORVA_Error("unable to write file '%s'\n", path.c_str());
    return false;
}

// Runs a host call with all floating-point exceptions masked and rounding to nearest; the
// caller's environment comes back afterwards with no exception flag raised.
template <typename Call> auto withKernelFloatingPoint(Call inCall) {
    fenv_t saved;
    fegetenv(&saved);
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    auto result = inCall();
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&saved);
    feclearexcept(FE_ALL_EXCEPT);
    return result;
}

// A yes-or-no key of the preferences' "Transient" section, "no" when not given.
bool transientPreferenceIsYes(const char *inKey) {
    char answer[16];
    KORVA_GetPrivateProfileString("Transient", inKey, "no", answer, sizeof answer,
                                  KORVA_GetPreferenceFile());
    return strcasecmp(answer, "yes") == 0;
}

// The break at the end of a run, when the preferences ask for one.
void writeBreakAtEnd() {
    const T_TransientSettings &transient = gCircuit.mTransient;
    double start = gRunState.mStartTime;
    if (transientPreferenceIsYes(start != 0.0 ? "write_break_upon_end_of_break"
                                              : "write_break_upon_end"))
        break_WriteAtEnd(transient.mEndTime, 2.0 * (transient.mEndTime - start));
}

// A run that reached its end grows by half when the preferences let the user be asked and the
// user wants it; the window then shows the longer run.
bool extendRun(void *inWindow, ViewerWindowContext *inContext) {
    T_TransientSettings &transient = gCircuit.mTransient;
    if (!transientPreferenceIsYes("ask_if_continue") ||
        KORVA_MessageBox(kBoxYesNo | kBoxIconInformation,
                         "Do you want to extend simulation time?") != kAnswerYes)
        return false;
    transient.mEndTime *= 1.5;
    gRunState.mStopTime = transient.mEndTime;
    double points =
        std::round((transient.mEndTime - gCircuit.mOptions.mInitialTime) / transient.mDisplayStep);
    transient.mDisplayPoints = static_cast<int32_t>(std::min(points + 1.0, double{INT32_MAX}));
    viewer_ShowRunRange(inWindow, inContext, transient.mFirstSavedTime, transient.mEndTime);
    return true;
}

} // namespace

int16_t transient_Init(int16_t inSuperpose) {
    T_Circuit &c = gCircuit;
    if (analysis_WasRefused(ANALYSIS_TRAN, "Transient"))
        return 0;
    gRunState.mAnalysisKind = kAnalysisOperatingPoint;
    report_OpenForAnalysis();
    if (c.mOperatingPoint.mStale || c.mTransient.mOpFirst || logic_HasLogicPart()) {
        // A refused run leaves no analysis current, so that nothing reports it completed.
        if (!analysis_RunOp(ANALYSIS_TRAN, 0) && !gOptions.mForce &&
            (gBatchMode ||
             KORVA_MessageBox(kBoxYesNo | kBoxIconWarning,
                              "Operating point analysis failed. Do you want to try to run the "
                              "transient analysis?") == kAnswerNo)) {
            gRunState.mAnalysisKind = 0;
            return 0;
        }
    }
    analysis_SetDefaultXRange(kAnalysisTransient);
    gRunState.mAnalysisKind = kAnalysisTransient;
    report_Open(1);
    ui_RunHook(kHookPreAnalysis);
    if (gRunMode == RUNMODE_SWEEP)
        ui_RunHook(kHookPreSweep);
    ui_RunHook(kHookPreTransient);

    sContext = viewer_BeginAnalysis(kAnalysisTransient, &sTransientRunWindow);
    if (sContext == nullptr && !gBatchMode) {
        KORVA_Error("can't create graphic window. Unable to run a Transient analysis.");
        gRunState.mRunning = 0;
        gRunState.mAnalysisKind = 0;
        return 0;
    }
    int16_t started = 0;
    auto start = [&] {
        analysis_Prepare(sContext, kAnalysisTransient, sTransientRunWindow, inSuperpose);
        started = transient_Start(sTransientRunWindow, sContext, c.mTransient.mDuration);
    };
    return recovery_Guard(start) ? started : 0;
}

int16_t transient_Continue(double inUntil) {
    int16_t more = 1;
    auto advance = [&] { more = transient_MainLoop(sTransientRunWindow, sContext, inUntil); };
    // A math error ends the run like a stop; what was written stays.
    return recovery_Guard(advance) ? more : 1;
}

int16_t transient_End(void *inWindow, ViewerWindowContext *inContext, int16_t inAsk) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    // A plain run, still running, whose step did not fall below the minimum.
    const bool soundPlainRun =
        gRunState.mRunning && gRunMode == RUNMODE_PLAIN && transient.mHstart >= transient.mHmin;
    // The user is asked first, so that the end reports are written once and cover the whole
    // run. Only a run that got to its end is made longer: a failed one would go on from its
    // failure.
    if (inContext != nullptr && inAsk && soundPlainRun && transient_ReachedEnd() &&
        extendRun(inWindow, inContext))
        return 0;
    // A run that ended early leaves violations open that already last their time width.
    erc_ReportOpenViolations(kAnalysisTransient);
    erc_ReportSummary(kAnalysisTransient);
    transient_PrintStatistics();
    if (gCircuit.mOptions.mInfo && !writeInfoFile())
        sFilesFailed = true;
    if (inContext != nullptr && gLogicEngine.mLogicTime >= transient.mFirstSavedTime)
        viewer_DrawNewPoints(inContext, gLogicEngine.mLogicTime, 1);
    // A break restarts no dump of VHDL values.
    if (soundPlainRun && !vhdlout_IsOpen())
        writeBreakAtEnd();
    history_AppendLogicChanges(1);
    vhdlout_AppendRow(1);
    mcd_ReleaseStandardOutput(true);
    mcd_CloseAll();
    transient_ReportRepeatedMessages();
    if (transient.mHstart < transient.mHmin && gCircuit.mNodeCount > 0)
        ui_ShowTimestepProblem();
    cputime_End();
    cputime_Print();
    cputime_Free();
    vord_FinalizeModules();
    trannoise_Free();
    return 1;
}

int16_t transient_Finish(int16_t inAsk) {
    if (gRunState.mAnalysisKind == 0)
        return 1;
    int16_t ended = 1;
    sFilesFailed = false;
    auto end = [&] { ended = transient_End(sTransientRunWindow, sContext, inAsk); };
    if (recovery_Guard(end) && !ended)
        return 0;
    trace_CloseStreams(kAnalysisTransient);
    // Results that could not be written in full fail the run, as a failed master file does.
    if (!output_CloseMasterFile(kAnalysisTransient))
        sFilesFailed = true;
    if (!toggle_Close())
        sFilesFailed = true;
    bool history = history_IsOpen();
    if (!history_CloseFile(kAnalysisTransient) || !vhdlout_CloseFile(kAnalysisTransient))
        sFilesFailed = true;
    // The runs of a series export once, when the series ends.
    if (gRunMode == RUNMODE_PLAIN &&
        !output_ExportAfterAnalysis(kAnalysisTransient, gCircuit.mOptions.mDigits))
        sFilesFailed = true;
    if (history && gRunMode == RUNMODE_PLAIN && gCircuit.mOptions.mCreateHisFile &&
        !history_ConvertToHis())
        sFilesFailed = true;
    gRunState.mAnalysisKind = 0;
    gRunState.mFailed = sFilesFailed;
    if (!viewer_EndAnalysis(kAnalysisTransient, sTransientRunWindow, sContext))
        sFilesFailed = true;
    sTransientRunWindow = nullptr;
    sContext = nullptr;
    if (gCircuit.mCalibration.mRequested && gCircuit.mCalibration.mAuto)
        calibration_Run(gCircuit.mCalibration);
    ui_RunHook(kHookPostTransient);
    if (gRunMode == RUNMODE_SWEEP)
        ui_RunHook(kHookPostSweep);
    ui_RunHook(kHookPostAnalysis);
    report_Finish();
    return 1;
}

int16_t transient_Run(int16_t inSuperpose) {
    if (!transient_Init(inSuperpose)) {
        transient_Finish(0);
        return 0;
    }
    do
        transient_Continue(gCircuit.mTransient.mEndTime);
    while (!transient_Finish(1));
    return transient_ReachedEnd() && !sFilesFailed;
}

int16_t KORVA_SimulationTransientInit() {
    return withKernelFloatingPoint([] { return transient_Init(0); });
}

int16_t KORVA_SimulationTransientRun(double inUntil) {
    return withKernelFloatingPoint([inUntil] { return transient_Continue(inUntil); });
}

void KORVA_SimulationTransientEnd() {
    withKernelFloatingPoint([] { return transient_Finish(0); });
}
