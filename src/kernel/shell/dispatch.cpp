// The command dispatcher's windowless commands, and pausing a running simulation.
#include "kernel/shell/dispatch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/compiled/vord.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/logic/modules.h"
#include "kernel/logic/signal.h"
#include "kernel/results/measure.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/extensions.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/helpmenu.h"
#include "kernel/shell/hooks.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/prefsdialogs.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/shell/splash.h"
#include "kernel/shell/toolbar.h"
#include "kernel/shell/viewerdialogs.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/transient.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/directives.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/printing.h"
#include "kernel/viewer/printjob.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// The result of the last analysis or multi-run started from here, read through
// frame_LastAnalysisSucceeded. A command turned away before it reaches a run, by a cancelled
// dialog or because another run is active, leaves the earlier value in place.
int16_t sLastAnalysisSucceeded = 0;

// A command that needs the circuit reloads it first when its files changed (saving its
// editors first).
bool dispatch_EnsureCurrent() {
    // The usual case: nothing has changed, so the circuit in memory and its results are used as
    // they are.
    if (session_IsUpToDate())
        return true;
    // The test of mLoaded comes first so that no open is attempted when there is no circuit to
    // reload. A false result tells the caller to drop the command.
    return gSession.mLoaded && session_OpenCircuit(nullptr);
}

// Ties the two menu items of an analysis to its kind, so that dispatch_Execute can recognise
// either number with one loop.
struct T_AnalysisCommand {
    int32_t mRun;   // the Run item
    int32_t mSetUp; // its Parameters item, 0 for none
    int16_t mKind;
};

// The Run item leads to dispatch_RunOrContinue and the Parameters item to dispatch_SetUpAndRun.
// 279, for example, opens the transient dialog first, while kCommandTransient starts the analysis
// at once or continues a paused one.
constexpr T_AnalysisCommand kAnalysisCommands[] = {
    {kCommandOperatingPoint, 518, kAnalysisOperatingPoint},
    {kCommandDc, 292, kAnalysisDc},
    {kCommandPowerup, 0, kAnalysisPowerup},
    {kCommandTransient, 279, kAnalysisTransient},
    {kCommandAc, 284, kAnalysisAc},
    {kCommandNoise, 288, kAnalysisNoise},
    {kCommandMath, 0, kAnalysisMath},
};

// Returns the analysis's own result, or 0 when the circuit could not be brought up to date. The
// check is repeated here because most Run items arrive without having made it; for callers that
// did, it normally ends at the first test.
int16_t dispatch_RunAnalysis(int16_t inKind) {
    if (!dispatch_EnsureCurrent())
        return 0;
    // Each kind has its own superpose setting, handed to its run; the operating point and the math
    // analysis take none.
    const T_SuperposeSettings &superpose = gSession.mSuperpose;
    switch (inKind) {
    case kAnalysisOperatingPoint:
        return analysis_RunOp(1, 1);
    case kAnalysisDc:
        return analysis_RunDc(superpose.mDc);
    case kAnalysisPowerup:
        return analysis_RunPowerup(superpose.mPowerup);
    case kAnalysisTransient:
        return transient_Run(superpose.mTransient);
    case kAnalysisAc:
        return analysis_RunAc(superpose.mAc);
    case kAnalysisMath:
        // Without a math definition in the circuit there is nothing to compute, and the command
        // counts as failed.
        if (!gCircuit.mMath.mDefined)
            return 0;
        // A parameter sweep that is set up runs the math analysis at each of its steps.
        return gCircuit.mSweep.mDefined ? runs_RunSweep(kAnalysisMath) : analysis_RunMath(0);
    // Noise is what remains of the kinds in kAnalysisCommands. A kind added there needs its own
    // case here and in dispatch_Confirm, or it would run as noise.
    default:
        return analysis_RunNoise(superpose.mNoise);
    }
}

// Outside batch mode the analysis's set-up dialog opens on the current circuit first, and the
// analysis runs only when it ends with Run. The operating point asks only where it has
// something to set up: analog nodes without relaxation.
bool dispatch_Confirm(int16_t inKind) {
    // A batch run has nobody to answer a dialog, so it counts as confirmed and the analysis uses
    // the settings the circuit already has.
    if (gBatchMode)
        return true;
    switch (inKind) {
    case kAnalysisOperatingPoint:
        // The conditions are tested from left to right, so the dialog opens only if the first two
        // fail. A circuit with 0 nodes, or one with relaxation enabled, is confirmed without a
        // question.
        return gCircuit.mNodeCount == 0 || gCircuit.mRelax.mEnabled ||
               setup_RunOperatingPointDialog(1);
    case kAnalysisDc:
        return setup_RunDcTransferDialog(1);
    case kAnalysisPowerup:
        return setup_RunPowerUpDialog();
    case kAnalysisTransient:
        return setup_RunTransientDialog(1);
    case kAnalysisAc:
        return setup_RunSmallSignalDialog(1);
    default:
        return setup_RunNoiseDialog(1);
    }
}

