// The loaded circuit's session: its file names, the load with its report file, the close that
// frees what the load built, and the test whether the circuit still matches its files.
#include "kernel/shell/session.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/compiled/hdlunit.h"
#include "kernel/compiled/libcatalog.h"
#include "kernel/compiled/verilog.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/mcd.h"
#include "kernel/results/annotations.h"
#include "kernel/results/traces.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/hooks.h"
#include "kernel/shell/load.h"
#include "kernel/solver/frontend.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/viewer/directives.h"
#include "kernel/viewer/redraw.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "korva/results.h"
#include "korva/vhdlgen.h"
#include "platform/paths.h"

// The session copies names between the record and the command line's buffers.
static_assert(kPathSize == KORVA_PATH_SIZE);

namespace {

// The netlist's path with the text from its last '.' replaced by the suffix.
void sessionReplaceExtension(char *outPath, const char *inSuffix) {
    // Only the last dot counts: "/w/amp.v2.nsx" with ".rpt" gives "/w/amp.v2.rpt". The precision
    // in the format prints just the characters before that dot, and a name without one gets the
    // suffix appended.
    const char *dot = strrchr(gSession.mNetlist, '.');
    size_t length =
        dot != nullptr ? static_cast<size_t>(dot - gSession.mNetlist) : strlen(gSession.mNetlist);
    snprintf(outPath, kPathSize, "%.*s%s", static_cast<int>(length), gSession.mNetlist, inSuffix);
}

// The result points into the argument, so it lives no longer than that does.
const char *baseName(const char *inPath) {
    const char *slash = strrchr(inPath, '/');
    return slash != nullptr ? slash + 1 : inPath;
}

} // namespace

// Whoever still needs a name afterwards must have copied it: a pointer into the record then reads
// an empty string. The load time and the pattern extension stay as they are.
void session_ClearNames() {
    gSession.mNetlist[0] = '\0';
    gSession.mPattern[0] = '\0';
    gSession.mDependency[0] = '\0';
    gSession.mReport[0] = '\0';
    gSession.mOperatingPoint[0] = '\0';
    gSession.mLog[0] = '\0';
    gSession.mHdl[0] = '\0';
}

