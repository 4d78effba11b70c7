// The analysis settings reset: before a circuit is read every analysis and solver setting
// returns to its default, so that a reloaded circuit inherits nothing from the one before.
#pragma once

#include <cstdint>

// The full reset starts a load; the partial one runs again before the second directive pass.
void settings_Reset(int16_t inFull);