// A Run item continues the paused run of its kind, and starts its analysis when nothing runs
// (the power-up's one item asks its dialog first). Another analysis never starts inside a
// running one: its state is the running one's.
void dispatch_RunOrContinue(int16_t inKind) {
    // This test must come before the one on mRunning: a paused run still counts as running, so the
    // other order would refuse to continue it.
    if (gSimulationPaused && gRunState.mAnalysisKind == inKind) {
        KORVA_SimulationContinue();
        return;
    }
    // Reached with a run of another kind, or with one of the same kind that is not paused. The
    // command is then dropped without a message.
    if (gRunState.mRunning)
        return;
    // The circuit is brought up to date before the dialog opens, so that the dialog shows the
    // values of the files as they are now. The other kinds leave that check to
    // dispatch_RunAnalysis.
    if (inKind == kAnalysisPowerup && (!dispatch_EnsureCurrent() || !dispatch_Confirm(inKind)))
        return;
    sLastAnalysisSucceeded = dispatch_RunAnalysis(inKind);
}

// A Parameters item asks its dialog first outside batch mode.
void dispatch_SetUpAndRun(int16_t inKind) {
    // The order matters: the dialog comes last, so the user is not asked for parameters that a
    // running analysis or a failed reload would make useless.
    if (gRunState.mRunning || !dispatch_EnsureCurrent() || !dispatch_Confirm(inKind))
        return;
    sLastAnalysisSucceeded = dispatch_RunAnalysis(inKind);
}

// The multi-run dialogs answer the analysis to repeat, 0 when cancelled. Batch runs have no
// dialogs: the Monte Carlo and sweep commands (528-537) serve them.
void dispatch_SetUpMultiRun(int32_t inCommand) {
    if (gBatchMode || gRunState.mRunning || !dispatch_EnsureCurrent())
        return;
    // Set inside the conditions below by whichever dialog opens. After a cancel it is 0, the
    // remaining tests fail on the command number, and nothing runs.
    int16_t kind = 0;
    if (inCommand == 525 && (kind = setup_RunMonteCarloDialog()) != 0)
        sLastAnalysisSucceeded = runs_RunMonteCarlo(kind, RUNMODE_MONTECARLO);
    else if (inCommand == 526 && (kind = setup_RunImbalanceLocateDialog()) != 0)
        sLastAnalysisSucceeded =
            runs_RunMonteCarlo(kind, static_cast<int16_t>(gCircuit.mMonteCarlo.mImbalanceType));
    else if (inCommand == 527 && (kind = setup_RunSweepDialog()) != 0)
        sLastAnalysisSucceeded = runs_RunSweep(kind);
}

// The Directives dialog; a new circuit temperature outdates the operating point.
void dispatch_Directives() {
    if (gBatchMode || !dispatch_EnsureCurrent())
        return;
    // A copy, because the dialog edits the options in place; a reference would compare the new
    // value with itself.
    const T_ParamValue before = gCircuit.mOptions.mTemperature;
    setup_RunDirectivesDialog();
    if (before.mValue != gCircuit.mOptions.mTemperature.mValue) {
        // Either flag makes dispatch_MosCharacteristics compute the operating point again before
        // it relies on it.
        gCircuit.mOperatingPoint.mStale = 1;
        gCircuit.mOperatingPoint.mOutdated = 1;
    }
}

// The Monte Carlo (528-532) and sweep (533-537) commands: operating point, DC transfer,
// transient, small signal, noise.
constexpr int16_t kMultiRunKinds[] = {kAnalysisOperatingPoint, kAnalysisDc, kAnalysisTransient,
                                      kAnalysisAc, kAnalysisNoise};

// The caller passes 528 to 537 and nothing else, which keeps the index within the five kinds. 530
// gives 530 - 528 = 2, a transient Monte Carlo run; 536 gives 536 - 533 = 3, a small signal sweep.
// A kind added to the table would shift these numbers.
void dispatch_MultiRun(int32_t inCommand) {
    if (gRunState.mRunning || !dispatch_EnsureCurrent())
        return;
    if (inCommand < 533)
        sLastAnalysisSucceeded =
            runs_RunMonteCarlo(kMultiRunKinds[inCommand - 528], RUNMODE_MONTECARLO);
    else
        sLastAnalysisSucceeded = runs_RunSweep(kMultiRunKinds[inCommand - 533]);
}

// Library Paths: the loaded circuit's pattern file, else the front editor's ".pat" file.
void dispatch_LibraryPaths(void *inFront) {
    if (gBatchMode)
        return;
    // Starts empty, and an empty path stands for "no pattern file" until the end of the function.
    char path[KORVA_PATH_SIZE] = "";
    if (gSession.mLoaded)
        snprintf(path, sizeof path, "%s", gSession.mPattern);
    else if (!editor_GetPath(inFront, path) || file_HasExtension(path, ".pat") < 0)
        path[0] = '\0';
    // The dialog gets null instead of an empty string when neither the circuit nor the front
    // editor supplies a pattern file.
    setup_RunLibraryPathsDialog(path[0] != '\0' ? path : nullptr);
}

