// The kernel's entry points: batch, interactive and embedded. Each parses a command line
// first; the batch driver then loads the circuit and runs the analyses in a fixed order.
#include "kernel/shell/entry.h"

#include <fcntl.h>
#include <fenv.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/compiled/libcatalog.h"
#include "kernel/core/file.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/recovery.h"
#include "kernel/core/release.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/setup.h"
#include "kernel/logic/modules.h"
#include "kernel/results/traces.h"
#include "kernel/shell/cmdline.h"
#include "kernel/shell/compiler.h"
#include "kernel/shell/console.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/extensions.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/helpmenu.h"
#include "kernel/shell/hooks.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/shell/splash.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/runs.h"
#include "kernel/solver/sensitivity.h"
#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/resources.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

int16_t sContextCount = 0;

// Linux has no library-attach hook: the first entry creates what attaching would have.
void attach() {
    tcl_CreateInterpreter();
    hook_InitPoints();
}

__attribute__((destructor)) void detach() {
    tcl_DeleteInterpreter();
}

// The windows' side of start-up: the start-up script and the product line in the prompt bar.
void viewer_InitInteractive() {
    viewer_CreateGdiObjects();
    viewer_CreateFonts();
    viewer_ReadMemoryOption();
    viewer_LoadPopupMenus();
    viewer_SetupMagnetize(1);
    viewer_SetSensitivityNote([](const char *inName, double inX, char *outText, size_t inSize) {
        if (gSession.mLoaded)
            ac_SensitivityLabel(inName, inX, outText, inSize);
    });
    std::string script = platform_JoinPath(KORVA_GetEtcDir(), "korva.tcl");
    tcl_EvalFile(script.c_str());
    KORVA_SetMessageInPromptBar("KORVA %d.%d.%d%s - mixed-signal circuit simulation", kReleaseMajor,
                                kReleaseMinor, kReleaseRevision, kReleaseSuffix);
}

// With flag 0 (embedded graphic mode) the host's loop runs the windows and start-up returns
// once they exist; with flag 1 the main loop runs here until quit.
int16_t interactive_Start(int16_t inRunLoop) {
    if (!frame_OpenWindows())
        return 1;
    platform_SetCursorShape(kCursorWait);
    if (!frame_CreatePlacedMainWindow())
        return 1;
    if (gOptions.mLogo)
        splash_Show(1);
    session_ResetState();
    runs_SetSourceQuestion(setup_AskForSmallSignalSource);
    compiler_SetEnvironment(nullptr);
    viewer_InitInteractive();
    catalog_PreprocessUserLibraries();
    if (gOptions.mLogo) {
        splash_Close();
        platform_SetCursorShape(kCursorWait);
    }
    extension_ReadMenu();
    hook_ReadIniSection();
    help_ShowPromotionSheetOnce();
    tips_Show(1);
    if (!KORVA_SpiceFlavorIsSelected())
        dialog_RunModal(kSpiceCompatibilityDialog, nullptr, dialog_CloseOnOk, dialog_NoClose, 1);
    hook_Run(kHookInit);
    platform_SetCursorShape(kCursorArrow);
    if (!inRunLoop)
        return 0;
    char lastCircuit[KORVA_PATH_SIZE] = "";
    KORVA_GetViewerLastCircuitPath(lastCircuit, sizeof lastCircuit);
    std::string directory = platform_ParentDir(lastCircuit);
    if (lastCircuit[0] == '/' && !directory.empty() && chdir(directory.c_str()) != 0)
        KORVA_Warning("unable to enter the last circuit's directory %s\n", directory.c_str());
    frame_OpenCrossProbing();
    session_RunCommandLine();
    frame_MessageLoop();
    viewer_SetupMagnetize(0);
    catalog_FreeLibraryList();
    return 0;
}

struct T_BatchAnalysis {
    int16_t T_CommandLineOptions::*mOption;
    int16_t mKind; // result kind of its sweep and Monte Carlo loops, 0 for none
    int32_t mCommand;
};

