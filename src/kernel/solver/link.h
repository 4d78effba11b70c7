// Matrix linking and device loading. After elaboration every device registers once the matrix
// cells it stamps (linking); every Newton iteration then fills the shared load record and calls
// each device's load in a fixed order, family by family (loading). Devices keep the cell
// addresses they got at link time and add into them, so no load searches the matrix.
#pragma once

#include <cstdint>

#include "kernel/core/unknowns.h"
#include "korva/plugin.h"

// The minimum node capacitance companion of one node.
struct T_NodeCapacitance {
    double mCurrent;
    double mPrevious; // the companion current of the last accepted point
    double *mCell;    // the node's diagonal cell
};

// Creates the matrix for the unknowns and links every device: 1, or 0 after the message.
int16_t solver_LinkMatrix();
int16_t solver_LinkDevices();
int16_t solver_LinkNodeCapacitances();
// Releases the matrix and the companions (the circuit is closed or linked again).
void solver_FreeMatrix();

// One load of every device: the right-hand side, and with inLoadMatrix the matrix as well.
void solver_LoadDevices(int16_t inMethod, int16_t inTimeDomain, int16_t inLoadMatrix,
                        int16_t inModules, int16_t inColdStart, int16_t inStrip);
void solver_AddNodeCapacitances(const TRANS_PARAM_BIM *inBim);
// Inverts the load toggle that tells the devices a new load pass, and gives its new value.
int16_t solver_InvertToggle();
// Raises the load stamp and runs the analog loads of the HDL units, the VHDL generator and the
// top-level Verilog units with the record.
void solver_LoadHdlUnits(TRANS_PARAM_BIM *ioBim);
// The companion currents of the accepted point become the previous ones.
void solver_AcceptNodeCapacitances();
// Zeroes the companion histories (the start of a run).
void solver_ClearNodeCapacitances();
