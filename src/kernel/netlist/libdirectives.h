// The .LIB, .ENDL and .INC/.INCLUDE directives: library files, entries of library files and
// include files read into the circuit while the netlist is read. (directive_Lib is declared
// with the other handlers of the grammar.)
#pragma once

#include <cstdint>

#include "korva/plugin.h"

struct T_SubcktDefinition;

// .ENDL, with the file and the library entry the grammar is reading (null: none).
int16_t directive_EndLib(T_SubcktDefinition *ioDefinition, const char *inFileName,
                         const char *inEntry, T_ParamValueArray *ioValues);
// .INC and .INCLUDE; the keyword as the line spells it names the directive in messages.
int16_t directive_Include(T_SubcktDefinition *ioDefinition, const char *inKeyword,
                          T_ParamValueArray *ioValues);

// Reads a library file, or only its entries of that name when one is given (not empty).
int16_t library_Read(const char *inPath, const char *inEntry);
int16_t include_Read(const char *inPath);
