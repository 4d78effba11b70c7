// The small dialogs that act on waveform windows: the eye diagram's folding of a transient
// trace, the time a window jumps to, and the one-line text of annotations and comments.
#pragma once

#include <cstdint>

#include "kernel/viewer/model.h"

// The eye diagram's offset and period (the transient duration until a dialog sets one).
void eye_GetFolding(double *outStart, double *outPeriod);
void eye_SetFolding(double inOffset, double inPeriod);
// 0 when the values are refused: 0 <= offset < duration, 0 <= period <= duration - offset; the
// field refused (1 offset, 2 period) in outField.
int16_t eye_CheckFolding(double inOffset, double inPeriod, double inDuration, int32_t *outField);
// The eye-diagram kind holds the selected transient trace alone, folded by the settings; 0
// when there is no source trace or it could not be added (after the error dialog).
int16_t eye_BuildFromSelection();
// The "Eye diagram parameters" dialog: 1 when it ended with Ok (the kind then rebuilt).
int16_t viewer_RunEyeDiagramDialog();

// The window shows start to end, or keeps its width centred on the start (null end); redrawn,
// with the cursor line at the new place when the kind has logic graphs.
void viewer_JumpTo(void *inWindow, ViewerWindowContext *ioContext, double inStart,
                   const double *inEnd);
// The "Jump" dialog on a waveform window: 1 when it ended with OK (and the window jumped).
int16_t viewer_RunJumpDialog(void *inWindow);

// "Enter text string": the initial text in the edit; the answer (OK: the edit's text, Cancel:
// the initial text) cut to inSize - 1 (at most 127) characters. 1 when answered with OK.
int16_t viewer_AskTextString(const char *inInitial, char *outAnswer, int32_t inSize);
