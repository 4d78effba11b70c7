// "Dump waveforms in text format": the traces of a waveform window written as a sampled table,
// SPICE PWL sources or a table of their points, by the writers of the result code.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/netlist/pattern.h"
#include "kernel/results/output.h"
#include "kernel/results/textdump.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

constexpr int32_t kDumpDialog = 227;
constexpr int32_t kDumpOk = 1;
constexpr int32_t kDumpCancel = 2;
constexpr int32_t kDumpFile = 1185;
constexpr int32_t kDumpDigits = 1186;
constexpr int32_t kDumpBrowse = 1187;
constexpr int32_t kDumpInternalStep = 1188;
constexpr int32_t kDumpSamplingStep = 1189;
constexpr int32_t kDumpStep = 1190;
constexpr int32_t kDumpMergeCircuit = 1191;
constexpr int32_t kDumpMergePattern = 1192;
constexpr int32_t kDumpDisplay = 1193;
constexpr int32_t kDumpPwl = 1194;
constexpr int32_t kDumpTable = 1196;
constexpr int32_t kDumpWindowInterval = 1197;
constexpr int32_t kDumpStart = 1198;
constexpr int32_t kDumpStop = 1199;

constexpr T_DialogControl kDumpControls[] = {
    {kControlText, -1, "Generated file:"},
    {kControlEdit, kDumpFile, "", kLayoutSameRow | kLayoutStretch, 220},
    {kControlButton, kDumpBrowse, "...", kLayoutSameRow},
    {kControlText, -1, "Number of digits:"},
    {kControlEdit, kDumpDigits, "", kLayoutSameRow, 60},
    {kControlRadio, kDumpInternalStep, "&Internal step"},
    {kControlRadio, kDumpSamplingStep, "&Sampling step:"},
    {kControlEdit, kDumpStep, "", kLayoutSameRow, 100},
    {kControlCheck, kDumpWindowInterval, "Use window interval"},
    {kControlText, -1, "Start:"},
    {kControlEdit, kDumpStart, "", kLayoutSameRow, 100},
    {kControlText, -1, "Stop:", kLayoutSameRow},
    {kControlEdit, kDumpStop, "", kLayoutSameRow, 100},
    {kControlCheck, kDumpPwl, "Generate PWL source format"},
    {kControlCheck, kDumpTable, "Generate table format"},
    {kControlCheck, kDumpMergeCircuit, "Merge circuit file"},
    {kControlCheck, kDumpMergePattern, "Merge pattern file"},
    {kControlCheck, kDumpDisplay, "Display generated file"},
    {kControlButton, kDumpOk, "&OK"},
    {kControlButton, kDumpCancel, "Cancel"},
};

// The control count is taken from the array size, so a row added to or removed from kDumpControls
// needs no second edit here.
constexpr T_DialogResource kDumpResource = {
    kDumpDialog, "Dump waveforms in text format", kDumpControls,
    static_cast<int32_t>(sizeof kDumpControls / sizeof kDumpControls[0])};

// What the dialog keeps while the kernel runs.
struct T_DumpSettings {
    int32_t mDigits = 5;
    // Distance between samples. Zero stands for the internal step, and writeDump picks its writer
    // by that, so no separate flag records which radio button is on.
    double mStep = 0;
    bool mPwl = false;
    bool mMergeCircuit = false;
    bool mMergePattern = false;
    bool mDisplay = false;
    bool mWindowInterval = true;
};

// The handlers write into this object while the dialog is open, so Cancel does not undo changes to
// digits, step, format or check boxes; the next opening starts from them.
T_DumpSettings sDump;

// State of one opening. viewer_RunDumpDialog resets it and sets context, window and kind before
// the modal run; showInterval and readInterval fill the bounds, confirmOk the path, and writeDump
// reads the result.
struct T_DumpRun {
    ViewerWindowContext *mContext = nullptr;
    void *mWindow = nullptr;
    int32_t mKind = 0;
    char mPath[KORVA_PATH_SIZE] = "";
    double mStart = 0;
    double mStop = 0;
};

// Static because the dialog callbacks receive just the dialog handle, so this is how they reach
// the window and its kind.
T_DumpRun sDumpRun;

// True for kinds that are written at a regular step. AC, noise, FFT and eye diagram kinds have no
// sampling step: dumpInit disables the choice for them, and writeDump does not consult the step.
bool sampledKind(int32_t inKind) {
    return inKind != kAnalysisAc && inKind != kAnalysisNoise && inKind != kAnalysisFft &&
           inKind != kEyeDiagramKind;
}

