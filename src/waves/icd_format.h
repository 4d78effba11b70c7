// ICD text: a line "ICD_BLOCK" (any case), the signal count, one line per signal whose first
// word is its name, then rows of count + 1 numbers separated by blanks, tabs or line ends, each
// optionally followed by a scale letter (2.2k, 1meg, 10n). A further block with the same names
// continues the rows, as the per-run blocks of one file do.
#pragma once

#include <cstdio>

#include "waves/wave_sink.h"

// Reads from the start of the stream to its end; 1 when the whole file was read.
int16_t icd_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink);

// 1 when the stream begins with the ICD block line; the position is restored.
int16_t icd_IsIcdText(FILE *ioStream);

// A number as ICD text writes it: "%le" and a scale letter; 0 when unreadable.
int16_t icd_ParseNumber(const char *inText, double *outValue);
