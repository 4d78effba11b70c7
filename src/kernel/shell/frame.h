// Services of the main window that the rest of the kernel calls.
#pragma once

#include <cstdint>

// Shows a text in the main window's prompt bar; returns what the bar answers.
int32_t frame_SetPromptBarText(const char *inText);

// Repaints the windows that wait for it, so they stay drawn during a long wait.
void frame_PumpPaintMessages();
// Takes one pending window message and dispatches it; the user's Stop clears the running flag.
void frame_PumpOneMessage();
// Tells the user that the transient step fell below the minimum allowed.
void shell_ReportMinimumStep();
