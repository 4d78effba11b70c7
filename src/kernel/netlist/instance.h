// Device and sub-circuit instance lines of the top level and of sub-circuit bodies. An X line
// is expanded completely when it is read: its scoped models, its devices, its nested X and Z
// lines, then the elaboration of its devices.
#pragma once

#include <cstdint>

#include "kernel/core/text.h"

struct T_SubcktDefinition;

// What an X line hands over: the hierarchical name, the unit text ("MODEL" or
// "MODEL(BODY)"), the line and its words, the pin count, the first generic word and whether the
// generics are written as name = value triples.
struct T_HdlUnitLine {
    const char *mPath;
    const char *mUnit;
    const char *mLine;
    const T_NetlistWord *mWords;
    int32_t mCount;
    int32_t mPinCount;
    int32_t mFirstGeneric;
    bool mNamed;
};

// Hands a line to its reader by its first character; the context is the enclosing instance's
// store entry (null at the top level). Words are needed by X and Z lines only; an X line's
// words may be rewritten in place. 1 when handled or skipped, 0 on failure.
int16_t netlist_ReadDeviceLine(T_SubcktDefinition *ioContext, const char *inLine,
                               T_NetlistWord *ioWords, int32_t inCount);
// Forgets the instances a math error left unfinished, before the next load.
void netlist_AbandonExpansions();
// Expands one X line; 1 or 0 after a message.
int16_t netlist_ReadInstanceLine(T_SubcktDefinition *ioContext, const char *inLine,
                                 T_NetlistWord *ioWords, int32_t inCount);
