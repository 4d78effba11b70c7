/*
 * Defines the process-wide mode flags, which all start at zero.
 */
#include "kernel/core/runmode.h"

int16_t gBatchMode = 0;
int16_t gEmbeddedGraphicMode = 0;
int16_t gSimulationPaused = 0;
