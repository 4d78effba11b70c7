// .WAVEFORM blocks: logic stimuli written as timed assignments of signals and buses, turned
// into the edge lists of the signals' stimulus records.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads the lines after the opening line, up to and including the first that holds FINISH, or
// to the end of the file; 1 when every line was taken, 0 after the first error.
int16_t waveform_ReadBlock(FILE *ioFile, int16_t inDollar);
// One stimulus line at the current time, which it moves; 1, or 0 after an error.
int16_t waveform_ReadLine(const char *inLine, double *ioTime);
