// The amplitude-modulated current source (letter I, waveform kind 10).
#include "models/am/am.h"

KORVA_CURRENT_WAVEFORM_SOURCE(T_Am, "Amplitude Modulation Current Source")
