// The calibration phase: the simulations' result files compared with a reference result file.
#pragma once

#include "tools/quasso/text.h"

bool QuassoCalibrate(T_QuassoText &ioCommand);