int16_t session_LoadCircuit(const char *inPath) {
    // Every name of the circuit's files derives from the netlist's: a relative one would change
    // its sense when a library read moves the working directory.
    std::string absolute;
    // The size test leaves room for the terminating null. A path refused here leaves the loaded
    // circuit untouched, while one refused by file_IsNetlist further down has already closed it.
    if (!platform_MakeAbsolute(inPath, absolute) || absolute.size() >= kPathSize)
        return 0;
    const char *netlist = absolute.c_str();
    T_SuperposeSettings superpose = {};
    if (gSession.mLoaded) {
        // Reloading a netlist that is still loaded keeps its superpose settings: they are copied
        // before the close and put back after the load. Another circuit starts with zeroed ones.
        if (strcmp(netlist, gSession.mNetlist) == 0)
            superpose = gSession.mSuperpose;
        // The close refuses while a simulation runs, so a result of 0 does not mean that no
        // circuit is loaded.
        if (!session_CloseCircuit())
            return 0;
    }
    if (!file_IsNetlist(netlist))
        return 0;
    snprintf(gSession.mNetlist, kPathSize, "%s", netlist);
    // Taken before circuit_Load, so that a file changed during the load counts as newer than it.
    gSession.mLoadTime = time(nullptr);
    gSession.mSeparatePattern = file_IsNsxNetlist(netlist);
    // An nsx netlist has its pattern in a file of its own: "/w/amp.nsx" goes with "/w/amp.pat".
    // Any other netlist gets its own extension back, which makes the pattern path equal to the
    // netlist path.
    snprintf(gSession.mPatternExtension, sizeof gSession.mPatternExtension, "%s",
             gSession.mSeparatePattern ? ".pat" : strrchr(netlist, '.'));
    gWarningCount = 0;
    sessionReplaceExtension(gSession.mPattern, gSession.mPatternExtension);
    sessionReplaceExtension(gSession.mReport, ".rpt");
    sessionReplaceExtension(gSession.mOperatingPoint, ".op");
    sessionReplaceExtension(gSession.mLog, ".log");
    // For a netlist without a separate pattern file this tests the netlist itself.
    if (!file_Exists(gSession.mPattern)) {
        // Nothing else says why: no report is written for a load that cannot start.
        KORVA_Error("unable to load circuit '%s' (pattern file '%s' does not exist)\n", inPath,
                    gSession.mPattern);
        session_ClearNames();
        return 0;
    }
    // The hook finds the file names already set, but no report file open yet.
    hook_Run(kHookPreLoad);
    if (!KORVA_OpenReportFile(gSession.mReport, 0)) {
        KORVA_SetMessageInPromptBar("Unable to open circuit load report file '%s'",
                                    gSession.mReport);
        session_ClearNames();
        return 0;
    }
    // Set before the outcome is known; on failure session_CloseCircuit takes it back to 0, and the
    // flag is what this function returns at the end.
    gSession.mLoaded = 1;
    // The output directory's names are those of the loaded circuit.
    file_BuildOutputFileName(gSession.mDependency, ".dep");
    bool loaded = circuit_Load();
    // A failed load closes the circuit, which forgets the names.
    char archive[KORVA_PATH_SIZE] = "";
    std::string report = gSession.mReport;
    // Both the option and the archive's name are read before a failed load closes the circuit.
    if (gCircuit.mOptions.mArchiveCreated)
        file_BuildCircuitFileName(archive, ".zip");
    if (loaded) {
        KORVA_CloseReportFile();
        // A multi-run loop that reloads the circuit for every run does it without a word.
        bool quiet = gRunMode != RUNMODE_PLAIN;
        if (!quiet && gWarningCount > 0)
            KORVA_SetMessageInPromptBar("Load completed with %d warning(s) in report file '%s'.",
                                        gWarningCount, baseName(gSession.mReport));
        else if (!quiet)
            KORVA_SetMessageInPromptBar("Load completed.");
    } else {
        KORVA_CloseReportFile();
        session_CloseCircuit();
        KORVA_SetMessageInPromptBar("Load circuit could not complete.");
    }
    // Both branches have closed the report by now, so the archive gets all of it, for a failed
    // load as well.
    if (archive[0] != '\0')
        KORVA_ArchiveAppendFile(archive, report.c_str(), "Circuit load report");
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++)
        analysis_SetDefaultXRange(kind);
    gSession.mSuperpose = superpose;
    frame_ShowCircuitTitle();
    // Runs after a failed circuit_Load too, so a hook cannot take its call as a sign of success.
    // The early returns above skip it, even the one for the report file, where the pre-load hook
    // has already run.
    hook_Run(kHookPostLoad);
    return gSession.mLoaded;
}

// Returns 0 and changes nothing while a simulation runs. It does not ask whether a circuit is
// loaded, since the load also uses it to clear up after a failure.
int16_t session_CloseCircuit() {
    if (gRunState.mRunning)
        return 0;
    // Counted up first, because VHDL_Finalize is handed the new number.
    gSession.mCloseGeneration++;
    mcd_ReleaseStandardOutput(true);
    vlg_FinalizeTopLevel();
    VHDL_Finalize(gSession.mCloseGeneration);
    hdlunit_FreeAll();
    // The VORD and C modules go with the circuit's tables.
    catalog_ClearUsedMarks();
    circuit_FreeTables();
    session_ClearNames();
    gSession.mLogWritten = 0;
    gSession.mLoaded = 0;
    // The title is redrawn only after the names and the loaded flag are cleared.
    frame_ShowCircuitTitle();
    return 1;
}

