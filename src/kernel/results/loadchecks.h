// What the result writers prepare at the end of a load: the measurements checked against the
// traces and the logic items of the history and VHDL dump files.
#pragma once

#include <cstdint>

void measure_CheckTraces();
// 0 when memory ran out (the load then fails).
int16_t history_SelectLogicItems();
int16_t vhdlout_SelectSignals();
