// Generic operations on node graphs driven by the schema: a depth-first walk along owned
// attributes, a deep copy into the unit being analysed, and a comparison of two trees.
#pragma once

#include <cstdint>

#include "vhdl_analyser/vif/arena.h"

// Walk callbacks; a null callback is left out.
using T_VifBefore = int (*)(vifNode inNode);
using T_VifAfter = void (*)(vifNode inNode);
using T_VifPerAttribute = int (*)(vifNode inNode, int inAttribute, uint32_t inValue, int inOwned,
                                  int inFlag4, int inIsNode, int inIsList);

void vif_WalkTreeFrom(vifNode inNode, T_VifBefore inBefore, T_VifAfter inAfter,
                      T_VifPerAttribute inPerAttribute);
void vif_WalkTree(vifNode inNode, T_VifBefore inBefore, T_VifAfter inAfter,
                  T_VifPerAttribute inPerAttribute);

void vif_CopyTree(vifNode inNode, vifNode &outResult);
void vif_CopyList(vifList inList, vifList &outResult);
vifNode vif_CopyNode(vifNode inNode);

// Comparison callbacks, each optional.
struct T_VifCompareCallbacks {
    int (*mBefore)(vifNode inFirst, vifNode inSecond) = nullptr;
    void (*mAfter)(vifNode inFirst, vifNode inSecond) = nullptr;
    int (*mPerAttribute)(vifNode inFirst, vifNode inSecond, int inAttribute, uint32_t inFirstValue,
                         uint32_t inSecondValue, int inOwned, int inFlag4, int inIsNode,
                         int inIsList) = nullptr;
    void (*mMismatch)(vifNode inFirst, vifNode inSecond) = nullptr;
    void (*mOnlyInFirst)(vifNode inElement, vifRef inCell) = nullptr;
    void (*mOnlyInSecond)(vifNode inElement) = nullptr;
};

void vif_CompareWith(vifNode inFirst, vifNode inSecond, const T_VifCompareCallbacks &inCallbacks,
                     int inLookahead);
void vif_CompareNodes(vifNode inFirst, vifNode inSecond, const T_VifCompareCallbacks &inCallbacks,
                      int inLookahead, bool inProbe);
int16_t vif_CompareValues(int inAttribute, uint32_t inFirst, uint32_t inSecond);
// Prints the nodes of the new tree that differ from the old one; returns the list of them.
vifList vif_CompareTrees(vifNode inOld, vifNode inNew, int inLookahead);
