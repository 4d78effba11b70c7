// STANDIN: services that no filed issue builds yet, as the solver, the small-signal analyses
// and the operating-point file call them: the modules' operating-point listing (an analog C
// module has no entry for one) and the VHDL side's analog callbacks. None of them exists in a
// loaded circuit yet, so each does nothing and reports success. (The mixed-signal interface
// steps, the quantities' initial values and the source-quantity mode come from their own
// files, included here for the solver files that call them.)
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/vord.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/netlist/itf.h"
#include "korva/plugin.h"

// The behavioural modules' operating-point information.
void modules_ListOperatingPoints(double *inSolution, int16_t inLevel);

// The analog callbacks of the VHDL generator; ioRow is the cursor into the row table of its
// quantities.
int16_t VHDL_AmsConverge(int32_t *ioRow, double *inResidual, uint8_t *ioFlags, int32_t inAnalysis,
                         int32_t inStamp);

// Linking and loading of the VHDL side; ioRow is the cursor into the row table of the units'
// quantities, the stamp tells a unit a new pass.
int16_t VHDL_AmsLink(int32_t *ioRow, int32_t inStamp);
int16_t VHDL_AmsBim(int32_t *ioRow, int32_t inStamp, TRANS_PARAM_BIM *ioBim);