// Mos Characteristics: the curves through the operating point need a valid one, computed
// first when there is none or it is outdated; when that fails the user decides whether the
// curves are drawn anyway.
void dispatch_MosCharacteristics() {
    if (!dispatch_EnsureCurrent())
        return;
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    // The analysis runs only when one of the flags is set. Since op refers to the circuit's own
    // settings, it is taken after the reload and shows the flags as they are now.
    if ((op.mStale || op.mOutdated) && !analysis_RunOp(kAnalysisOperatingPoint, 1)) {
        // In batch mode the question is skipped and the command ends here, the same as for the
        // answer No.
        if (gBatchMode ||
            KORVA_MessageBox(KORVA_BOX_YES_NO | KORVA_BOX_WARNING,
                             "No valid operating point exists. Build mos characteristics "
                             "anyway?") == KORVA_BOX_ANSWER_NO)
            return;
    }
    // The curves are set up in a dialog, so a batch run gets no further than a valid operating
    // point.
    if (!gBatchMode)
        setup_RunMosCharacteristicsDialog();
}

// The dispatcher sends 273 for the analog sources and 275 for the logic ones; whatever is not 273
// opens the logic dialog.
void dispatch_Sources(int32_t inCommand) {
    if (gBatchMode || gRunState.mRunning || !dispatch_EnsureCurrent())
        return;
    if (inCommand == 273)
        setup_RunAnalogSourcesDialog();
    else
        setup_RunLogicSourcesDialog();
}

// True means that the caller has to stop, and the prompt bar then already says why.
bool dispatch_WizardRefuses() {
    if (!wizard_IsOpen())
        return false;
    KORVA_SetMessageInPromptBar("Circuit Wizard must be closed first...");
    return true;
}

// Works without a loaded circuit too: the child windows are still closed and the names cleared. An
// open wizard is checked before anything is changed, so a refusal leaves the session untouched.
void dispatch_CloseCircuit() {
    if (dispatch_WizardRefuses())
        return;
    session_LeaveCircuit();
    if (gSession.mLoaded)
        session_CloseCircuit();
    frame_CloseAllChildren();
    session_ClearNames();
    KORVA_SetMessageInPromptBar("Select a command...");
}

// Continuing comes first because a paused analysis waits inside KORVA_SimulationPause and could
// not notice the abort from there. When nothing is paused that call does nothing. Clearing
// mRunning marks the run as over, and the plain run mode leaves no Monte Carlo or sweep mode
// behind for the next analysis.
void dispatch_Abort() {
    KORVA_SimulationContinue();
    gRunState.mRunning = 0;
    gRunMode = RUNMODE_PLAIN;
}

// Copy puts a result window on the clipboard and says so in the prompt bar.
void dispatch_CopyWindow() {
    void *front = platform_GetActiveDocument();
    // Kind 0 is a front window without results, or no such window, and the command then passes
    // without a message.
    if (frame_GetAnalysisKind(front) == 0)
        return;
    if (viewer_CopyWindowToClipboard(front))
        KORVA_SetMessageInPromptBar("Window copied to the clipboard as a picture");
    else
        KORVA_SetMessageInPromptBar("Window could not be copied to the clipboard");
}

// The Run Simulation item runs the command of the front window's kind.
void dispatch_RunFrontKind() {
    // Indexed by analysis kind, so the order has to follow the values of the kAnalysis constants;
    // a renumbering there would start the wrong analysis. The first two slots are not used.
    static constexpr int32_t kByKind[] = {
        0,           0, kCommandPowerup, kCommandDc, kCommandAc, kCommandTransient, kCommandNoise,
        kCommandMath};
    int16_t kind = frame_CurrentMenuState().mFrontKind;
    // The bounds keep the index inside the table. Going back through the dispatcher gives this
    // item the full behaviour of a Run item, so it also continues a paused run.
    if (kind >= kAnalysisPowerup && kind <= kAnalysisMath)
        frame_DispatchCommand(kByKind[kind], 0);
}

// The rectangle of a text window (316-320, 547-558) from the side-by-side layout of the client
// area; false when there is no client area.
bool dispatch_TextWindowPlace(int32_t inCommand, T_Rect &outRect) {
    // Two panes of equal size: x, y, w and h describe the left one and x2 is the left edge of the
    // right one. The examples below take x = 0, y = 0, w = 600, h = 800 and x2 = 604.
    int32_t x = 0, y = 0, w = 0, h = 0, x2 = 0;
    if (!frame_GetSideBySideLayout(&x, &y, &w, &h, &x2, nullptr))
        return false;
    switch (inCommand) {
    case 320:
        // With a separate pattern file the window keeps to the left pane, 0 to 600; otherwise it
        // spans both, 0 to 1204.
        outRect = {x, y, gSession.mSeparatePattern ? x + w : x2 + w, y + h};
        break;
    case 319:
        outRect = {x2, y, x2 + w, y + h};
        break;
    case 316:
        // Inset over both panes: left 75, top 80, right 604 + 375 = 979, bottom 560.
        outRect = {x + (w + x) / 8, y + (y + h) / 10, x2 + 5 * w / 8, y + 7 * h / 10};
        break;
    case 318:
        outRect = frame_ReportPlacement(x, y, w, h, x2);
        break;
    default:
        // A little lower and further right than the place of 316, so that the two do not cover
        // each other exactly: left 112, top 120, right 604 + 412 = 1016, bottom 600. The divisions
        // drop the fraction.
        outRect = {x + (3 * x + 3 * w) / 16, y + (3 * y + 3 * h) / 20, x2 + 11 * w / 16,
                   y + 3 * h / 4};
        break;
    }
    return true;
}

