// The explanatory figures of the source dialogs: fixed shapes scaled to their button, the same
// for every source of a kind; no value of the source enters them.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

// The shape of an analog waveform kind (DC, PULSE, PWL, SIN; V or I).
void figure_DrawSource(const T_DrawItem &inItem, int32_t inKind);
// The shape of a clock waveform type (0 Clock ... 7 Supply High); nothing for Custom (8).
void figure_DrawClock(const T_DrawItem &inItem, int32_t inType);
