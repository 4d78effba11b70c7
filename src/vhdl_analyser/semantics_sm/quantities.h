// VHDL-AMS quantity declarations: free, source and branch quantities.
#pragma once

#include "vhdl_analyser/semantics_sm/subtind.h"

// The rule, entered at 'quantity'.
void sem_ParseQuantityDecl();

// "Incorrect nature type" unless the subtype indication is of floating-point scalars.
void sem_CheckQuantityNatureType(const SubtypeIndicationState &inIndication);
// The subtype of a quantity across (or through) the terminal name: the aspect type of its
// nature, in the terminal's shape.
vifNode sem_BranchQuantityConstraint(vifNode inTerminal, bool inAcross);
