// Concurrent statements that start with a name: what the leading name of the statement may
// denote.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Checks the leading name as the statement's look-ahead classed it (signal-assignment target,
// simultaneous statement, else a call) by its NameClass.
void concstm_AnalyzeCallOrTarget(vifNode inName, int inClass, vifList &ioCandidates);
