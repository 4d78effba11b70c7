// The piece-wise linear current source (letter I, waveform kind 13).
#include "models/pwl/pwl.h"

KORVA_CURRENT_WAVEFORM_SOURCE(T_PieceWise, "Piece-Wise Linear Current Source")
KORVA_WAVEFORM_HISTORY(I, T_IWaveformInstance<T_PieceWise>)
