// The frequency-modulated voltage source (letter V, waveform kind 6).
#include "models/sffm/sffm.h"

KORVA_VOLTAGE_WAVEFORM_SOURCE(T_Sffm, "Single Frequency FM Voltage Source")
