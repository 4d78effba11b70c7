// The body of the netlist: which cells get a description, the scan that describes them (the
// cells a block uses before it, the top level last, in every allowed language), the dispatch
// of each instance to the writer of its language, and the flat netlist.
#pragma once

#include "tree_records.h"

// Keeps out of the scan the cells whose instances all refer to library models.
void SelectDescribedCells();
// The hierarchical netlist: every described cell, then the top level.
void ScanCells();
// One instance inside a SPICE sub-circuit, a SPICE top level, a Verilog module or a Verilog top
// level, in its own language.
void WriteInstance(T_TreeHandle inInstance);
// One primitive occurrence of a flat netlist, as a Verilog line.
void WriteFlatInstance(T_TreeHandle inInstance);
// What follows the netlist's header: the cell scan, or in a flat netlist one line per
// primitive occurrence.
void WriteNetlistBody();
