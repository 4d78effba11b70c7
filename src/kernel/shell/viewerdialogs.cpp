/*
 * Runs the viewer's modal dialogs by pairing an init procedure, which fills the fields, with a
 * command procedure, which answers 0 to close and 1 to stay open. The entry points put their
 * inputs into file-level variables, run the dialog, and afterwards read the answers from those
 * variables or from the eye settings. A command procedure stores values after its checks have
 * passed, so a refused or cancelled dialog leaves the earlier settings as they were. Because that
 * state is shared, one dialog of a kind can be open at a time.
 */
#include "kernel/shell/viewerdialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/results/output.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/viewer/eyejump.h"
#include "kernel/viewer/resources.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// The texts the open error dialog shows, each cut to 255 characters.
char sErrorMessage[256];
char sErrorDetail[256];

int16_t viewer_ErrorDialogProc(void *inDialog) {
    dialog_SetItemText(inDialog, kErrorMessage, sErrorMessage);
    dialog_SetItemText(inDialog, kErrorDetail, sErrorDetail);
    return 1;
}

// Size of both text buffers with the terminating zero, so an answer holds at most 127 characters.
constexpr int32_t kTextLimit = 128;

struct T_JumpSettings {
    double mStart = 0.0;
    double mEnd = 0.0;
    int16_t mEndGiven = 0;
};
// Outlives the dialog: the next opening shows the values last accepted, whichever window they were
// entered for.
T_JumpSettings sJump;
// The full x range the open jump dialog accepts.
double sJumpLow = 0.0;
double sJumpHigh = 0.0;

char sTextInitial[kTextLimit];
char sTextAnswer[kTextLimit];

// Reads a field as a value; false after saying why in the prompt bar with the field selected.
bool eyejumpValue(void *inDialog, int32_t inId, double *outValue) {
    char text[256];
    dialog_GetItemText(inDialog, inId, text, sizeof text);
    // Starts empty so that the message below has a valid string even if no reason is written.
    char reason[256] = "";
    if (KORVA_ExtractValue(nullptr, text, outValue, reason, sizeof reason))
        return true;
    KORVA_SetMessageInPromptBar("Value '%s' is not numerical (%s)", text, reason);
    dialog_SelectEditText(inDialog, inId, 0, -1);
    return false;
}

// A value refused: the field selected, the dialog stays.
int16_t eyejumpRefuse(void *inDialog, int32_t inId, bool inBeep) {
    // The caller chooses the beep: the range checks of the jump dialog ask for it, the folding
    // check does not.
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

// Item 1 is Ok and item 2 Cancel; other items leave the dialog open. Nothing reaches
// eye_SetFolding until both fields have been read and the pair has passed the check.
int16_t eyeCommand(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId == 2)
        return 0;
    if (*ioId != 1)
        return 1;
    double offset = 0.0;
    double period = 0.0;
    // The offset is read first, and a failure there skips the period, so the user is sent to one
    // bad field at a time.
    if (!eyejumpValue(inDialog, kEyeOffset, &offset) ||
        !eyejumpValue(inDialog, kEyePeriod, &period))
        return 1;
    int32_t field = 0;
    // The check reports the field at fault through its last argument: 1 selects the offset,
    // another value the period.
    if (!eye_CheckFolding(offset, period, gCircuit.mTransient.mDuration, &field))
        return eyejumpRefuse(inDialog, field == 1 ? kEyeOffset : kEyePeriod, false);
    eye_SetFolding(offset, period);
    return 0;
}

