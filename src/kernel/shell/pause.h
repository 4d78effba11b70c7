// Pausing a running simulation.
#pragma once

#include <cstdint>

// STANDIN: without the main window and its message loop a pause returns at once, as if the
// user had continued; the export comes with the command dispatcher.
int16_t KORVA_SimulationPause();