void dispatch_ShowTextWindow(int32_t inCommand) {
    char path[KORVA_PATH_SIZE];
    T_Rect rect;
    // The file name is settled first. A command without a file, or a frame without a client area,
    // opens nothing.
    if (!frame_TextWindowFile(inCommand, path) || !dispatch_TextWindowPlace(inCommand, rect))
        return;
    editor_OpenFileAt(1, path, rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
    if (inCommand == 319)
        frame_PumpPaintMessages();
}

// Extract Measurements: the kind's measurements over its result file, then their report.
void dispatch_ExtractMeasurements(int32_t inCommand) {
    static constexpr struct {
        int32_t mCommand;
        int16_t mKind;
        const char *mFailure;
    } kExtractions[] = {
        {542, kAnalysisTransient, "Error while evaluating transient measures..."},
        {544, kAnalysisAc, "Error while evaluating small signal measures..."},
        {545, kAnalysisNoise, "Error while evaluating noise measures..."},
        {546, kAnalysisDc, "Error while evaluating DC transfert measures..."},
    };
    // Each command occurs once in the table, so at most one extraction is carried out; an unknown
    // number passes through without effect.
    for (const auto &extraction : kExtractions) {
        if (extraction.mCommand != inCommand)
            continue;
        std::string report;
        // The path of the report is built only after the evaluation has answered 1, and a failure
        // of either step shows the same message for the kind.
        if (measure_RunOnResultFile(extraction.mKind) != 1 ||
            !measure_BuildResultPath(report, extraction.mKind)) {
            KORVA_SetMessageInPromptBar("%s", extraction.mFailure);
            return;
        }
        // A report already shown is read again.
        if (void *window = editor_FindByPath(report.c_str())) {
            // The measurements have just been written anew, so an editor still open on the report
            // would show the old ones.
            editor_Revert(window, 0);
            platform_RaiseDocument(window);
        } else {
            editor_OpenFile(1, report.c_str());
        }
    }
}

// The front editor's commands: true when the command was one of them.
bool dispatch_EditorCommand(int32_t inCommand, void *inFront) {
    static constexpr struct {
        int32_t mCommand;
        int32_t mMessage;
    } kControlCommands[] = {{256, kSciUndo},  {448, kSciRedo},  {257, kSciCut},
                            {259, kSciPaste}, {260, kSciClear}, {449, kSciSelectAll}};
    // These commands translate one to one into a message for the edit control, so a further one
    // needs a table entry and no code.
    for (const auto &command : kControlCommands)
        if (command.mCommand == inCommand) {
            editor_DoCommand(inFront, command.mMessage);
            return true;
        }
    // The view toggles: each setting with its query.
    static constexpr int32_t kViewFlags[][2] = {
        {kSciSetViewWs, kSciGetViewWs},
        {kSciSetViewEol, kSciGetViewEol},
        {kSciSetIndentationGuides, kSciGetIndentationGuides}};
    switch (inCommand) {
    case 250:
        editor_Save(inFront);
        break;
    case 251:
        editor_SaveAs(inFront);
        break;
    case 252:
        editor_SaveCopyAs(inFront);
        break;
    case 253:
        editor_Revert(inFront, 1);
        break;
    case 254:
        editor_Print(inFront);
        break;
    case 258:
        // Copy in an editor takes the selected text. The same number with a result window in front
        // ends in dispatch_CopyWindow and copies a picture.
        editor_DoCommand(inFront, kSciCopy);
        break;
    case 261:
        editor_RunFindDialog(inFront);
        break;
    case 266:
        // The dialog opens only if the search for the selection succeeds.
        if (editor_FindSelection(inFront))
            editor_RunFindDialog(inFront);
        break;
    case 262:
        editor_FindAgain(inFront);
        break;
    case 263:
        editor_ReplaceSelection(inFront);
        break;
    case 264:
        editor_ReplaceAndFindAgain(inFront);
        break;
    case 265:
        editor_ReplaceAll(inFront);
        break;
    case 454:
    case 455:
    case 456: {
        // The three view commands are consecutive and in the order of kViewFlags: 455 - 454 = 1
        // picks the end-of-line marks.
        const int32_t *flag = kViewFlags[inCommand - 454];
        // The present state is asked of the editor and its opposite set, so no second copy of the
        // setting has to be kept in step.
        editor_SetFlag(inFront, flag[0], !editor_QueryFlag(inFront, flag[1]));
        break;
    }
    case 457:
        editor_ShowLineNumbers(inFront, !editor_HasLineNumbers(inFront));
        break;
    case 458:
        editor_ShowSelectionMargin(inFront, !editor_HasSelectionMargin(inFront));
        break;
    default:
        // Leaves the number to the later stages of dispatch_Execute, which also see commands that
        // have nothing to do with editors.
        return false;
    }
    return true;
}

// The eye-diagram window after its dialog: found or made, in front, showing its one graph over
// the folding's period.
void dispatch_ShowEyeWindow() {
    void *window = frame_FindAnalysisWindow(kEyeDiagramKind);
    // The window is created only when none was found, and the function gives up if that fails too.
    if (window == nullptr && (window = viewer_OpenKindWindow(kEyeDiagramKind)) == nullptr)
        return;
    platform_RaiseDocument(window);
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));
    // Graph 0 is shown alone; -1 stands for no single graph when the kind has none.
    context->mSingleGraph = viewer_GetGraphCount(kEyeDiagramKind) > 0 ? 0 : -1;
    context->mXFrom = gResultLists.mXStart[kEyeDiagramKind];
    context->mXTo = gResultLists.mXEnd[kEyeDiagramKind];
    platform_InvalidateDocument(window, nullptr);
}

