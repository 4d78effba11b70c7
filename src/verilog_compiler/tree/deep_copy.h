// Deep copy of syntax subtrees: the steps that V2K_Object::deepCopy and the per-kind clone
// operations share. A copy map takes every symbol table and binding a copy duplicates, so that
// identifiers inside the copy bind to the duplicates.
#pragma once

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/tree/object.h"

// Copies every scope table of the subtree, enclosing tables before the tables nested in them.
void V2K_CopyScopeTables(const V2K_Object *inNode, V2K_CopyMap *ioMap);
// Appends the table of every V2K_SCOPE of the subtree, in child order, a nested table before
// the one that encloses it.
void V2K_CollectScopeTables(const V2K_Object *inNode, V2K_PtrArray &ioTables);
// Makes the declaration the declaration of the binding of every item it declares.
void V2K_PointItemsToDeclaration(V2K_Object *inDeclaration);
