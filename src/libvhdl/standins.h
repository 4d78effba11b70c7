// STANDIN: built with the VHDL-AMS writers. The records of the per-unit collections
// that the unit writers create and hand to their writers; only the fields the unit writers read
// are here, and every collector fills nothing yet.
#pragma once

#include <vector>

#include "vhdl_analyser/vif/arena.h"

// STANDIN: built with the VHDL-AMS writers: the attribute use, its prefix object and the
// attribute.
struct VHDL_Compiler::AmsAttribute {
    vifNode mReference = kVifNullNode;
    vifNode mPrefix = kVifNullNode;
    vifNode mAttribute = kVifNullNode;
};
// STANDIN: built with the VHDL-AMS writers (one break element).
struct VHDL_Compiler::BreakEntry {
    vifNode mElement = kVifNullNode;
};
// STANDIN: built with the VHDL-AMS writers.
struct VHDL_Compiler::ToleranceGroup {};
struct VHDL_Compiler::StatementRecord {};
struct VHDL_Compiler::MatrixPointerEntry {};
struct VHDL_Compiler::AnalogUse {};
struct VHDL_Compiler::TerminalRecord {};
