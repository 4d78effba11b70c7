// Window handles as the exported API hands them out: numbers from a table, 0 for none, never
// given twice, so that the number of a window that is gone names nothing.
#pragma once

#include <cstdint>

// The main window's number.
constexpr int32_t kMainWindowHandle = 1;

// The number of a document window, given at its first use; 0 for null.
int32_t frame_WindowHandle(void *inWindow);
// The document window of a number, null for 0, the main window's or a window that is gone.
void *frame_WindowOf(int32_t inHandle);
// The window is gone: its number names nothing from now on.
void frame_ForgetWindow(void *inWindow);