// The spectra of the transient, math or generic window's selection; the FFT window comes to the
// front, made when missing, when the transform added graphs to it.
void dispatch_Fft(void *inFront) {
    const int32_t kind = frame_GetAnalysisKind(inFront);
    if (kind != kAnalysisTransient && kind != kAnalysisMath && kind != kTraceGenericKind)
        return;
    // Counted before the dialog, because a confirmed dialog may still add nothing: with 3 graphs
    // before and 3 after, no window is opened or raised.
    const int16_t graphs = viewer_GetGraphCount(kAnalysisFft);
    if (!viewer_RunFftDialog(inFront) || viewer_GetGraphCount(kAnalysisFft) <= graphs)
        return;
    void *window = frame_FindAnalysisWindow(kAnalysisFft);
    if (window == nullptr && (window = viewer_OpenKindWindow(kAnalysisFft)) == nullptr)
        return;
    platform_RaiseDocument(window);
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));
    // The window takes over the whole range of the results, which replaces any zoom it had.
    context->mXFrom = gResultLists.mXStart[kAnalysisFft];
    context->mXTo = gResultLists.mXEnd[kAnalysisFft];
    platform_InvalidateDocument(window, nullptr);
}

// The magnetized cursor's commands on the front waveform window; 468 and 469 snap at the client
// point packed into the position (popup menus give where they opened).
void dispatch_MagnetizeCommand(int32_t inCommand, void *inFront, int32_t inPosition) {
    // The context obtained here has to be given back at the end, so no branch between may return
    // early.
    ViewerWindowContext *context = viewer_GetWindowContext(inFront, 1);
    if (context == nullptr)
        return;
    // The low 16 bits are x and the next 16 are y: 0x00C80064 is the point (100, 200). The casts
    // to a signed type keep negative coordinates, so 0xFFFF becomes -1.
    T_Point at = {static_cast<int16_t>(inPosition & 0xFFFF),
                  static_cast<int16_t>((inPosition >> 16) & 0xFFFF)};
    // The four commands 463 to 466 map to the selection values 0 to 3.
    if (inCommand >= 463 && inCommand <= 466)
        viewer_MagnetizeSelection(context->mKind, static_cast<int16_t>(inCommand - 463));
    else if (inCommand == 467)
        viewer_ResetMagnetize(context);
    else if (inCommand == 468 || inCommand == 469)
        viewer_TrackSnapCursor(context, &at, inCommand == 468, inCommand == 469);
    else
        viewer_ChangeReadoutDigits(inCommand == 470 ? 1 : -1);
    viewer_ReleaseWindowContext(context, inFront);
}

// Get Run Information: a Monte Carlo or imbalance window makes room for its report below it;
// every window of a multi-run then waits for a box around a sample, the front one on top.
void dispatch_RunInformation(void *inFront, const ViewerWindowContext &inContext) {
    int32_t runKind = inContext.mRunKind;
    char report[KORVA_PATH_SIZE];
    T_Rect area = {};
    // The conditions also fill area and report, so their order counts: the file is looked for only
    // after its name has been built, which a result of 0 confirms.
    if ((runKind == RUNMODE_MONTECARLO || runKind == RUNMODE_IMBALANCE_ONLY ||
         runKind == RUNMODE_IMBALANCE_EXCEPT) &&
        platform_GetDocumentArea(area) && file_BuildCircuitFileName(report, ".mc") == 0 &&
        file_Exists(report)) {
        // The front window gets the upper two thirds. An area from 0 to 900 is split at 600,
        // leaving the waveform 2 to 598 and the report 602 to 898. Multiplying before dividing
        // avoids losing the fraction early.
        int32_t split = area.mTop + (area.mBottom - area.mTop) * 2 / 3;
        platform_SetDocumentRect(inFront,
                                 {area.mLeft + 2, area.mTop + 2, area.mRight - 2, split - 2});
        editor_OpenFileAt(1, report, area.mLeft + 2, split + 2, area.mRight - 2, area.mBottom - 2);
    }
    // The front window is left out of the search and added last. Since the loop below raises the
    // windows in this order, it ends up on top.
    std::vector<void *> windows;
    for (int32_t kind = 1; kind < kTraceResultKinds; kind++)
        if (void *window = frame_FindAnalysisWindow(kind); window != nullptr && window != inFront)
            windows.push_back(window);
    windows.push_back(inFront);
    for (void *window : windows) {
        auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));
        // Windows with results of a single run have no run information and are left alone.
        if (context == nullptr || context->mRunKind == RUNMODE_PLAIN)
            continue;
        // Arms the window as dispatch_GraphCommand does, so its next box is taken for this
        // command.
        context->mCommand = 376;
        platform_RaiseDocument(window);
    }
}

