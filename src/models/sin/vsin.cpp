// The sine voltage source (letter V, waveform kind 7).
#include "models/sin/sin.h"

KORVA_VOLTAGE_WAVEFORM_SOURCE(T_Sine, "Sinusoidal Voltage Source")
