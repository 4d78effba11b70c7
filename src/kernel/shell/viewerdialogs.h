// The waveform viewer's dialogs that the kernel calls, built on the shell's dialog procedure.
#pragma once

#include <cstdint>

// The modal error dialog that viewer_ErrorDialog (core/report.h) shows while the main window is
// open; registered at start-up.
void viewer_ShowErrorDialog(const char *inMessage, const char *inDetail);

// The viewer's text prompt: the answer into the buffer; 0 when cancelled.
int16_t viewer_AskText(const char *inPrompt, char *outText, int32_t inSize);

// The unit-selection dialog of a load whose VHDL side elaborated nothing: 1 when confirmed or
// when there is nothing to select, 0 when cancelled.
int16_t dialog_SelectVhdlUnits();
