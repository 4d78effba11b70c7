// The VHDL sections of the netlist: library clauses, entity and architecture of every cell of
// language V and of the VHDL top level.
#pragma once

#include <string>

#include "tree_records.h"

void WriteVhdlUnit(T_TreeHandle inDescriptor);
// A signal with its initial value for a global net named in the signal0 or signal1 list.
void DeclareGlobalSignal(const std::string &inName);
