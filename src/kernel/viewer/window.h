// The waveform windows of the result kinds as the kernel's curve code uses them: the window's
// caption.
#pragma once

#include <cstdint>

// The caption of the kind's window ("" until one is set).
void viewer_SetWindowCaption(int32_t inKind, const char *inCaption);
const char *viewer_GetWindowCaption(int32_t inKind);
