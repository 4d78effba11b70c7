/*
 * Holds the batch flag, which starts at 0: not batch.
 */
#include "kernel/shell/runmode.h"

int16_t gBatchMode = 0;