// Kinds for which the PWL and table boxes are enabled; showFormat clears and disables both for the
// others.
bool pwlKind(int32_t inKind) {
    return inKind == kAnalysisPowerup || inKind == kAnalysisTransient;
}

// The default step of a kind: the display step of power-up and transient, the DC increment.
double defaultStep(int32_t inKind) {
    if (pwlKind(inKind))
        return gCircuit.mTransient.mDisplayStep;
    if (inKind == kAnalysisDc)
        return gCircuit.mDc.mIncrement;
    // Other kinds, such as math and generic traces, have no default. The 0 makes writeDump export
    // their points until the user types a step.
    return 0;
}

// The circuit's name with the extension, without its directory.
std::string defaultName(const char *inExtension) {
    char name[KORVA_PATH_SIZE] = "";
    // A nonzero result means that no name could be built. The empty string lets dumpInit leave the
    // file field blank and keeps switchFormat from replacing anything.
    if (file_BuildCircuitBaseName(name, inExtension) != 0)
        return "";
    return name;
}

// Fills the two bounds and makes them editable only when the window interval is off. Unchecking
// the box keeps the last window bounds as the values to edit, because they were stored in
// sDumpRun. Text typed into the fields is not stored before OK, so a click on the box overwrites
// it.
void showInterval(void *inDialog) {
    double start = sDumpRun.mStart;
    double stop = sDumpRun.mStop;
    if (sDump.mWindowInterval) {
        start = sDumpRun.mContext->mXFrom;
        stop = sDumpRun.mContext->mXTo;
    }
    // The window bounds may come in descending order. With a window from 8 to 2 and results from 0
    // to 5, the swap gives 2 to 8 and the clamping below gives 2 to 5.
    if (start > stop)
        std::swap(start, stop);
    start = std::max(start, gResultLists.mXStart[sDumpRun.mKind]);
    stop = std::min(stop, gResultLists.mXEnd[sDumpRun.mKind]);
    sDumpRun.mStart = start;
    sDumpRun.mStop = stop;
    setup_ShowValue(inDialog, kDumpStart, start);
    setup_ShowValue(inDialog, kDumpStop, stop);
    setup_Enable(inDialog, kDumpStart, !sDump.mWindowInterval);
    setup_Enable(inDialog, kDumpStop, !sDump.mWindowInterval);
}

// Sets both radio buttons explicitly so that exactly one is on. The step field is emptied and
// disabled for the internal step, so no stale number stays visible.
void showStep(void *inDialog, bool inSampled) {
    setup_SetCheck(inDialog, kDumpSamplingStep, inSampled);
    setup_SetCheck(inDialog, kDumpInternalStep, !inSampled);
    setup_Enable(inDialog, kDumpStep, inSampled);
    if (inSampled)
        setup_ShowValue(inDialog, kDumpStep, sDump.mStep);
    else
        gSetupUi->mSetText(inDialog, kDumpStep, "");
}

void showFormat(void *inDialog) {
    // The stored choice is masked, not changed: opening the dialog on a DC window shows both boxes
    // clear, and a later transient window gets the remembered format back.
    bool pwl = pwlKind(sDumpRun.mKind);
    setup_SetCheck(inDialog, kDumpPwl, pwl && sDump.mPwl);
    setup_SetCheck(inDialog, kDumpTable, pwl && !sDump.mPwl);
    setup_Enable(inDialog, kDumpPwl, pwl);
    setup_Enable(inDialog, kDumpTable, pwl);
}