// The waveform commands of the front waveform window: armed with their prompt, or run at once;
// true when the command was one of them.
bool dispatch_GraphCommand(int32_t inCommand, void *inFront, int32_t inPosition) {
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(inFront));
    // Without waveform data the command is not consumed, and the general commands get their turn.
    if (context == nullptr)
        return false;
    int32_t kind = context->mKind;
    static constexpr const char *kZoomPrompt =
        "Click to zoom an area, shift-click to zoom horizontally or vertically, or hit ESC to "
        "cancel...";
    const char *prompt = nullptr;
    // A case has three ways out: break arms the window with the command and its prompt, return
    // true means that the command is finished or does not apply to this kind, and the default
    // hands it back to the dispatcher.
    switch (inCommand) {
    case 321:
    case 335:
        prompt = kZoomPrompt;
        break;
    case 372:
        if (kind != kAnalysisFft && kind != kAnalysisGeneric)
            return true;
        prompt = kZoomPrompt;
        break;
    case 540:
        prompt = "Click to zoom horizontally, or hit ESC to cancel...";
        break;
    case 541:
        prompt = "Click to zoom vertically, or hit ESC to cancel...";
        break;
    // Armed like the zoom commands, but without a prompt, so the prompt bar keeps its text.
    case 333:
        break;
    case 356:
    case 357:
    case 358:
    case 359:
    case 360:
    case 361:
        prompt = "Please draw the outlines of the cosmetic to add...";
        break;
    case 260:
    case 324:
    case 325:
    case 326:
    case 331:
    case 332:
    case 346:
    case 347:
    case 349:
    case 350:
    case 351:
    case 352:
    case 362:
    case 367:
    case 368:
    case 369:
    case 370:
    case 373:
    case 374:
    case 562:
        viewer_RunGraphCommand(inFront, static_cast<int16_t>(inCommand));
        return true;
    case 336:
    case 337:
    case 338:
    case 339:
    case 340:
    case 341:
    case 342:
        if (kind == kAnalysisTransient || kind == kAnalysisGeneric)
            viewer_RunGraphCommand(inFront, static_cast<int16_t>(inCommand));
        return true;
    case 343:
    case 344:
        viewer_SetJumpDirection(inFront, inCommand == 343);
        return true;
    case 463:
    case 464:
    case 465:
    case 466:
    case 467:
    case 468:
    case 469:
    case 470:
    case 471:
        dispatch_MagnetizeCommand(inCommand, inFront, inPosition);
        return true;
    case 348:
        // Commands arriving through frame_DispatchCommand have not been checked against the menu
        // state, so this one does it itself.
        if (frame_CommandState(frame_CurrentMenuState(), 348).mEnabled) {
            // The setting belongs to the kind and not to the window, and is held with the result
            // lists. The cursor is hidden and the window redrawn because the positions along the
            // axis change.
            gResultLists.mLogX[kind] = gResultLists.mLogX[kind] ? 0 : 1;
            context->mCursorShown = 0;
            platform_InvalidateDocument(inFront, nullptr);
        }
        return true;
    case 334:
        viewer_RunJumpDialog(inFront);
        return true;
    case 376:
        if (context->mRunKind != RUNMODE_PLAIN)
            dispatch_RunInformation(inFront, *context);
        return true;
    case 472:
        if ((kind == kAnalysisTransient || kind == kAnalysisMath || kind == kAnalysisGeneric) &&
            viewer_RunEyeDiagramDialog())
            dispatch_ShowEyeWindow();
        return true;
    case 250:
        // FFT and generic windows have no traces to store in the circuit's pattern file. The
        // command still counts as handled, so it goes no further.
        if (gSession.mLoaded && kind != kAnalysisFft && kind != kAnalysisGeneric)
            viewer_UpdatePatternTraces(1);
        return true;
    case 315:
        if (gSession.mLoaded && kind >= kAnalysisOperatingPoint && kind <= kAnalysisMath) {
            // The traces are extracted before the graph command runs, so that it works on the new
            // ones.
            trace_ExtractAfterAnalysis(static_cast<int16_t>(kind), nullptr);
            viewer_RunGraphCommand(inFront, 315);
        }
        return true;
    default:
        return false;
    }
    // Only the number is stored here; the work is done when the user acts in the window.
    context->mCommand = static_cast<int16_t>(inCommand);
    if (prompt != nullptr)
        KORVA_SetMessageInPromptBar("%s", prompt);
    return true;
}

