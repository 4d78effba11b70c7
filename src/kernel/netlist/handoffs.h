// Directives the word-level interpreter hands to their owners.
#pragma once

#include <cstdint>

// .BREAK: 1 when the line was taken (a line without a time or a length defines nothing), 0
// after an error.
int16_t break_ParseDirective(const char *inScope, const char *inLine);
// .ILV: 1, or 0 on a syntax error.
int16_t directive_Ilv(const char *inLine);
