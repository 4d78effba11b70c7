// Netlist instances of compiled units: their generics and ports set through the unit's
// callbacks, elaborated under the instance's name, then called with every other instance at
// each link, load, convergence test and run start.
#pragma once

#include <cstdint>

#include "kernel/core/text.h"
#include "kernel/netlist/instance.h"
#include "korva/z3av.h"

struct T_HdlUnitInstance {
    void *mLibrary; // loaded for this instance alone, released with it; null for catalogued units
    T_Z3AVHandle mInstance;
    T_Z3AVModelCallbacks mCallbacks;
};

// An instance of a catalogued unit: 0 without a message when no unit has the name.
int16_t hdlunit_CreateFromCatalog(const T_HdlUnitLine &inLine);
// An instance of a module of the circuit's own Verilog ("work_<module>.vlg" in the output
// directory); 0 after a message.
int16_t hdlunit_CreateFromCircuitVerilog(const T_HdlUnitLine &inLine);
// The common part: generics, ports, registration and elaboration; 0 after a message.
int16_t hdlunit_Create(void *inLibrary, const T_Z3AVModelCallbacks &inCallbacks,
                       const T_HdlUnitLine &inLine, const char *inTypeName);

// The instance's position in the table, -1 when memory is exhausted.
int32_t hdlunit_Register(const T_HdlUnitInstance &inInstance);
void hdlunit_ResetTable();
// Registers the compiled units' records of a circuit (module instances and their libraries,
// the circuit's catalogue, the AMS tables) with the circuit's reset.
void compiled_RegisterCircuitTables();
// Each callback of every instance in order; 0 at the first failure (or, for the convergence
// test, at the first instance not converged).
int16_t hdlunit_InitializeAll(double *inSolution, int32_t inStamp);
int16_t hdlunit_AmsLinkAll(int32_t *ioRow, int32_t inStamp);
int16_t hdlunit_AmsBimAll(int32_t *ioRow, int32_t inStamp, TRANS_PARAM_BIM *ioBim);
int16_t hdlunit_AmsConvergeAll(int32_t *ioRow, double *inResidual, uint8_t *ioFlags,
                               int32_t inAnalysis, int32_t inStamp);
// Finalises every instance, releases their own libraries and empties the table.
void hdlunit_FreeAll();
