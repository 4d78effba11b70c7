// The captions of the result kinds' waveform windows, which the kernel's curve and measurement
// code set and the viewer shows.
#pragma once

#include <cstdint>

// The caption of the kind's window ("" until one is set).
void viewer_SetWindowCaption(int32_t inKind, const char *inCaption);
const char *viewer_GetWindowCaption(int32_t inKind);
