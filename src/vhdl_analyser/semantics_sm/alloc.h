// The allocator primary: new followed by a subtype indication or a qualified expression.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// With 'new' current; the allocator is an expression (class NAME_EXPRESSION) whose access type
// the context settles, or null after a message.
void alloc_ParseAllocator(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
