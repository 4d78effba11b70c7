// The result windows inside the main window: one waveform window per result kind and the
// operating-point window, what they do with the user's events, and the View menu's commands
// that bring them up.
#pragma once

#include <cstdint>

#include "kernel/core/ui.h"

// A waveform window (both scroll bars) or the operating-point window (a vertical one) with a
// zeroed drawing context as its data; null when it could not be created.
void *frame_CreateAnalysisWindow(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                                 int32_t inHeight);
void *frame_CreateOperatingPointWindow(const char *inTitle, int32_t inX, int32_t inY,
                                       int32_t inWidth, int32_t inHeight);
// 1 for a waveform window.
int16_t frame_IsAnalysisWindow(void *inWindow);
// The result kind of a waveform or operating-point window, else 0.
int16_t frame_GetAnalysisKind(void *inWindow);
// Kind 1: the operating-point window; other kinds: the waveform window of that kind; or null.
void *frame_FindAnalysisWindow(int32_t inKind);
// 1 when a waveform window is open.
int16_t frame_AnyAnalysisWindow();
// The commands 307-314 and 460: the kind's waveform window, created when there is none.
void frame_ShowResultWindow(int32_t inCommand);
// A waveform file named on the command line or dropped on the main window: a generic window,
// then the trace dialog that reads the file. 0 when the name is neither a waveform file nor a
// logic history.
int16_t frame_OpenWaveformFile(const char *inPath);
// Alt+P and Alt+M (329, 330): the graphs of the front waveform window grow or shrink.
void frame_ChangeGraphHeight(int32_t inCommand);
// 0 when no button is held in a waveform window; else the waiting messages are handled first,
// and 0 when a release was among them: a drag loop polls it.
int16_t frame_IsMouseButtonHeld();
