// What the small dialogs on waveform windows act on: the eye diagram's folding of a transient
// trace and the time a window jumps to. The dialogs themselves are the shell's
// (shell/viewerdialogs.h).
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"

// The eye diagram's offset and period (the transient duration until a dialog sets one).
void eye_GetFolding(double *outStart, double *outPeriod);
void eye_SetFolding(double inOffset, double inPeriod);
// 0 when the values are refused: 0 <= offset < duration, 0 <= period <= duration - offset; the
// field refused (1 offset, 2 period) in outField.
int16_t eye_CheckFolding(double inOffset, double inPeriod, double inDuration, int32_t *outField);
// The eye-diagram kind holds the selected transient trace alone, folded by the settings; 0
// when there is no source trace or it could not be added (after the error dialog).
int16_t eye_BuildFromSelection();

// The window shows start to end, or keeps its width centred on the start (null end); redrawn,
// with the cursor line at the new place when the kind has logic graphs.
void viewer_JumpTo(void *inWindow, ViewerWindowContext *ioContext, double inStart,
                   const double *inEnd);
