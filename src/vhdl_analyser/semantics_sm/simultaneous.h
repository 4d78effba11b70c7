// The simple simultaneous statement (simple expression '==' simple expression [tolerance]):
// its node, the typing of both sides against each other, and its tolerance.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The sides and the tolerance the statement rule read, kept while the statement is read.
struct SimultaneousSides {
    vifNode left = kVifNullNode;
    vifNode right = kVifNullNode;
    vifNode tolerance = kVifNullNode;
};

extern SimultaneousSides gSimultaneous;

// With a status of 3 or more: the node at the current position, the pending tolerance cleared,
// the status 6; otherwise null.
vifNode sem_BeginSimpleSimultaneous(int &ioStatus);
// Types the sides against each other and appends the statement (status 6 only).
void sem_CheckSimpleSimultaneous(vifNode ioStatement, int inStatus);
void sem_SetSimultaneousTolerance(vifNode ioStatement);