int16_t dumpInit(void *inDialog) {
    const int32_t kind = sDumpRun.mKind;
    gSetupUi->mSetText(inDialog, kDumpFile, defaultName(".dat").c_str());
    gSetupUi->mSelectText(inDialog, kDumpFile, 0, -1);
    setup_ShowInteger(inDialog, kDumpDigits, sDump.mDigits);
    if (!sampledKind(kind)) {
        // Kinds without a regular step are fixed to the internal step, and the stored step is
        // zeroed to match the radio button.
        setup_Enable(inDialog, kDumpSamplingStep, false);
        sDump.mStep = 0;
        showStep(inDialog, false);
    } else if (kind != kEyeDiagramKind) {
        // Sampled kinds cannot select the internal step. A nonzero step from an earlier run is
        // kept; just a zero is replaced by the default of the kind.
        setup_Enable(inDialog, kDumpInternalStep, false);
        if (sDump.mStep == 0)
            sDump.mStep = defaultStep(kind);
        showStep(inDialog, true);
    }
    const bool loaded = KORVA_IsCircuitLoaded() != 0;
    // A pattern file can be merged only along with a loaded circuit, so the pattern lookup is
    // skipped when there is none.
    const bool pattern = loaded && pattern_LoadedPath() != nullptr;
    setup_SetCheck(inDialog, kDumpMergeCircuit, loaded && sDump.mMergeCircuit);
    setup_SetCheck(inDialog, kDumpMergePattern, pattern && sDump.mMergePattern);
    setup_Enable(inDialog, kDumpMergeCircuit, loaded);
    setup_Enable(inDialog, kDumpMergePattern, pattern);
    setup_SetCheck(inDialog, kDumpDisplay, sDump.mDisplay);
    setup_SetCheck(inDialog, kDumpWindowInterval, sDump.mWindowInterval);
    showFormat(inDialog);
    showInterval(inDialog);
    return 1;
}

// A click on either format box switches the choice; a default name follows the format.
void switchFormat(void *inDialog) {
    // The choice is toggled, not read from the box, so a click on the box that is already checked
    // also switches. showFormat then puts both boxes back into opposite states.
    sDump.mPwl = !sDump.mPwl;
    showFormat(inDialog);
    std::string name = setup_Text(inDialog, kDumpFile);
    // This is the default name of the format just left. For a circuit named amp, switching to PWL
    // turns "amp.dat" into "amp.pwl", while a name the user typed, such as "run1.dat", is left
    // alone.
    const std::string other = defaultName(sDump.mPwl ? ".dat" : ".pwl");
    if (!other.empty() && name == other)
        gSetupUi->mSetText(inDialog, kDumpFile, defaultName(sDump.mPwl ? ".pwl" : ".dat").c_str());
}

// The interval read and checked against the kind's full range; false keeps the dialog open.
bool readInterval(void *inDialog) {
    // Both fields are read into locals, and sDumpRun changes only after every check has passed, so
    // a refused entry leaves the previous bounds in place. The fields are read even when disabled,
    // since showInterval has filled them.
    double start = 0;
    double stop = 0;
    if (!setup_ReadValue(inDialog, kDumpStart, &start) ||
        !setup_ReadValue(inDialog, kDumpStop, &stop))
        return false;
    const double from = gResultLists.mXStart[sDumpRun.mKind];
    const double to = gResultLists.mXEnd[sDumpRun.mKind];
    if (start < from) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Time interval start time %g is not valid (minimum is %g).", start, from);
        return false;
    }
    if (stop > to) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Time interval end time %g is not valid (maximum is %g).",
                         stop, to);
        return false;
    }
    // Equal bounds pass this test; only a reversed interval is refused.
    if (stop < start) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Time interval [%g; %g] is not valid.", start, stop);
        return false;
    }
    sDumpRun.mStart = start;
    sDumpRun.mStop = stop;
    return true;
}

bool confirmOk(void *inDialog) {
    if (!readInterval(inDialog))
        return false;
    // The path is stored for writeDump and for the editor call after it. A text longer than the
    // buffer is cut to fit. An empty name keeps the dialog open without a message.
    snprintf(sDumpRun.mPath, sizeof sDumpRun.mPath, "%s", setup_Text(inDialog, kDumpFile).c_str());
    if (sDumpRun.mPath[0] == '\0')
        return false;
    // The question is asked only when the file exists, and any answer other than No counts as
    // consent.
    return !file_Exists(sDumpRun.mPath) ||
           KORVA_MessageBox(KORVA_BOX_WARNING | KORVA_BOX_YES_NO,
                            "Do you want to overwrite existing file '%s'?",
                            sDumpRun.mPath) != KORVA_BOX_ANSWER_NO;
}

