// The amplitude-modulated voltage source (letter V, waveform kind 2).
#include "models/am/am.h"

KORVA_VOLTAGE_WAVEFORM_SOURCE(T_Am, "Amplitude Modulation Voltage Source")
