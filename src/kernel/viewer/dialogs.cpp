#include "kernel/viewer/dialogs.h"

#include <cstdio>

#include "kernel/core/runmode.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

struct T_TextResource {
    int32_t mId;
    const char *mText;
};

constexpr T_TextResource kTexts[] = {
    {VIEWER_TEXT_OUT_OF_MEMORY, "There is not enough memory available to continue."},
    {VIEWER_TEXT_PATTERN_OPEN, "Error while opening pattern file..."},
    {VIEWER_TEXT_TEMPORARY_SAVE, "Error while saving temporary file..."},
    {VIEWER_TEXT_TOO_MANY_MACROS, "Too many macro definitions..."},
    {VIEWER_TEXT_MISSING_END_MACRO, "Missing END_MACRO keyword..."},
    {VIEWER_TEXT_UNKNOWN_MACRO, "Macro is unknown..."},
    {VIEWER_TEXT_MACRO_MISMATCH, "Macro call does not match definition..."},
    {VIEWER_TEXT_STRBIN_CALL, "strbin() function call is wrong..."},
    {VIEWER_TEXT_STRBIN_OPEN, "Opening '(' expected in strbin() function call..."},
    {VIEWER_TEXT_STRBIN_CLOSE, "Closing ')' expected in strbin() function call..."},
    {VIEWER_TEXT_STRBIN_BITS, "Number of bits is wrong (second argument of strbin() call)..."},
    {VIEWER_TEXT_STRBIN_VALUE, "Unable to process the value passed to strbin()..."},
    {VIEWER_TEXT_INTERFACE_NODE, "Interface node has more than one interface device connected..."},
    {VIEWER_TEXT_FILE_OPEN, "This file could not be opened..."},
};

const char *resourceText(int32_t inId) {
    for (const T_TextResource &resource : kTexts)
        if (resource.mId == inId)
            return resource.mText;
    return "";
}

// The texts the open error dialog shows, each cut to 255 characters.
char sErrorMessage[256];
char sErrorDetail[256];

int16_t viewer_ErrorDialogProc(void *inDialog) {
    dialog_SetItemText(inDialog, kErrorMessage, sErrorMessage);
    dialog_SetItemText(inDialog, kErrorDetail, sErrorDetail);
    return 1;
}

} // namespace

// Without the main window (batch mode, or before it opens) the error goes to the console and
// the report.
void viewer_ErrorDialog(const char *inDetail, int32_t inTextId) {
    const char *detail = inDetail != nullptr ? inDetail : "";
    if (gBatchMode || !platform_WindowingIsOpen()) {
        KORVA_Error("%s\n%s\n", resourceText(inTextId), detail);
        return;
    }
    snprintf(sErrorMessage, sizeof sErrorMessage, "%s", resourceText(inTextId));
    snprintf(sErrorDetail, sizeof sErrorDetail, "%s", detail);
    platform_SetCursorShape(kCursorArrow);
    dialog_RunModal(kErrorDialog, viewer_ErrorDialogProc, dialog_CloseOnOk, dialog_NoClose, 1);
}

// STANDIN: the question is the viewer's text-string dialog (eye diagram, jump and text-string
// dialogs, not built yet); until then nobody can answer, which reads as cancelled.
int16_t viewer_AskText(const char *, char *outText, int32_t inSize) {
    if (inSize > 0)
        outText[0] = '\0';
    return 0;
}

// STANDIN: the dialog comes with the set-up dialogs; until then there is nothing to select.
int16_t dialog_SelectVhdlUnits() {
    return 1;
}
