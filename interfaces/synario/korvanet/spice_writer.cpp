#include "spice_writer.h"

// STANDIN: the SPICE section writer (sub-circuits, top level, top-level call, elements and
// calls) is not built yet; until it is, SPICE text is left out of the netlist.
void WriteSpiceElement(T_TreeHandle, const std::string &) {}

// STANDIN: see WriteSpiceElement.
void WriteSubcircuitCall(T_TreeHandle, T_TreeHandle) {}

// STANDIN: see WriteSpiceElement.
void WriteSpiceSubcircuit(T_TreeHandle) {}

// STANDIN: see WriteSpiceElement.
void WriteSpiceTopLevel(T_TreeHandle) {}

// STANDIN: see WriteSpiceElement.
void WriteTopLevelCall(T_TreeHandle, unsigned) {}