// Has to come before session_CloseCircuit: once the flag and the netlist's name are gone, it does
// nothing.
void session_LeaveCircuit() {
    if (!gSession.mLoaded || gRunState.mRunning)
        return;
    if (KORVA_GetViewerSaveTracesOnCloseAll(0))
        viewer_UpdatePatternTraces(0);
    KORVA_SetViewerLastCircuitPath(gSession.mNetlist);
    cosmetic_DeleteAll();
}

int16_t session_DependenciesUnchanged() {
    if (!gSession.mLoaded)
        return 0;
    if (!dep_CheckUnchanged(gSession.mDependency, gSession.mNetlist, gSession.mLoadTime))
        return 0;
    // Without a separate file the pattern is the netlist, which was tested just above.
    if (gSession.mSeparatePattern &&
        !dep_CheckUnchanged(gSession.mDependency, gSession.mPattern, gSession.mLoadTime))
        return 0;
    return !catalog_AnyLibraryChanged(gSession.mLoadTime);
}

// Here 0 means success and 1 failure, the reverse of the session functions. The buffer must hold
// KORVA_PATH_SIZE characters, and a failure leaves it unwritten.
int16_t KORVA_GetCircuitPath(char *outPathName) {
    // A netlist deleted since the load is no path to hand out: reported as a failure.
    if (!gSession.mLoaded || !file_Exists(gSession.mNetlist))
        return 1;
    memcpy(outPathName, gSession.mNetlist, strlen(gSession.mNetlist) + 1);
    return 0;
}

namespace {

// An editor of the file with unsaved changes makes the circuit out of date; so does a file
// changed since the load, whose editor then shows it again.
bool fileUpToDate(const char *inPath) {
    void *editor = editor_FindByPath(inPath);
    // Tested before the file's date, so that the revert below never throws away unsaved changes.
    if (editor_IsModified(editor))
        return false;
    if (dep_NotNewer(inPath, gSession.mLoadTime))
        return true;
    if (editor != nullptr)
        editor_Revert(editor, 0);
    return false;
}

bool nonEmptyFile(const char *inPath) {
    FILE *file = fopen(inPath, "r");
    // Reading one character tells an empty file from a filled one; a file that cannot be opened
    // counts as empty.
    bool filled = file != nullptr && fgetc(file) != EOF;
    if (file != nullptr)
        fclose(file);
    return filled;
}

void showReport(const char *inReport, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                int32_t inSecondX) {
    T_Rect place = frame_ReportPlacement(inX, inY, inWidth, inHeight, inSecondX);
    editor_OpenFileAt(1, inReport, place.mLeft, place.mTop, place.mRight, place.mBottom);
}

} // namespace

// Adds the state of the editors to session_DependenciesUnchanged. Asking has a side effect: an
// editor whose file has changed on disk is reverted. The first failure ends the test, so the
// pattern's editor is not looked at when the netlist is already out of date.
int16_t session_IsUpToDate() {
    if (!gSession.mLoaded)
        return 0;
    if (!fileUpToDate(gSession.mNetlist))
        return 0;
    if (gSession.mSeparatePattern && !fileUpToDate(gSession.mPattern))
        return 0;
    return session_DependenciesUnchanged();
}

T_Rect frame_ReportPlacement(int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                             int32_t inSecondX) {
    // With x and y 0, width 400, height 500 and the second half at 400, the report runs from 100
    // to 700 across and from 100 to 400 down, centred over both halves. The divisions drop
    // fractions.
    return {inX + (inWidth + inX) / 4, inY + (inY + inHeight) / 5, inSecondX + 3 * inWidth / 4,
            inY + 4 * inHeight / 5};
}

