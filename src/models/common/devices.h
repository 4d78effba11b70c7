// What plug-ins of every kind share about their devices: internal variables by name, the
// four matrix cells of a device between two nodes and those of a voltage-type branch.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// The index of an internal-variable name (any case) in a table whose unused indexes are null;
// -1 when absent.
int16_t device_FindVariable(const char *const inNames[], int16_t inCount, const char *inName);

// The step by which a device divides the charge moved since the last accepted point: the
// method's derivative coefficient for the trapezoidal rule and backward Euler, whose history is
// that point alone; the present step (a backward-Euler derivative) for the multistep methods,
// whose coefficient weighs a history of several points.
double device_ChargeStep(const TRANS_PARAM_BIM *inBim);

// The cells (a,a), (a,b), (b,a), (b,b) of a device between nodes a and b; 0 at the first that
// cannot be registered.
int16_t device_LinkTwoNodes(const T_TwoNodeInstance *inNodes, double *outCells[4]);
// Adds a conductance between the two nodes into the real (inPart 0) or imaginary (1) parts of
// those cells.
void device_StampTwoNodes(double *const inCells[4], double inConductance, int inPart);

// The cells (+, branch), (-, branch), (branch, +), (branch, -) of a voltage-type source; 0 at
// the first that cannot be registered.
int16_t device_LinkBranch(const T_VoltageSourceHead *inSource, double *outCells[4]);
// The branch's incidence: its current in the node rows, v(+) - v(-) in its own row.
void device_StampBranch(double *const inCells[4]);