// The fixed order in which a batch run takes the analyses named on its command line.
constexpr T_BatchAnalysis kBatchAnalyses[] = {
    {&T_CommandLineOptions::mOperatingPoint, kAnalysisOperatingPoint, kCommandOperatingPoint},
    {&T_CommandLineOptions::mDc, kAnalysisDc, kCommandDc},
    {&T_CommandLineOptions::mPowerup, 0, kCommandPowerup},
    {&T_CommandLineOptions::mTransient, kAnalysisTransient, kCommandTransient},
    {&T_CommandLineOptions::mAc, kAnalysisAc, kCommandAc},
    {&T_CommandLineOptions::mNoise, kAnalysisNoise, kCommandNoise},
};

int16_t runBatchAnalysis(const T_BatchAnalysis &inAnalysis) {
    if (inAnalysis.mKind != 0 && gOptions.mSweep)
        return runs_RunSweep(inAnalysis.mKind);
    if (inAnalysis.mKind != 0 && gOptions.mMonteCarlo)
        return runs_RunMonteCarlo(inAnalysis.mKind, 1);
    frame_DispatchCommand(inAnalysis.mCommand, 0);
    return frame_LastAnalysisSucceeded();
}

// What a batch run does between opening and releasing its console.
int32_t batchWork() {
    if (gOptions.mCompileAnalog)
        return zmodule_CompileSource(gOptions.mFileName) == 1 ? 0 : 1;
    if (gOptions.mCompileLogic)
        return dmd_CompileModule(gOptions.mFileName) == 1 ? 0 : 1;
    catalog_PreprocessUserLibraries();
    return session_RunCommandLine();
}

// Descriptor of the lock on the circuit's output set, held until the process ends.
int sOutputLock = -1;

// Two runs on one circuit would interleave their rows in one result file: a batch run holds an
// advisory lock ("<netlist>.lock" beside it) for its whole run and a second one is refused.
bool lockOutputSet(const char *inNetlist) {
    char path[KORVA_PATH_SIZE];
    if (file_ReplaceExtension(path, inNetlist, ".lock") != 0)
        return true;
    if (sOutputLock >= 0)
        close(sOutputLock);
    sOutputLock = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (sOutputLock < 0) {
        // A folder the run cannot write in: its results could not be written either.
        KORVA_Error("unable to create the lock '%s' of circuit '%s' (%s)\n", path, inNetlist,
                    strerror(errno));
        return false;
    }
    if (flock(sOutputLock, LOCK_EX | LOCK_NB) == 0)
        return true;
    KORVA_Error("circuit '%s' is in use by another run: unable to take the lock '%s'\n", inNetlist,
                path);
    return false;
}

} // namespace

void session_ResetState() {
    report_ReadVerilogPrefixSetting();
    report_ReadVhdlPrefixSetting();
    session_ClearNames();
    gSimulationPaused = 0;
    gRunState.mRunning = 0;
    gRunState.mAnalysisKind = 0;
    // No series is under way, and no fault of an earlier load is counted.
    gRunMode = RUNMODE_PLAIN;
    gRunState.mRunIndex = 0;
    gRunState.mRunCount = 1;
    mc_EndRuns();
    paramvalue_ClearFaults();
    // STANDIN: the per-circuit counts of the logic side are reset here as they arrive.
}

int32_t session_RunCommandLine() {
    if (gOptions.mBatch) {
        if (gOptions.mFileName[0] != '\0' && !lockOutputSet(gOptions.mFileName))
            return 1;
        if (gOptions.mFileName[0] != '\0')
            session_LoadCircuit(gOptions.mFileName);
    } else if (file_IsNetlist(gOptions.mFileName) || file_IsPatternFile(gOptions.mFileName)) {
        KORVA_LoadCircuit(gOptions.mFileName);
    } else if (gOptions.mFileName[0] == '\0' && gOptions.mLoad) {
        KORVA_LoadCircuit(nullptr);
    }
    if (!gOptions.mBatch)
        frame_OpenWaveformFile(gOptions.mFileName);
    if (!gSession.mLoaded) {
        if (gOptions.mBatch) {
            fflush(stdout);
            fprintf(stderr, "An error occured during the loading phase. See .rpt file.\n");
        }
        return 1;
    }
    if (gOptions.mVerify) {
        if (gOptions.mBatch)
            printf("Verification completed.\n");
        return 0;
    }
    // Every analysis named runs, but one that fails makes the whole run fail.
    int32_t result = 0;
    for (const T_BatchAnalysis &analysis : kBatchAnalyses)
        if (gOptions.*analysis.mOption && !runBatchAnalysis(analysis))
            result = 1;
    return result;
}

