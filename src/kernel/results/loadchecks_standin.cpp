// STANDIN: the logic history and VHDL dump files are not built yet: there is nothing to select.
#include "kernel/results/loadchecks.h"

int16_t history_SelectLogicItems() {
    return 1;
}

int16_t vhdlout_SelectSignals() {
    return 1;
}
