// The piece-wise linear voltage source (letter V, waveform kind 5).
#include "models/pwl/pwl.h"

KORVA_VOLTAGE_WAVEFORM_SOURCE(T_PieceWise, "Piece-Wise Linear Voltage Source")
KORVA_WAVEFORM_HISTORY(V, T_VWaveformInstance<T_PieceWise>)
