// The waveform viewer's dialogs that the kernel calls, built on the shell's dialog procedure.
#pragma once

#include <cstdint>

// The modal error dialog that viewer_ErrorDialog (core/report.h) shows while the main window is
// open; registered at start-up.
void viewer_ShowErrorDialog(const char *inMessage, const char *inDetail);

// The "Eye diagram parameters" dialog: 1 when it ended with Ok (the kind then rebuilt).
int16_t viewer_RunEyeDiagramDialog();
// The "Jump" dialog on a waveform window: 1 when it ended with OK (and the window jumped).
int16_t viewer_RunJumpDialog(void *inWindow);
// "Enter text string": the initial text in the edit; the answer (OK: the edit's text, Cancel:
// the initial text) cut to inSize - 1 (at most 127) characters. 1 when answered with OK. The
// rooms below reach it as ui_AskTextString (core/ui.h).
int16_t viewer_AskTextString(const char *inInitial, char *outAnswer, int32_t inSize);
