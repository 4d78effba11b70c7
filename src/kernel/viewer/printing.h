// Printing a waveform window on one page and copying it to the clipboard, both headed by the
// product, the window's caption, the circuit and a date.
#pragma once

#include <cstdint>
#include <string>

// The header line; printing dates it by the window's result file when there is one.
std::string viewer_WindowHeader(int16_t inKind, const char *inCaption, int16_t inForPrinting);
// A waveform or operating-point window on one printed page: 1 printed, 0 cancelled or failed
// (a box says why) or not such a window.
int16_t viewer_PrintWindow(void *inWindow);
// The window as a picture on the clipboard: 1 when it is there.
int16_t viewer_CopyWindowToClipboard(void *inWindow);
