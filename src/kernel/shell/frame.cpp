#include "kernel/shell/frame.h"

#include "korva/messages.h"

// STANDIN: there is no main window yet; a prompt bar that does not exist takes no text.
int32_t frame_SetPromptBarText(const char *) {
    return 0;
}

// STANDIN: there is no window yet, so nothing waits to be painted.
void frame_PumpPaintMessages() {}

// STANDIN: there is no main window yet, so no message is ever pending.
void frame_PumpOneMessage() {}

// STANDIN: without windows the message is the console error; the dialog comes with them.
void shell_ReportMinimumStep() {
    KORVA_Error("the internal time-step went smaller than the minimum value you allowed.\n");
}
