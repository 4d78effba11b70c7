// Printing a waveform window on one page and copying it to the clipboard, both headed by the
// product, the window's caption, the circuit and a date.
#pragma once

#include <cstdint>
#include <string>

// What printing and copying take of a waveform or operating-point window.
struct T_PrintedWindow {
    int16_t mKind; // the window's result kind
    const char *mCaption;
    int32_t mWidth; // client area, screen pixels
    int32_t mHeight;
};

// The header line; printing dates it by the window's result file when there is one.
std::string viewer_WindowHeader(const T_PrintedWindow &inWindow, int16_t inForPrinting);
// 1 printed, 0 cancelled or failed (a box says why).
int16_t viewer_PrintWindow(const T_PrintedWindow &inWindow);
// 1 when the picture is on the clipboard; 0 for a null window.
int16_t viewer_CopyWindowToClipboard(const T_PrintedWindow *inWindow);
