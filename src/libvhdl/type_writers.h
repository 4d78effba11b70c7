// What the writers of type, subtype and nature classes share: the template variables that place
// a declaration's text by its region, and the capture of a writer's text for use inside a line.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

#include "libvhdl/compiler.h"

// Which table places the declaration: the type classes' or the subtypes' (subtypes of package
// bodies and function bodies are inline and exported, their types' functions static).
enum class TypePlacement { kType, kSubtype };

// Sets INLINE, SPECIFIER, ARCHI, PREFIX (types only) and EXPORT for the declaration's region; a
// region outside the table is a bad node.
void types_SetRegionVariables(VHDL_Compiler &ioCompiler, vifNode inDeclaration,
                              TypePlacement inPlacement);

// Each template line, followed by a line end.
void types_WriteLines(VHDL_Compiler &ioCompiler, FILE *inStream,
                      std::initializer_list<const char *> inLines);

// What the writer writes into the current output.
std::string types_Captured(VHDL_Compiler &ioCompiler, const std::function<void()> &inWriter);
