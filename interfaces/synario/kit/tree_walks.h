// Walks over the loaded design tree. A callback returns 0 to go on; any other value ends the
// walk, also from inside nested scans, and becomes its result. The walks that descend push the
// instance they go through on the current instance path, so a callback sees its occurrence.
#pragma once

#include <functional>

#include "tree_records.h"

using T_TreeCallback = std::function<int(T_TreeHandle inHandle)>;
using T_AttributeCallback = std::function<int(int inId, const char *inName, const char *inValue)>;

int ForEachDescriptor(const T_TreeCallback &inCallback);
int ForEachSubBlock(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback);
int ForEachBlockNet(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback);
int ForEachInstancePin(T_TreeHandle inInstance, const T_TreeCallback &inCallback);
int ForEachNetLocalPin(T_TreeHandle inNet, const T_TreeCallback &inCallback);

// Block scans: every block with contents once, the blocks it uses before it, the top last.
void SetupBlockScan();
void MarkBlockDone(T_TreeHandle inDescriptor);
int ForEachBlock(const T_TreeCallback &inCallback);
// Every occurrence of a primitive cell in the flattened design, depth first.
int ForEachPrimitiveInstance(const T_TreeCallback &inCallback);
// The instance's attributes with ids inFirstId to inLastId that have a name: mode 1 the
// block definition's values, mode 4 the values of this occurrence only, any other mode the
// instance's values (looked up at the top unless bit 2 of the mode is set).
int ForEachTIA(T_TreeHandle inInstance, int inFirstId, int inLastId, int inMode,
               const T_AttributeCallback &inCallback);
// Every electrical net once, at its highest level; every instance occurrence, parents first.
int ForEachNet(const T_TreeCallback &inCallback);
int ForEachInstance(const T_TreeCallback &inCallback);
