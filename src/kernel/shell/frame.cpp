#include "kernel/shell/frame.h"

// STANDIN: there is no main window yet; a prompt bar that does not exist takes no text.
int32_t frame_SetPromptBarText(const char *) { return 0; }

// STANDIN: there is no window yet, so nothing waits to be painted.
void frame_PumpPaintMessages() {}

// STANDIN: there is no message loop yet, so no message is pending and nothing stops a run.
void frame_PumpOneMessage() {}
