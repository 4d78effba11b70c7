// Instances of compiled HDL units, as the run initialisation calls them.
#pragma once

#include <cstdint>

#include "korva/z3av.h"

using T_InitializeHook = int16_t (*)(T_Z3AVHandle inHandle, int32_t inStamp, double *inSolution);

// STANDIN: the catalogue of compiled units and the instance records do not exist yet; an
// instance is only its handle and Initialize callback, registered by whoever creates it.
struct T_HdlUnitInstance {
    T_Z3AVHandle mHandle;
    T_InitializeHook mInitialize;
};

// The instance's position in the table, -1 when memory is exhausted.
int32_t hdlunit_Register(const T_HdlUnitInstance &inInstance);
void hdlunit_ResetTable();
// Initialize of every instance in order; 0 at the first failure.
int16_t hdlunit_InitializeAll(double *inSolution, int32_t inStamp);
// STANDIN: top-level Verilog units are not found yet; there are none to initialise.
int16_t vlg_InitializeTopLevel(double *inSolution, int32_t inStamp);
