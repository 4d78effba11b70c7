// The SPICE sections of the netlist: sub-circuits of the cells of language A, the SPICE top
// level, the call of the digital top level, and the element and call lines of analog
// instances.
#pragma once

#include <string>

#include "tree_records.h"

// One primitive element line, its letter the first character of the prefix text.
void WriteSpiceElement(T_TreeHandle inInstance, const std::string &inPrefix);
// One call line of a sub-circuit.
void WriteSubcircuitCall(T_TreeHandle inInstance, T_TreeHandle inDescriptor);
void WriteSpiceSubcircuit(T_TreeHandle inDescriptor);
void WriteSpiceTopLevel(T_TreeHandle inTop);
// The SPICE top level's call of the digital top level in the digital languages given.
void WriteTopLevelCall(T_TreeHandle inTop, unsigned inDigitalLanguages);
// A net's node name: its name, "0" for GND in any case.
std::string SpiceNodeName(T_TreeHandle inNet);
