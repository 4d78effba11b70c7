#include "kernel/viewer/eyejump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/runmode.h"
#include "kernel/solver/runstate.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/dialogs.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"

namespace {

constexpr int32_t kTextLimit = 128;

double sEyeOffset = 0.0;
double sEyePeriod = -1.0; // none set: the transient duration

struct T_JumpSettings {
    double mStart = 0.0;
    double mEnd = 0.0;
    int16_t mEndGiven = 0;
};
T_JumpSettings sJump;
// The full x range the open jump dialog accepts.
double sJumpLow = 0.0;
double sJumpHigh = 0.0;

char sTextInitial[kTextLimit];
char sTextAnswer[kTextLimit];

double eyeDuration() {
    return gCircuit.mTransient.mDuration;
}

// Reads a field as a value; false after saying why in the prompt bar with the field selected.
bool eyejumpValue(void *inDialog, int32_t inId, double *outValue) {
    char text[256];
    dialog_GetItemText(inDialog, inId, text, sizeof text);
    char reason[256] = "";
    if (KORVA_ExtractValue(nullptr, text, outValue, reason, sizeof reason))
        return true;
    KORVA_SetMessageInPromptBar("Value '%s' is not numerical (%s)", text, reason);
    dialog_SelectEditText(inDialog, inId, 0, -1);
    return false;
}

// A value refused: the field selected, the dialog stays.
int16_t eyejumpRefuse(void *inDialog, int32_t inId, bool inBeep) {
    if (inBeep)
        KORVA_Beep();
    dialog_SelectEditText(inDialog, inId, 0, -1);
    return 1;
}

int16_t eyeInit(void *inDialog) {
    double offset = 0.0;
    double period = 0.0;
    eye_GetFolding(&offset, &period);
    dialog_SetItemValue(inDialog, kEyeOffset, offset, "s");
    dialog_SetItemValue(inDialog, kEyePeriod, period, "s");
    dialog_SelectEditText(inDialog, kEyeOffset, 0, -1);
    return 1;
}

int16_t eyeCommand(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId == 2)
        return 0;
    if (*ioId != 1)
        return 1;
    double offset = 0.0;
    double period = 0.0;
    if (!eyejumpValue(inDialog, kEyeOffset, &offset) ||
        !eyejumpValue(inDialog, kEyePeriod, &period))
        return 1;
    int32_t field = 0;
    if (!eye_CheckFolding(offset, period, eyeDuration(), &field))
        return eyejumpRefuse(inDialog, field == 1 ? kEyeOffset : kEyePeriod, false);
    eye_SetFolding(offset, period);
    return 0;
}

int16_t jumpInit(void *inDialog) {
    dialog_SetItemValue(inDialog, kJumpStart, sJump.mStart, "s");
    if (sJump.mEndGiven)
        dialog_SetItemValue(inDialog, kJumpEnd, sJump.mEnd, "s");
    return 1;
}

int16_t jumpCommand(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId == 2)
        return 0;
    if (*ioId != 1)
        return 1;
    double start = 0.0;
    if (!eyejumpValue(inDialog, kJumpStart, &start))
        return 1;
    if (start < sJumpLow || start > sJumpHigh)
        return eyejumpRefuse(inDialog, kJumpStart, true);
    char text[256];
    dialog_GetItemText(inDialog, kJumpEnd, text, sizeof text);
    double end = 0.0;
    bool endGiven = text[strspn(text, " \t")] != '\0';
    if (endGiven) {
        if (!eyejumpValue(inDialog, kJumpEnd, &end))
            return 1;
        if (end < sJumpLow || end > sJumpHigh)
            return eyejumpRefuse(inDialog, kJumpEnd, true);
        if (start > end)
            return eyejumpRefuse(inDialog, kJumpStart, true);
    }
    sJump.mStart = start;
    sJump.mEnd = end;
    sJump.mEndGiven = endGiven ? 1 : 0;
    return 0;
}

int16_t textInit(void *inDialog) {
    dialog_SetItemText(inDialog, kTextStringEdit, sTextInitial);
    dialog_SelectEditText(inDialog, kTextStringEdit, 0, -1);
    return 1;
}

int16_t textCommand(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId == 1)
        dialog_GetItemText(inDialog, kTextStringEdit, sTextAnswer, kTextLimit);
    else if (*ioId == 2)
        snprintf(sTextAnswer, sizeof sTextAnswer, "%s", sTextInitial);
    else
        return 1;
    return 0;
}

} // namespace

void eye_GetFolding(double *outStart, double *outPeriod) {
    *outStart = sEyeOffset;
    *outPeriod = sEyePeriod >= 0.0 ? sEyePeriod : eyeDuration();
}

