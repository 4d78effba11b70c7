// STANDIN: measurements and the logic history and VHDL dump files are not built yet: there is
// nothing to check or select.
#include "kernel/results/loadchecks.h"

void measure_CheckTraces() {}

int16_t history_SelectLogicItems() {
    return 1;
}

int16_t vhdlout_SelectSignals() {
    return 1;
}
