// STANDIN: a service that no filed issue builds yet, as the solver, the small-signal analyses
// and the operating-point file call it: the modules' operating-point listing (an analog C
// module has no entry for one). It does nothing. (The mixed-signal interface steps, the
// quantities' initial values, the source-quantity mode and the VHDL side's analog callbacks
// come from their own headers, included here for the solver files that call them.)
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/vord.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/itf.h"
#include "korva/plugin.h"
#include "korva/vhdlgen.h"

// The behavioural modules' operating-point information.
void modules_ListOperatingPoints(double *inSolution, int16_t inLevel);
