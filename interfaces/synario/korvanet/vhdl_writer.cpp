#include "vhdl_writer.h"

// STANDIN: the VHDL section writer is not built yet; until it is, VHDL units are left out of
// the netlist.
void WriteVhdlUnit(T_TreeHandle) {}
