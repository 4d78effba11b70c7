// Disconnection specifications: the delay after which the drivers of guarded signals, or of
// their scalar parts, disconnect.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The rule, entered at the first token after 'disconnect'; it stops on the ';'.
void sem_ParseDisconnectionSpec();
// Whether an 'all' or 'others' specification of the current region named the type mark.
bool sem_IsDisconnectedTypeMark(vifNode inTypeMark);
