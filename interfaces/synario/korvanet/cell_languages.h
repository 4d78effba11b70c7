// The language of each cell and instance (A SPICE, D Verilog, V VHDL), decided from its
// KORVATYPE attribute within the languages the options allow, and the names under which cells
// and instances appear in the netlist.
#pragma once

#include <string>

#include "tree_records.h"

// What the writers are writing: the instances of a block are written by its context.
enum T_InstanceContext {
    CONTEXT_SPICE_SUBCIRCUIT,
    CONTEXT_VERILOG_MODULE,
    CONTEXT_SPICE_TOP,
    CONTEXT_VERILOG_TOP,
    CONTEXT_VHDL_ENTITY,
    CONTEXT_VHDL_ARCHITECTURE
};

struct T_WriterState {
    T_InstanceContext mContext = CONTEXT_SPICE_TOP;
    // Set when a Verilog instance was written inside a SPICE sub-circuit.
    bool mDigitalInsideSpice = false;
};

extern T_WriterState gWriterState;

char CellLanguage(T_TreeHandle inDescriptor);
char InstanceLanguage(T_TreeHandle inInstance);
// True when the cell's language comes from the options rather than its own KORVATYPE.
bool CellLanguageIsDefault(T_TreeHandle inDescriptor);

// False when KORVAUSEMODEL switches the model attributes off (a value starting with N or n).
bool SymbolUsesModels(T_TreeHandle inDescriptor);
bool InstanceUsesModels(T_TreeHandle inInstance);
// The cell's name in a language whose model attribute is given: KORVAMODEL ("LIB" giving the
// symbol's name), else the language's own model attribute, else the symbol's name.
std::string SymbolModelName(T_TreeHandle inDescriptor, int inLanguageModel);
// The same rule on an instance's values.
std::string InstanceModelName(T_TreeHandle inInstance, int inLanguageModel);
// The model text that tells a built-in Verilog gate from an ordinary instance: KORVAMODEL
// when set, else HILOMODEL; "" when the instance uses no models.
std::string InstanceModelText(T_TreeHandle inInstance);
