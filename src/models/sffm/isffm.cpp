// The frequency-modulated current source (letter I, waveform kind 14).
#include "models/sffm/sffm.h"

KORVA_CURRENT_WAVEFORM_SOURCE(T_Sffm, "Single Frequency FM Current Source")