void eye_SetFolding(double inOffset, double inPeriod) {
    sEyeOffset = inOffset;
    sEyePeriod = inPeriod;
}

int16_t eye_CheckFolding(double inOffset, double inPeriod, double inDuration, int32_t *outField) {
    if (!(inOffset >= 0.0 && inOffset < inDuration)) {
        *outField = 1;
        return 0;
    }
    if (!(inPeriod >= 0.0 && inPeriod <= inDuration - inOffset)) {
        *outField = 2;
        return 0;
    }
    *outField = 0;
    return 1;
}

int16_t eye_BuildFromSelection() {
    ViewerTrace *source = viewer_GetSelectedTrace(kAnalysisTransient);
    for (int16_t g = 0; source == nullptr && g < viewer_GetGraphCount(kAnalysisTransient); g++)
        if ((viewer_GetGraph(kAnalysisTransient, g)->mFlags & GRAPH_SELECTED) != 0)
            source = viewer_FirstTraceOfGraph(kAnalysisTransient, g);
    if (source == nullptr || source->mName == nullptr)
        return 0;
    while (gResultLists.mTraces[kEyeDiagramKind] != nullptr)
        viewer_DeleteTrace(kEyeDiagramKind, gResultLists.mTraces[kEyeDiagramKind]);
    int16_t graph = -1;
    if (!trace_AddFromFile(kEyeDiagramKind, source->mName, &graph, 1, nullptr)) {
        viewer_ErrorDialog(source->mName, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    double offset = 0.0;
    double period = 0.0;
    eye_GetFolding(&offset, &period);
    gResultLists.mXStart[kEyeDiagramKind] = offset;
    gResultLists.mXEnd[kEyeDiagramKind] = offset + period;
    gResultLists.mLogX[kEyeDiagramKind] = 0;
    viewer_FitGraphs(kEyeDiagramKind, -1, nullptr, nullptr, nullptr);
    return 1;
}

int16_t viewer_RunEyeDiagramDialog() {
    if (dialog_RunModal(kEyeDialog, eyeInit, eyeCommand, dialog_NoClose, 1) != 1)
        return 0;
    eye_BuildFromSelection();
    return 1;
}

void viewer_JumpTo(void *inWindow, ViewerWindowContext *ioContext, double inStart,
                   const double *inEnd) {
    if (inEnd != nullptr) {
        ioContext->mXFrom = inStart;
        ioContext->mXTo = *inEnd;
    } else {
        double half = (ioContext->mXTo - ioContext->mXFrom) / 2.0;
        ioContext->mXFrom = inStart - half;
        ioContext->mXTo = inStart + half;
    }
    ioContext->mCursorShown = 0;
    viewer_RedrawWindow(inWindow, ioContext, -1);
    if (viewer_CountLogicGraphs(ioContext->mKind) > 0) {
        int32_t column =
            inEnd != nullptr
                ? (ioContext->mAreaLeft + ioContext->mAreaRight) / 2
                : viewer_ClampCoordinate(ioContext->mXOffset + ioContext->mXScale * inStart);
        viewer_SetCursorLine(ioContext, column, 1);
    }
}

int16_t viewer_RunJumpDialog(void *inWindow) {
    int16_t kind = frame_GetAnalysisKind(inWindow);
    if (kind <= 0 || kind >= kTraceResultKinds)
        return 0;
    sJumpLow = std::min(gResultLists.mXStart[kind], gResultLists.mXEnd[kind]);
    sJumpHigh = std::max(gResultLists.mXStart[kind], gResultLists.mXEnd[kind]);
    int32_t result = dialog_RunModal(kJumpDialog, jumpInit, jumpCommand, dialog_NoClose, 1);
    if (result != 1)
        return 0;
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return 0;
    viewer_JumpTo(inWindow, context, sJump.mStart, sJump.mEndGiven ? &sJump.mEnd : nullptr);
    viewer_ReleaseWindowContext(context, inWindow);
    return 1;
}

int16_t viewer_AskTextString(const char *inInitial, char *outAnswer, int32_t inSize) {
    int32_t size = std::min(inSize, kTextLimit);
    if (outAnswer == nullptr || size <= 0)
        return 0;
    memset(outAnswer, 0, static_cast<size_t>(size));
    snprintf(sTextInitial, sizeof sTextInitial, "%s", inInitial != nullptr ? inInitial : "");
    snprintf(sTextAnswer, sizeof sTextAnswer, "%s", sTextInitial);
    int32_t result = 0;
    if (!gBatchMode && platform_WindowingIsOpen())
        result = dialog_RunModal(kTextStringDialog, textInit, textCommand, dialog_NoClose, 1);
    snprintf(outAnswer, static_cast<size_t>(size), "%s", sTextAnswer);
    return result == 1 ? 1 : 0;
}
