// The transient-noise side of a transient run: the sample count, the noise file and the
// spectrum arrays that the noise sources' sequences are built in.
#pragma once

#include <cstdint>

// At the start of a run that asks for noise and has noise sources: N, the noise file and the
// arrays. 0 after an error message, with nothing left open.
int16_t trannoise_Start();
// Closes the noise file and frees the arrays (end of the run, circuit release).
void trannoise_Free();
// N of the present run, 0 outside one.
int32_t trannoise_GetSize();
