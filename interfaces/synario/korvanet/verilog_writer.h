// The Verilog sections of the netlist: a module for every described cell of language D, the
// Verilog top level, every digital instance (built-in gates chosen by model name, other
// instances by name or by position) and the supply declarations of global nets. Identifiers
// from the design take the case the options choose.
#pragma once

#include <string>

#include "tree_records.h"

// The module of a cell, or the Verilog top level for the top descriptor.
void WriteVerilogModule(T_TreeHandle inDescriptor);
// An ordinary instance line.
void WriteVerilogInstance(T_TreeHandle inInstance);
// A built-in gate line for a gate's model name, else the ordinary instance line.
void WriteVerilogGate(T_TreeHandle inInstance, const std::string &inModel);
// "supply0" or "supply1" for a global net the option lists name.
void DeclareSupply(const std::string &inName);
