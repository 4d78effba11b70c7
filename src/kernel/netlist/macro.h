// Text macros of netlists and pattern files: DEFINE_MACRO ... END_MACRO definitions and the
// EXPAND_MACRO lines that are replaced by their bodies.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads a definition whose first line has been read from the file; the file is left after its
// END_MACRO line. The macro's name goes into the buffer when one is given.
int16_t macro_Define(const char *inLine, FILE *ioFile, int16_t inDollar, char *outName);
// The call with its STRBIN() calls replaced, into a buffer of twice the line's length.
int16_t macro_PrepareCall(const char *inLine, char *outCall);
// Writes the body of the called macro, arguments in place, to the file.
int16_t macro_Expand(const char *inCall, FILE *ioOutput);
// Rewrites the preprocessed pattern file with its macros expanded.
int16_t netlist_ExpandPatternMacros(const char *inPath, int16_t inDollar);
