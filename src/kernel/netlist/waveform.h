// Logic stimulus blocks (.WAVEFORM ... FINISH).
#pragma once

#include <cstdint>
#include <cstdio>

// Reads the lines after the opening line up to and including the first that contains FINISH.
int16_t waveform_ReadBlock(FILE *ioFile, int16_t inDollar);