namespace {

void requestStop(int inSignal) {
    gStopSignal = inSignal;
}

} // namespace

int32_t batch_Run() {
    gBatchMode = 1;
    // A first SIGINT or SIGTERM ends the run cleanly (the results so far kept, renamed into
    // place and reported incomplete); a second one ends the process.
    struct sigaction stop = {};
    stop.sa_handler = requestStop;
    stop.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    // Past a file-size limit a write fails, naming its file, instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    gStopSignal = 0;
    report_TakeWriteFailure();
    if (!gOptions.mSlave)
        console_Open();
    session_ResetState();
    runs_SetSourceQuestion(setup_AskForSmallSignalSource);
    compiler_SetEnvironment(nullptr);
    int32_t result = recovery_RunEntry(batchWork, 1);
    if (gStopSignal != 0) {
        // The analysis closed its report; the report's reader is told as well.
        bool reopened = gSession.mReport[0] != '\0' && KORVA_OpenReportFile(gSession.mReport, 1);
        KORVA_Error("run ended by signal %d: the results written so far are incomplete\n",
                    static_cast<int>(gStopSignal));
        if (reopened)
            KORVA_CloseReportFile();
        result = 1;
    }
    if (gSession.mLoaded)
        session_CloseCircuit();
    // A report that could not be written in full fails the run as any result file does.
    if (report_TakeWriteFailure())
        result = 1;
    catalog_FreeLibraryList();
    if (!gOptions.mSlave)
        console_Release();
    return result;
}

int32_t KORVA_RunBatch(char *ioCommandLine) {
    attach();
    if (!cmdline_Parse(ioCommandLine)) {
        console_Release();
        return cmdline_Answered() ? 0 : 1;
    }
    if (!gOptions.mBatch) {
        printf("ERROR: running KORVA batch with interactive command line (internal error)\n");
        printf("\n");
        return 1;
    }
    return batch_Run();
}

int16_t KORVA_RunInteractive(char *ioCommandLine) {
    attach();
    if (!cmdline_Parse(ioCommandLine)) {
        console_Release();
        return cmdline_Answered() ? 0 : 1;
    }
    if (gOptions.mBatch) {
        console_Open();
        printf("ERROR: running KORVA interactively with batch command line (internal error)\n");
        printf("\n");
        return 1;
    }
    return static_cast<int16_t>(
        recovery_RunEntry([]() -> int32_t { return interactive_Start(1); }, 1));
}

void *KORVA_InitPraxo(int16_t inGraphic) {
    // The host's floating-point settings are its own: ours hold only while the kernel runs.
    fenv_t hostEnvironment;
    fegetenv(&hostEnvironment);
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    void *context = nullptr;
    attach();
    if (sContextCount > 0) {
        KORVA_Error("Unable to create more than one KORVA context\n");
    } else {
        context = malloc(1);
        if (inGraphic) {
            gEmbeddedGraphicMode = 1;
            if (cmdline_Parse("PRAXO")) {
                // Embedded, the host's GLib loop carries our windows' messages: no hook.
                recovery_RunEntry([]() -> int32_t { return interactive_Start(0); }, 1);
            } else {
                console_Release();
                free(context);
                context = nullptr;
            }
        } else if (cmdline_Parse("--batch --slave --no-wait")) {
            batch_Run();
        } else {
            console_Release();
            free(context);
            context = nullptr;
        }
    }
    if (context != nullptr)
        sContextCount++;
    fesetenv(&hostEnvironment);
    return context;
}

void KORVA_FinalizePraxo(void *inContext) {
    if (inContext != nullptr) {
        sContextCount--;
        free(inContext);
    }
    KORVA_Quit();
    viewer_SetupMagnetize(0);
    catalog_FreeLibraryList();
    if (gBatchMode)
        console_Release();
}
