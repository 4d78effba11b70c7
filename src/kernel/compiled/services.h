// Services of the behavioural (VORD and analog Z) modules that the netlist reader calls.
#pragma once

#include <cstdint>

#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/text.h"

struct T_SubcktDefinition;

// An analog Z module instance; inside a sub-circuit its pin words are the parent's nets.
int16_t zmodule_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                            const T_NetlistWord *inWords, int32_t inCount);
