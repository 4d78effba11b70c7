// The recent past of marked analog nodes: the .HIST directive and the behavioural modules mark
// the nodes whose last voltages they read, and the transient analysis keeps the last 100
// display-point values of each, newest first, beside the times of those points.
#pragma once

#include <cstdint>

constexpr int32_t kNodeHistoryLength = 100;

struct T_NodeHistory {
    int16_t mEnabled;  // a node was marked for the loaded circuit
    int16_t *mMarks;   // per node index, 1 for a marked node
    double **mBuffers; // per node index, the node's values; null until a run fills them
    int32_t mSize;     // entries of both arrays: highest marked index + 1
    double mTimes[kNodeHistoryLength];
};

extern T_NodeHistory gNodeHistory;

// Marks a node (a negative index is ignored); reports when memory runs out.
void logic_EnableSignalHistory(int32_t inNode);
// Makes both arrays cover the node, marks it and clears its buffer: 1, or 0 when memory ran
// out (the arrays are then as they were).
int16_t logic_GrowSignalHistory(int32_t inNode);
// Frees every buffer and both arrays and clears the switch.
void logic_FreeSignalHistory();

// The marks and buffers of the analog nodes move to the indexes inNumbers gives (a
// permutation of the inNodeCount nodes, ground keeping 0). 0 when memory runs out (nothing
// has moved then).
int16_t nodehistory_Renumber(const int32_t *inNumbers, int32_t inNodeCount);

// At the start of a run: the times are -(i+1) display steps and every marked node among the
// analog nodes gets its buffer, filled with its starting voltage. 0 when memory ran out.
int16_t nodehistory_Fill(double inDisplayStep, int32_t inNodeCount, const double *inVoltages);
// At a display point: everything moves one place towards the end, the time and the present
// voltages enter in front.
void nodehistory_Shift(double inTime, const double *inVoltages);
