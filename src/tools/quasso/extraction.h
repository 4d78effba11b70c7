// The extraction phase: measurements on the simulations' result waveforms, written to the
// extraction file.
#pragma once

#include "tools/quasso/text.h"

bool QuassoExtractionPhase(T_QuassoText &ioCommand);
