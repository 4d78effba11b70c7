// Services of the behavioural (VORD and analog Z) modules that the netlist reader calls.
#pragma once

#include <cstdint>

#include "kernel/compiled/vord.h"
#include "kernel/core/text.h"

struct T_SubcktDefinition;

// An analog Z module instance; inside a sub-circuit its pin words are the parent's nets.
int16_t zmodule_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                            const T_NetlistWord *inWords, int32_t inCount);

// Analog Z modules: their states reset at a temperature, their prototypes checked (0 fails
// the load).
void zmodule_ResetStates(double inKelvin);
int16_t zmodule_CheckPrototypes();
