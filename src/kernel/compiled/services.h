// Services of the behavioural (VORD and analog Z) modules that the netlist reader calls.
#pragma once

#include <cstdint>

#include "kernel/core/text.h"

struct T_SubcktDefinition;

// 1 for a VORD section keyword line ([INTERNAL], [STATIC], ... [POSTCONV]).
int16_t vord_IsSectionKeyword(const char *inLine);
// 1 when the line holds "<BEHAVIORAL>".
int16_t vord_IsBehavioralSubckt(const char *inLine);
// Builds the VORD module of a definition from its stored other lines.
int16_t vord_BuildModule(T_SubcktDefinition *ioDefinition);

// The VORD module of a definition for an instance; 0 after a message.
int16_t vord_InstantiateModule(const char *inParentPath, T_SubcktDefinition *ioDefinition,
                               int16_t inZero, const char *inLine, const T_NetlistWord *inWords,
                               int32_t inCount);
// An analog Z module instance; inside a sub-circuit its pin words are the parent's nets.
int16_t zmodule_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                            const T_NetlistWord *inWords, int32_t inCount);

// Analog Z modules: their states reset at a temperature, their prototypes checked (0 fails
// the load).
void zmodule_ResetStates(double inKelvin);
int16_t zmodule_CheckPrototypes();
