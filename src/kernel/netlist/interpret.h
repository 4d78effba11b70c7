// The directives read word by word from their text (.BREAK, .CLK, .DC, .TRACE, .PLOT, .MATH,
// .ILV, the interface resistances and the others the grammar does not read).
#pragma once

#include <cstdint>

// 1 when the directive was taken or warned about, 0 when it was refused.
int16_t netlist_InterpretDirective(const char *inLine);
