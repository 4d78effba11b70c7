/*
 * Answers each pause request with 0, without waiting or touching state.
 */
#include "kernel/shell/pause.h"

int16_t KORVA_SimulationPause() {
    return 0;
}
