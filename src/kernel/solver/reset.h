// Returns every analysis and solver setting of the circuit record to its default, so that a
// reloaded circuit inherits nothing from the previous one's directives.
#pragma once

#include <cstdint>

// The full reset starts a load; the partial one runs again before the second directive pass and
// leaves what the first pass alone may set (dialect, seed, exports, warning limits...).
void settings_Reset(int16_t inFull);