// Carries the command out; false when it is none the dispatcher knows.
bool dispatch_Execute(int32_t inCommand, int32_t inPosition) {
    // The upper half of the number is dropped: 0x10202 and 0x0202 are both command 514.
    int32_t command = inCommand & 0xFFFF;
    void *front = platform_GetActiveDocument();
    // The front window is asked before the general commands because some numbers have several
    // meanings. 250 saves the text of an editor but updates the pattern traces from a waveform
    // window, and 260 is likewise known to both. Moving these two tests down would change what
    // such commands do.
    if (editor_Record(front) != nullptr && dispatch_EditorCommand(command, front))
        return true;
    if (frame_IsAnalysisWindow(front) && dispatch_GraphCommand(command, front, inPosition))
        return true;
    for (const T_AnalysisCommand &analysis : kAnalysisCommands) {
        if (command == analysis.mRun) {
            dispatch_RunOrContinue(analysis.mKind);
            return true;
        }
        if (command == analysis.mSetUp) {
            dispatch_SetUpAndRun(analysis.mKind);
            return true;
        }
    }
    if (help_IsModelItem(command)) {
        help_ShowModelItem(command);
        return true;
    }
    if (command >= 528 && command <= 537) {
        // The range test above is what dispatch_MultiRun relies on for its table index.
        dispatch_MultiRun(command);
        return true;
    }
    switch (command) {
    case 525:
    case 526:
    case 527:
        dispatch_SetUpMultiRun(command);
        break;
    case 298:
        dispatch_Directives();
        break;
    case 244:
        dispatch_CloseCircuit();
        break;
    case 384:
        KORVA_LoadCircuit(nullptr);
        break;
    case 296:
        dispatch_Abort();
        break;
    case 447:
        KORVA_SimulationPause();
        break;
    case 515:
        dispatch_RunFrontKind();
        break;
    case 513:
    case 514:
        // 513 becomes 0 and 514 becomes 1.
        toolbar_Customize(command - 513);
        break;
    case 307:
    case 308:
    case 309:
    case 310:
    case 311:
    case 312:
    case 313:
    case 314:
    case 460:
        frame_ShowResultWindow(command);
        break;
    case 329:
    case 330:
        frame_ChangeGraphHeight(command);
        break;
    case 255:
        // In embedded graphic mode the command is accepted but the main window stays open.
        if (!gEmbeddedGraphicMode)
            platform_CloseMainWindow();
        break;
    case 246:
        dispatch_LibraryPaths(front);
        break;
    case 273:
    case 275:
        dispatch_Sources(command);
        break;
    case 297:
        if (!gBatchMode && !gRunState.mRunning)
            wizard_Open(front, frame_GetAnalysisKind(front));
        break;
    case 377:
        dispatch_MosCharacteristics();
        break;
    case 363:
        if (frame_IsAnalysisWindow(front))
            viewer_RunAddAnalogTraceDialog(front, nullptr);
        break;
    case 366:
        if (frame_GetAnalysisKind(front) == kAnalysisTransient)
            viewer_RunAddBusDialog(front);
        break;
    case 364:
        if (frame_IsAnalysisWindow(front))
            viewer_RunFormulaDialog(front);
        break;
    case 371:
        dispatch_Fft(front);
        break;
    case 379:
        viewer_RunHisConversionDialog();
        break;
    case 378:
        viewer_BuildHistogramsFromFile(gCircuit.mMonteCarlo.mBins);
        break;
    case 382:
        viewer_RunAnalogSaveDialog();
        break;
    case 381:
        // Without Verilog signals there is nothing to choose from, so no dialog appears; the VHDL
        // command does the same.
        if (gLogicCounters.mVerilogSignals > 0)
            viewer_RunVerilogSaveDialog();
        break;
    case 380:
        if (gLogicCounters.mVhdlSignals > 0)
            viewer_RunVhdlSaveDialog();
        break;
    case 383:
        if (frame_IsAnalysisWindow(front))
            viewer_RunDumpDialog(front);
        break;
    case 365:
        if (frame_IsAnalysisWindow(front))
            viewer_RunAddLogicTraceDialog(front, nullptr);
        break;
    case 249:
    case 434:
        if (void *front = platform_GetActiveDocument())
            platform_CloseDocument(front);
        break;
    case 435:
        frame_CloseAllChildren();
        break;
    case 508:
    case 509:
        // 508 passes true and 509 false, which makes them opposite directions through the
        // documents.
        platform_ActivateNextDocument(command == 508);
        break;
    case 304:
    case 305:
    case 306:
        frame_ArrangeWindows(command);
        break;
    case 254:
        // An editor in front has already taken 254 for printing its text, so what arrives here
        // concerns a result window or nothing.
        if (frame_GetAnalysisKind(front) != 0)
            viewer_PrintWindow(front);
        break;
    case 247:
        editor_OpenNew(0);
        break;
    case 248:
        // With an editor in front the reference selected in its text is opened; otherwise there is
        // no text to look in.
        if (editor_Record(front) != nullptr)
            editor_OpenSelectedReference(front);
        else
            editor_OpenNew(1);
        break;
    case 507:
        // The pattern traces are updated only if all editors could be saved, a circuit is loaded
        // and at least one analysis window exists.
        if (editor_SaveAllModified() && gSession.mLoaded && frame_AnyAnalysisWindow())
            viewer_UpdatePatternTraces(1);
        break;
    case 316:
    case 317:
    case 318:
    case 319:
    case 320:
    case 547:
    case 549:
    case 550:
    case 551:
    case 552:
    case 553:
    case 554:
    case 557:
    case 558:
        dispatch_ShowTextWindow(command);
        break;
    case 270:
    case 271:
    case 431: {
        char path[KORVA_PATH_SIZE];
        if (editor_GetPath(front, path))
            frame_CompileModuleFile(command, path);
        break;
    }
    case 542:
    case 544:
    case 545:
    case 546:
        dispatch_ExtractMeasurements(command);
        break;
    case 272:
        KORVA_SetMessageInPromptBar("Logic module compiling is currently disabled ...");
        break;
    case 258:
        dispatch_CopyWindow();
        break;
    case 443:
        prefs_RunViewerDialog();
        break;
    case 433:
        prefs_RunKernelDialog();
        break;
    case 476:
        prefs_RunSpiceDialog();
        break;
    case 516:
        page_RunPageSetup();
        break;
    case 300:
        splash_Show(0);
        splash_Close();
        break;
    case 1142:
        tips_Show(0);
        break;
    case 452:
    case 453:
    case 459:
    case 539:
        credits_Show(command);
        break;
    default:
        // Help documents and extensions are tried after the fixed numbers, so they cannot take
        // over a built-in command.
        if (help_IsDocumentCommand(command)) {
            help_OpenDocument(command);
            break;
        }
        // The last resort: 0 from the extensions means that nobody knows the command, and
        // frame_RunUserCommand turns that into a message.
        return extension_Run(command) != 0;
    }
    return true;
}

} // namespace

