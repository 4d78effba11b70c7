// The waveform windows of the result kinds as the kernel's curve code uses them: the drawing
// context held while annotations are placed, and the window's caption.
#pragma once

#include <cstdint>

// The reference-counted drawing context of the kind's window; null when it has none.
void *viewer_GetWindowContext(int32_t inKind);
void viewer_ReleaseWindowContext(int32_t inKind, void *ioContext);

// The caption of the kind's window ("" until one is set).
void viewer_SetWindowCaption(int32_t inKind, const char *inCaption);
const char *viewer_GetWindowCaption(int32_t inKind);