int16_t session_OpenCircuit(const char *inPath) {
    if (inPath == nullptr && !gSession.mLoaded)
        return 0;
    // A copy, because closing the circuit empties the name in the record.
    std::string netlist = inPath != nullptr ? inPath : gSession.mNetlist;
    // Without windows the circuit is loaded as a batch run loads it.
    if (gBatchMode || !platform_WindowingIsOpen())
        return session_LoadCircuit(netlist.c_str());
    std::string absolute;
    // Made absolute to be comparable with the loaded circuit's name, which is stored that way; if
    // that fails, the name is used as given.
    if (platform_MakeAbsolute(netlist.c_str(), absolute))
        netlist = absolute;
    char path[KORVA_PATH_SIZE];
    // A pattern file stands for its netlist: "/w/amp.pat" opens "/w/amp.nsx".
    // file_ReplaceExtension returns 0 when it succeeded.
    if (file_IsPatternFile(netlist.c_str()) &&
        file_ReplaceExtension(path, netlist.c_str(), ".nsx") == 0)
        netlist = path;
    if (!file_IsNetlist(netlist.c_str())) {
        KORVA_MessageBox(kBoxOk | kBoxIconError, "Unable to open circuit ('%s' is not a netlist).",
                         netlist.c_str());
        return 0;
    }
    int32_t x = 0, y = 0, w = 0, h = 0, x2 = 0;
    frame_GetSideBySideLayout(&x, &y, &w, &h, &x2, nullptr);
    bool same = gSession.mLoaded && netlist == gSession.mNetlist;
    if (same && session_IsUpToDate()) {
        showReport(gSession.mReport, x, y, w, h, x2);
        return 1;
    }
    if (!same) {
        // Goes first, while the traces are still shown and the names still set. If the windows
        // then do not all close, the circuit stays loaded.
        session_LeaveCircuit();
        if (!frame_CloseAllChildren())
            return 0;
        if (gSession.mLoaded)
            session_CloseCircuit();
        // Worked out from the name, since the record's own flag is set only by the load further
        // down.
        bool separate = file_IsNsxNetlist(netlist.c_str()) != 0;
        char pattern[KORVA_PATH_SIZE];
        snprintf(pattern, sizeof pattern, "%s", netlist.c_str());
        // The middle condition also does work: it writes the ".pat" name into the buffer that
        // file_Exists then tests.
        if (separate && file_ReplaceExtension(pattern, netlist.c_str(), ".pat") == 0 &&
            !file_Exists(pattern)) {
            if (KORVA_MessageBox(kBoxYesNo | kBoxIconWarning,
                                 "Pattern file '%s' does not exist. Do you want to create it?",
                                 pattern) != kAnswerYes) {
                editor_OpenFile(1, netlist.c_str());
                return 0;
            }
            // An empty file is enough for the existence test in session_LoadCircuit.
            FILE *created = fopen(pattern, "w");
            if (created == nullptr || fclose(created) != 0) {
                KORVA_MessageBox(kBoxOk | kBoxIconWarning,
                                 "Unable to load circuit (unable to create pattern file '%s').",
                                 pattern);
                editor_OpenFile(1, netlist.c_str());
                return 0;
            }
        }
        // Two files get one half each; a single one spans both, from x to x2 + w.
        if (separate) {
            if (editor_OpenFileAt(1, netlist.c_str(), x, y, x + w, y + h) == nullptr ||
                editor_OpenFileAt(1, pattern, x2, y, x2 + w, y + h) == nullptr)
                return 0;
        } else if (editor_OpenFileAt(1, netlist.c_str(), x, y, x2 + w, y + h) == nullptr) {
            return 0;
        }
        platform_SetCursorShape(kCursorWait);
    } else {
        // The report's editor is closed while its name is still in the record. Modified editors
        // are saved before the load, which reads the files from disk; if that fails, the circuit
        // is already closed.
        editor_CloseByPath(gSession.mReport);
        session_CloseCircuit();
        if (!editor_SaveAllModified()) {
            platform_SetCursorShape(kCursorArrow);
            return 0;
        }
    }
    if (!session_LoadCircuit(netlist.c_str())) {
        char report[KORVA_PATH_SIZE];
        // The name is derived anew because a failed load leaves the record's report name empty.
        if (file_ReplaceExtension(report, netlist.c_str(), ".rpt") == 0 && nonEmptyFile(report))
            showReport(report, x, y, w, h, x2);
    }
    platform_SetCursorShape(kCursorArrow);
    return gSession.mLoaded;
}
