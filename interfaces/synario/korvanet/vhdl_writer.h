// The VHDL sections of the netlist: library clauses, entity and architecture of every cell of
// language V and of the VHDL top level.
#pragma once

#include "tree_records.h"

void WriteVhdlUnit(T_TreeHandle inDescriptor);
