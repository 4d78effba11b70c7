// Relaxation mode (.RELAX): the circuit check, the signal-flow numbering of the analog nodes
// and the node-indexed tables of the relaxed solve. The analyses keep the full Newton solve.
#pragma once

#include <cstdint>

// 0 when the circuit is not compatible with relaxation (after the warning saying why).
int16_t relax_CheckCircuit();
// The numbering and the tables, in the loader's order; 0 at the first that fails.
int16_t relax_BuildStructures();
int16_t relax_RenumberNodes();
int16_t relax_BuildMosLists();
int16_t relax_BuildZModuleLists();
int16_t relax_BuildResistorLists();
int16_t relax_BuildNeighbourLists();
int16_t relax_BuildCapacitorLists();
int16_t relax_InitNodeTable();
// Frees the tables with the circuit.
void relax_Free();

// What the tables hold, for the relaxed solve and its tests.
struct T_RelaxEntry {
    int32_t mIndex; // instance index, or neighbour node
    int32_t mFlag;  // MOS: gate entry of a device whose gate is not its source; neighbour: kind
};
// The entries of one table on one node: 0 MOS, 1 resistors, 2 neighbours, 3 capacitors, 4 the
// outputs of analog Z modules (module index, output index).
enum {
    RELAX_MOS,
    RELAX_RESISTORS,
    RELAX_NEIGHBOURS,
    RELAX_CAPACITORS,
    RELAX_ZMODULES,
    RELAX_TABLES
};
int32_t relax_GetEntries(int32_t inTable, int32_t inNode, const T_RelaxEntry **outEntries);
double relax_GetNodeCapacitance(int32_t inNode);
