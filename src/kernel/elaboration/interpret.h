// The directives read word by word rather than by the grammar: .DC, .MATH, the trace
// directives, the interface resistances, and the lines handed on to their owners (.BREAK,
// .CLK, .ILV).
#pragma once

#include <cstdint>

#include "kernel/core/text.h"

// Interprets one logical line, splitting it into the caller's word array (grown as needed).
// 1 when the line was handled or ignored with a warning, 0 on an error that fails the line.
int16_t netlist_InterpretDirective(const char *inLine, T_NetlistWord **ioWords, int32_t *ioCapacity,
                                   int32_t *ioCount);
