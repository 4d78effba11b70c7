/*
 * Runs a wildcard name filter from a dialog's controls, picks the file to read, and refits and
 * redraws a window after a trace was added. The filter is set up by tracefind_Open and then driven
 * by tracefind_Command, whose true answer tells the dialog to refill its list through
 * tracefind_Matches. T_TraceFind holds the pattern as text; its compiled form stays inside the
 * text module, so compiling another pattern there changes what an active filter matches.
 */
#include "kernel/dialogs/tracecommon.h"

#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/text.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"

namespace {

// The waveform entry of the frame's open-file chooser.
constexpr int16_t kWaveformFilter = 4;

void enableFind(void *inDialog, const T_TraceFind &inFind, bool inOn) {
    setup_Enable(inDialog, inFind.mPattern, inOn);
    setup_Enable(inDialog, inFind.mApply, inOn);
    setup_Enable(inDialog, inFind.mCaseInsensitive, inOn);
}

} // namespace

void tracefind_Open(void *inDialog, T_TraceFind &ioFind) {
    setup_SetCheck(inDialog, ioFind.mCheck, false);
    setup_SetCheck(inDialog, ioFind.mCaseInsensitive, ioFind.mCaseInsensitiveState);
    gSetupUi->mSetText(inDialog, ioFind.mPattern, ioFind.mText);
    enableFind(inDialog, ioFind, false);
    ioFind.mActive = false;
}

bool tracefind_Command(void *inDialog, int32_t inId, T_TraceFind &ioFind) {
    if (inId == ioFind.mCheck) {
        bool on = setup_IsChecked(inDialog, ioFind.mCheck);
        enableFind(inDialog, ioFind, on);
        // Checking the box leaves the list as it is, because the filter becomes active with Apply;
        // unchecking drops the filter at once.
        if (on)
            return false;
        ioFind.mActive = false;
        return true;
    }
    if (inId != ioFind.mApply)
        return false;
    gSetupUi->mGetText(inDialog, ioFind.mPattern, ioFind.mText, sizeof ioFind.mText);
    ioFind.mCaseInsensitiveState = setup_IsChecked(inDialog, ioFind.mCaseInsensitive);
    if (ioFind.mText[0] == '\0') {
        ioFind.mActive = false;
        return true;
    }
    // mText and the case state already hold the new input here. When compiling fails, mActive
    // keeps its earlier value and no refill is asked for.
    if (!text_CompileWildcard(ioFind.mText, 1, ioFind.mCaseInsensitiveState ? 0 : 1))
        return false;
    ioFind.mActive = true;
    return true;
}

bool tracefind_Matches(const T_TraceFind &inFind, const char *inName) {
    return !inFind.mActive || text_MatchWildcard(inName) == 1;
}

bool trace_IsHierarchical(const char *inName) {
    return strchr(inName, gCircuit.mOptions.mHierChar) != nullptr;
}

bool trace_ChooseFile(const char *inPath, const char *inPattern, char (&outPath)[KORVA_PATH_SIZE]) {
    if (inPath != nullptr) {
        snprintf(outPath, sizeof outPath, "%s", inPath);
        return true;
    }
    // outPath works both ways: it carries the pattern into the chooser and brings the chosen path
    // back, so it names a file only when the result is true.
    snprintf(outPath, sizeof outPath, "%s", inPattern);
    return gSetupUi != nullptr && gSetupUi->mChooseOpenFile(outPath, kWaveformFilter);
}

ViewerWindowContext *trace_WindowContext(void *inWindow) {
    return inWindow != nullptr
               ? static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow))
               : nullptr;
}

void trace_FitAfterAdding(ViewerWindowContext *ioContext, int32_t inKind, int16_t inGraph,
                          const ViewerTrace *inTrace) {
    const ViewerTrace *axis = ioContext->mXAxisName[0] != '\0'
                                  ? viewer_FindTrace(inKind, ioContext->mXAxisName)
                                  : nullptr;
    // An axis name that finds no trace of this kind is treated like no axis name, and the added
    // trace's own graph is fitted.
    if (axis != nullptr) {
        viewer_FitGraphs(inKind, -1, nullptr, nullptr, nullptr);
        // Written after the fit, so that the signal's value range is what the window takes over
        // below.
        gResultLists.mXStart[inKind] = axis->mYMin;
        gResultLists.mXEnd[inKind] = axis->mYMax;
    } else {
        viewer_FitGraphs(inKind, inGraph, nullptr, nullptr, nullptr);
        if (inKind != kTraceGenericKind)
            return;
        viewer_ComputeXRange(inKind, inGraph, inTrace);
    }
    ioContext->mXFrom = gResultLists.mXStart[inKind];
    ioContext->mXTo = gResultLists.mXEnd[inKind];
}

void trace_RedrawWindow(void *inWindow, int32_t inGraph) {
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return;
    viewer_UpdateGraphScrollBar(inWindow, context);
    viewer_RedrawWindow(inWindow, context, inGraph);
    // The context obtained above must be handed back here; the early return has none to release.
    viewer_ReleaseWindowContext(context, inWindow);
}