// The result is 1 even for an unknown command. Callers that must tell the user about it go through
// frame_RunUserCommand.
int16_t frame_DispatchCommand(int32_t inCommand, int32_t inPosition) {
    dispatch_Execute(inCommand, inPosition);
    return 1;
}

// Unlike frame_DispatchCommand, this checks the menu state before it runs anything. Both messages
// need the command's row for its text, so a number without a row is tried and fails silently.
void frame_RunUserCommand(int32_t inCommand) {
    const T_CommandRow *row = frame_FindCommand(inCommand);
    if (row != nullptr && !frame_CommandState(frame_CurrentMenuState(), inCommand).mEnabled)
        KORVA_SetMessageInPromptBar("\"%s\" is not available now",
                                    menu_StripText(row->mText).c_str());
    else if (!dispatch_Execute(inCommand, 0) && row != nullptr)
        KORVA_SetMessageInPromptBar("\"%s\" is not available in this release",
                                    menu_StripText(row->mText).c_str());
}

int16_t frame_CompileModuleFile(int32_t inCommand, const char *inPath) {
    char report[KORVA_PATH_SIZE];
    // The report lies beside the source with the extension ".lst": "adder.v" gives "adder.lst". A
    // result other than 0 means that no such name could be built.
    if (inPath == nullptr || file_ReplaceExtension(report, inPath, ".lst") != 0)
        return 0;
    // The compilers read the file on disk, so unsaved text has to be written first. An editor on
    // the old report is closed because that file is about to be replaced.
    if (!editor_SaveAllModified() || !editor_CloseByPath(report))
        return 0;
    platform_SetCursorShape(kCursorWait);
    // Opened before the compilation so that its messages have somewhere to go, and closed again
    // before the file is read below.
    KORVA_OpenReportFile(report, 0);
    int16_t done = 0;
    if (inCommand == 270) {
        done = vord_CompileSourceFile(inPath);
    } else if (inCommand == 271) {
        done = zmodule_CompileSource(inPath);
    } else {
        // The libraries of hooks and extensions are let go, so that the new one can replace
        // its file.
        hook_UnloadAll();
        extension_UnloadAll();
        done = extension_CompileDll(inPath);
        // Hooks and extensions are loaded again whatever the compilation returned, so a failed one
        // does not leave the session without them.
        hook_ReloadAll();
        extension_ReloadAll();
    }
    KORVA_CloseReportFile();
    FILE *file = fopen(report, "r");
    // A report that cannot be opened counts as empty, the same as one without a single character.
    bool empty = file == nullptr || fgetc(file) == EOF;
    if (file != nullptr)
        fclose(file);
    platform_SetCursorShape(kCursorArrow);
    // An empty report is deleted instead of shown. The decision rests on the text alone, so a
    // successful compilation that wrote something also opens its report.
    if (empty)
        remove(report);
    else
        editor_OpenFile(1, report);
    KORVA_SetMessageInPromptBar("Select a command...");
    return done;
}

// Holds the value from the last run and is not reset by reading.
int16_t frame_LastAnalysisSucceeded() {
    return sLastAnalysisSucceeded;
}

// The analysis that pumped the Pause command waits inside this call, in a message loop of its
// own, until Continue ends that loop. Without windows nobody could continue, and without a run
// nothing would: nothing pauses.
int16_t KORVA_SimulationPause() {
    // 1 means that the simulation was already paused, which keeps a second command from nesting
    // another loop. 0 stands both for a refusal and for a pause that has ended since.
    if (gSimulationPaused)
        return 1;
    if (!platform_WindowingIsOpen() || !gRunState.mRunning)
        return 0;
    // Set before the loop starts and kept throughout it, because dispatch_RunOrContinue recognises
    // a waiting run by this flag.
    gSimulationPaused = 1;
    frame_UpdateMenus();
    // Does not return until KORVA_SimulationContinue ends the loop; meanwhile commands are still
    // handled, from inside the analysis's own call.
    frame_MessageLoop();
    return 0;
}

// Returns 1 when there was nothing to continue, which lets dispatch_Abort call it without a test.
// The flag is cleared before the loop is ended, so a later Pause is not mistaken for a repeated
// one.
int16_t KORVA_SimulationContinue() {
    if (!gSimulationPaused)
        return 1;
    gSimulationPaused = 0;
    frame_UpdateMenus();
    frame_EndMessageLoop();
    return 0;
}

int16_t KORVA_SimulationIsPaused() {
    return gSimulationPaused;
}

// Stays nonzero during a pause; KORVA_SimulationIsPaused tells the two states apart.
int16_t KORVA_SimulationIsRunning() {
    return gRunState.mRunning;
}
