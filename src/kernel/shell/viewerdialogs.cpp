#include "kernel/shell/viewerdialogs.h"

#include <cstdio>

#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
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

} // namespace

void viewer_ShowErrorDialog(const char *inMessage, const char *inDetail) {
    snprintf(sErrorMessage, sizeof sErrorMessage, "%s", inMessage);
    snprintf(sErrorDetail, sizeof sErrorDetail, "%s", inDetail);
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
