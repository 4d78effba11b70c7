// The exponential voltage source (letter V, waveform kind 3).
#include "models/exp/exp.h"

KORVA_VOLTAGE_WAVEFORM_SOURCE(T_Exponential, "Exponential Voltage Source")
