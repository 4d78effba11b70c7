// The AMS tables of the circuit: the terminals, quantities and equations that compiled units
// (and the VHDL side) create, read by the solver when it links, loads and tests convergence;
// and the analog-break flag through which a logic event stops the analog solver.
#pragma once

#include <cstdint>

#include "kernel/netlist/tolerance.h"

struct T_AmsTerminal {
    const char *mName;  // interned in the terminal name table
    int32_t mNumber;    // own position + 1
    int32_t mSpiceNode; // -1 none, 0 not to be bound
    int16_t mSpiceToggle;
};

struct T_AmsQuantity {
    int32_t mNode;
    int32_t mSolverWords[3];
    double *mTolerance;
    T_Tolerance *mToleranceGroup;
    void *mObject; // the VHDL side's quantity object
    double mInitialValue;
    const char *mData;
};

struct T_AmsEquation {
    const char *mName;
    int32_t mRow;
    int32_t mConditional;
    T_Tolerance *mToleranceGroup;
};

// A quantity's unknown or an equation's row, with the name and value of its tolerance.
struct T_AmsEntry {
    int32_t mUnknown;
    const char *mToleranceName;
    double mTolerance;
};

extern int16_t gAnalogBreak;

// The tables exist while the circuit tables do.
void ams_ResetTables();
// The row array: capacity, count (1 when empty), the unknowns of the quantities registered
// with equations, -1; null before the first.
const int32_t *ams_GetRowArray();
int32_t ams_GetQuantityCount();
// The initial values of the quantities the VHDL-AMS side created, all of them or only while
// still pending; and the end of their pending state after the first heuristic call.
void ams_SetInitialValues(double *ioSolution, int16_t inPendingOnly);
void ams_ClearPending();
T_AmsEntry ams_GetQuantity(int32_t inIndex);
int32_t ams_GetEquationCount();
T_AmsEntry ams_GetEquation(int32_t inIndex);
int32_t ams_GetTerminalCount();
const T_AmsTerminal *ams_GetTerminal(int32_t inNumber);
// 1 when every quantity agrees between the two vectors within the relative accuracy and its
// tolerance.
int16_t ams_CheckQuantityConvergence(const double *inNew, const double *inPrevious);
