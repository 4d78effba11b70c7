// The pulse current source (letter I, waveform kind 12).
#include "models/pulse/pulse.h"

KORVA_CURRENT_WAVEFORM_SOURCE(T_Pulse, "Pulse Current Source")