int16_t jumpInit(void *inDialog) {
    dialog_SetItemValue(inDialog, kJumpStart, sJump.mStart, "s");
    // An end that was not given leaves its field blank, which jumpCommand reads back as not given.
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
    // The prefilled start can come from a window with another range, so it is tested on each OK.
    // Both limits are themselves accepted.
    if (start < sJumpLow || start > sJumpHigh)
        return eyejumpRefuse(inDialog, kJumpStart, true);
    char text[256];
    dialog_GetItemText(inDialog, kJumpEnd, text, sizeof text);
    double end = 0.0;
    // Blanks and tabs alone count as no end. Testing this first keeps an empty field from being
    // refused as not numerical.
    bool endGiven = text[strspn(text, " \t")] != '\0';
    if (endGiven) {
        if (!eyejumpValue(inDialog, kJumpEnd, &end))
            return 1;
        if (end < sJumpLow || end > sJumpHigh)
            return eyejumpRefuse(inDialog, kJumpEnd, true);
        // An end equal to the start passes. With a range of 0 to 10, start 4 and end 4 is
        // accepted, start 6 and end 4 sends the user back to the start field.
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
    // OK takes the edit's text; Cancel restores the initial text, so sTextAnswer is valid
    // whichever way the dialog closes.
    if (*ioId == 1)
        dialog_GetItemText(inDialog, kTextStringEdit, sTextAnswer, kTextLimit);
    else if (*ioId == 2)
        snprintf(sTextAnswer, sizeof sTextAnswer, "%s", sTextInitial);
    else
        return 1;
    return 0;
}

} // namespace

void viewer_ShowErrorDialog(const char *inMessage, const char *inDetail) {
    snprintf(sErrorMessage, sizeof sErrorMessage, "%s", inMessage);
    snprintf(sErrorDetail, sizeof sErrorDetail, "%s", inDetail);
    platform_SetCursorShape(kCursorArrow);
    dialog_RunModal(kErrorDialog, viewer_ErrorDialogProc, dialog_CloseOnOk, dialog_NoClose, 1);
}

int16_t viewer_RunEyeDiagramDialog() {
    // A result other than 1 returns before the rebuild, so a cancelled dialog leaves the diagram
    // alone.
    if (dialog_RunModal(kEyeDialog, eyeInit, eyeCommand, dialog_NoClose, 1) != 1)
        return 0;
    eye_BuildFromSelection();
    return 1;
}

int16_t viewer_RunJumpDialog(void *inWindow) {
    int16_t kind = frame_GetAnalysisKind(inWindow);
    // Refusing these kinds keeps the index into the range arrays below within bounds; kind 0 is
    // refused as well.
    if (kind <= 0 || kind >= kTraceResultKinds)
        return 0;
    // The stored range may run downwards, so it is ordered first: a start of 5 and an end of 0
    // give the limits 0 and 5.
    sJumpLow = std::min(gResultLists.mXStart[kind], gResultLists.mXEnd[kind]);
    sJumpHigh = std::max(gResultLists.mXStart[kind], gResultLists.mXEnd[kind]);
    int32_t result = dialog_RunModal(kJumpDialog, jumpInit, jumpCommand, dialog_NoClose, 1);
    if (result != 1)
        return 0;
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return 0;
    // A null end pointer tells the jump that just a start was given. The context fetched above is
    // released right after it.
    viewer_JumpTo(inWindow, context, sJump.mStart, sJump.mEndGiven ? &sJump.mEnd : nullptr);
    viewer_ReleaseWindowContext(context, inWindow);
    return 1;
}

int16_t viewer_AskTextString(const char *inInitial, char *outAnswer, int32_t inSize) {
    // The smaller size bounds the writes to the caller's buffer: a room of 500 is treated as 128,
    // a room of 10 stays 10 and takes 9 characters.
    int32_t size = std::min(inSize, kTextLimit);
    if (outAnswer == nullptr || size <= 0)
        return 0;
    memset(outAnswer, 0, static_cast<size_t>(size));
    snprintf(sTextInitial, sizeof sTextInitial, "%s", inInitial != nullptr ? inInitial : "");
    // Seeding the answer with the initial text gives the caller that text when no dialog can be
    // shown, in batch mode or without windowing; the return value is then 0.
    snprintf(sTextAnswer, sizeof sTextAnswer, "%s", sTextInitial);
    int32_t result = 0;
    if (!gBatchMode && platform_WindowingIsOpen())
        result = dialog_RunModal(kTextStringDialog, textInit, textCommand, dialog_NoClose, 1);
    snprintf(outAnswer, static_cast<size_t>(size), "%s", sTextAnswer);
    return result == 1 ? 1 : 0;
}
