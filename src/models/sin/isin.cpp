// The sine current source (letter I, waveform kind 15).
#include "models/sin/sin.h"

KORVA_CURRENT_WAVEFORM_SOURCE(T_Sine, "Sinusoidal Current Source")
