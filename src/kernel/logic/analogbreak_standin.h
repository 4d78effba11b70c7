// STANDIN: the compiled-code service through which a logic event asks the analog solver for a
// break is not built yet, so the analog-break flag is never raised.
#pragma once

#include <cstdint>

// Set when a logic event asks for an analog break.
extern int16_t gAnalogBreak;

void Z3AV_ResetAnalogBreak();
