// Aggregates, string literals and bit-string literals against the type their context chose:
// array aggregates dimension by dimension (positional, named with ordered choices, others, null
// and non-static forms, row sizes and the index subtype that gives their bounds) and record
// aggregates element by element.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The aggregate or literal analysed against the expected type, subtype or constraint; null
// after an error.
vifNode sem_AnalyzeAggregateOfType(vifNode inAggregate, vifNode inExpected);
