// The exponential current source (letter I, waveform kind 11).
#include "models/exp/exp.h"

KORVA_CURRENT_WAVEFORM_SOURCE(T_Exponential, "Exponential Current Source")
