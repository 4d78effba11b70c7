#include "kernel/shell/frame.h"

// STANDIN: there is no main window yet; a prompt bar that does not exist takes no text.
int32_t frame_SetPromptBarText(const char *) {
    return 0;
}

// STANDIN: there is no window yet, so nothing waits to be painted.
void frame_PumpPaintMessages() {}

// STANDIN: there is no main window yet, so no message is ever pending.
void frame_PumpOneMessage() {}
