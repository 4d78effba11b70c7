// The pulse voltage source (letter V, waveform kind 4).
#include "models/pulse/pulse.h"

KORVA_VOLTAGE_WAVEFORM_SOURCE(T_Pulse, "Pulse Voltage Source")
