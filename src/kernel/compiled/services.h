// Services of the behavioural (VORD and analog Z) modules that the netlist reader calls.
#pragma once

#include <cstdint>

#include "kernel/compiled/vord.h"
#include "kernel/core/text.h"

struct T_SubcktDefinition;

// Analog Z modules: their states reset at a temperature, their prototypes checked (0 fails
// the load).
void zmodule_ResetStates(double inKelvin);
int16_t zmodule_CheckPrototypes();