// Handles one control event. Returning 0 ends the dialog and 1 keeps it open, hence the inverted
// result of confirmOk.
int16_t dumpCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kDumpOk:
        return confirmOk(inDialog) ? 0 : 1;
    case kDumpCancel:
        return 0;
    case kDumpBrowse: {
        char path[KORVA_PATH_SIZE];
        snprintf(path, sizeof path, "%s", setup_Text(inDialog, kDumpFile).c_str());
        // The chooser starts from the typed name and writes its choice into the same buffer; the
        // field is updated only when it reports success.
        if (gSetupUi->mChooseSaveFile(path))
            gSetupUi->mSetText(inDialog, kDumpFile, path);
        return 1;
    }
    case kDumpInternalStep:
        sDump.mStep = 0;
        showStep(inDialog, false);
        return 1;
    case kDumpSamplingStep:
        // Coming back from the internal step, the stored step is 0, so the default of the kind is
        // proposed again.
        if (sDump.mStep <= 0)
            sDump.mStep = defaultStep(sDumpRun.mKind);
        showStep(inDialog, true);
        return 1;
    case kDumpDigits:
        if (inCode == kNotifyChange)
            setup_ReadInteger(inDialog, kDumpDigits, &sDump.mDigits);
        return 1;
    case kDumpStep:
        // The sign is dropped as the user types: -0.5 is stored as 0.5. Only a change that parses
        // reaches this, so the step is never made negative here.
        if (inCode == kNotifyChange && setup_ReadValue(inDialog, kDumpStep, &sDump.mStep))
            sDump.mStep = std::abs(sDump.mStep);
        return 1;
    case kDumpPwl:
    case kDumpTable:
        switchFormat(inDialog);
        return 1;
    case kDumpMergeCircuit:
        sDump.mMergeCircuit = setup_IsChecked(inDialog, kDumpMergeCircuit);
        return 1;
    case kDumpMergePattern:
        sDump.mMergePattern = setup_IsChecked(inDialog, kDumpMergePattern);
        return 1;
    case kDumpDisplay:
        sDump.mDisplay = setup_IsChecked(inDialog, kDumpDisplay);
        return 1;
    case kDumpWindowInterval:
        sDump.mWindowInterval = setup_IsChecked(inDialog, kDumpWindowInterval);
        showInterval(inDialog);
        return 1;
    default:
        return 1;
    }
}

// The modal run takes a close callback, but this dialog holds nothing to release.
void dumpClose(void *, int32_t) {}

// The writer by kind: sampled kinds with a step write a table or PWL sources, the kinds of
// points (and math or generic without step) their points; a transient without step nothing.
int16_t writeDump() {
    const int32_t kind = sDumpRun.mKind;
    const double step = sDump.mStep;
    const int16_t circuit = sDump.mMergeCircuit ? 1 : 0;
    const int16_t pattern = sDump.mMergePattern ? 1 : 0;
    // A math trace with step 0 exports its points, while the same trace with step 0.1 goes on to
    // the sampled writers. AC, noise and FFT take this branch whatever the step.
    const bool points =
        !sampledKind(kind) || (step <= 0 && (kind == kAnalysisMath || kind == kTraceGenericKind));
    if (kind == kEyeDiagramKind)
        return 0;
    if (points)
        return trace_ExportPointTable(sDumpRun.mWindow, kind, -1, sDump.mDigits, sDumpRun.mStart,
                                      sDumpRun.mStop, circuit, pattern, sDumpRun.mPath);
    if (step <= 0)
        return 0;
    // The format choice outlives the dialog, so a DC dump can find PWL still set from an earlier
    // transient; it gets the table regardless.
    if (sDump.mPwl && kind != kAnalysisDc)
        return trace_ExportPwlSources(sDumpRun.mWindow, kind, -1, step, sDump.mDigits,
                                      sDumpRun.mStart, sDumpRun.mStop, circuit, pattern,
                                      sDumpRun.mPath);
    return trace_ExportTable(sDumpRun.mWindow, kind, -1, step, sDump.mDigits, sDumpRun.mStart,
                             sDumpRun.mStop, circuit, pattern, sDumpRun.mPath);
}

} // namespace

int16_t viewer_RunDumpDialog(void *inWindow) {
    ViewerWindowContext *context = trace_WindowContext(inWindow);
    // The kind indexes the result arrays in the callbacks, so a window without a positive kind is
    // turned away before the dialog opens.
    if (context == nullptr || gSetupUi == nullptr || context->mKind <= 0)
        return 0;
    sDumpRun = T_DumpRun{};
    sDumpRun.mContext = context;
    sDumpRun.mWindow = inWindow;
    sDumpRun.mKind = context->mKind;
    if (gSetupUi->mRunModal(kDumpResource, dumpInit, dumpCommand, dumpClose, 1) != kDumpOk)
        return 0;
    platform_SetCursorShape(kCursorWait);
    int16_t written = writeDump();
    platform_SetCursorShape(kCursorArrow);
    // The editor opens only if the writer reported success, so a failed dump does not bring up an
    // absent or old file.
    if (written && sDump.mDisplay)
        gSetupUi->mOpenEditor(sDumpRun.mPath);
    return written;
}
