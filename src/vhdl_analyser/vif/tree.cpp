// Walk, copy and comparison of node graphs. All three read the schema: owned attributes (flag
// 0x01) are descended into, references (0x02) are followed only to redirect or pair them.
#include "vhdl_analyser/vif/tree.h"

#include <cstdio>
#include <cstring>

#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/schema_access.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Walks, copies and compares node graphs by looking up each kind's attributes, flags and value
// slots in the schema tables. A copy runs two walks over one pair table: the first creates and
// fills the copies, the second turns references once all pairs are known. A comparison fills the
// same table as it descends both trees, so that a reference in the first tree can be matched with
// its counterpart in the second. The pair table and the path stacks are globals, so one copy or
// comparison must end before another begins. An attribute without the owned bit is treated as a
// reference.
constexpr uint8_t kTreeOwned = 0x01;
constexpr uint8_t kTreeReference = 0x02;
// Handed on to the per-attribute callbacks; neither the walk nor the comparison decides anything
// by it.
constexpr uint8_t kTreeFlag4 = 0x04;

// A growable stack of the nodes on the path of a walk, in a volatile block; given back when
// its outermost walk ends, so that it never outlives the volatile store.
struct T_TreeStack {
    vifRef mBlock = 0;
    uint32_t mCount = 0;
    // Counted in words, as is mCount; the block takes four bytes for each.
    uint32_t mCapacity = 0;
};

T_TreeStack gTreeWalkStack;
// Index 0 holds the path in the first tree, index 1 the path in the second; tree_Collect reads the
// latter to find enclosing nodes.
T_TreeStack gTreeCompareStacks[2];

void tree_Push(T_TreeStack &ioStack, vifNode inNode) {
    if (ioStack.mBlock == 0) {
        ioStack.mCapacity = 10;
        ioStack.mBlock = vif_AllocVolatileBlock(ioStack.mCapacity * 4);
    } else if (ioStack.mCount + 1 >= ioStack.mCapacity) {
        ioStack.mCapacity *= 2;
        ioStack.mBlock = vif_GrowVolatileBlock(ioStack.mBlock, ioStack.mCapacity * 4);
    }
    vif_Word(ioStack.mBlock, static_cast<int>(ioStack.mCount++)) = inNode;
}

// Must pair with one tree_Push. The next push allocates only if mBlock is 0, so this relies on
// vif_FreeVolatileBlock clearing the reference it is given.
void tree_Pop(T_TreeStack &ioStack) {
    if (--ioStack.mCount == 0) {
        vif_FreeVolatileBlock(ioStack.mBlock);
        ioStack.mCapacity = 0;
    }
}

// (source, counterpart) pairs of one copy or comparison, searched from the start.
struct T_TreePairs {
    vifRef mBlock = 0;
    uint32_t mWords = 0;
    uint32_t mCapacity = 0;
};

// There is a single table, and tree_BeginPairs overwrites its block reference without freeing it,
// so tree_EndPairs must come before the next begin.
T_TreePairs gTreePairs;

void tree_BeginPairs() {
    gTreePairs.mCapacity = 100;
    gTreePairs.mWords = 0;
    gTreePairs.mBlock = vif_AllocVolatileBlock(gTreePairs.mCapacity * 4);
}

void tree_EndPairs() {
    vif_FreeVolatileBlock(gTreePairs.mBlock);
    gTreePairs = T_TreePairs();
}

void tree_AddPair(vifNode inSource, vifNode inCounterpart) {
    // The capacity counts words, two to a pair: the first block of 100 grows to 200 when 98 are
    // used, just before the fiftieth pair is written.
    if (gTreePairs.mWords + 2 >= gTreePairs.mCapacity) {
        gTreePairs.mCapacity *= 2;
        gTreePairs.mBlock = vif_GrowVolatileBlock(gTreePairs.mBlock, gTreePairs.mCapacity * 4);
    }
    vif_Word(gTreePairs.mBlock, static_cast<int>(gTreePairs.mWords++)) = inSource;
    vif_Word(gTreePairs.mBlock, static_cast<int>(gTreePairs.mWords++)) = inCounterpart;
}

// A linear search, so the cost of a copy grows with the square of its node count. If a source was
// entered twice, the earlier pair wins.
vifNode tree_Counterpart(vifNode inSource) {
    for (uint32_t w = 0; w < gTreePairs.mWords; w += 2)
        if (vif_Word(gTreePairs.mBlock, static_cast<int>(w)) == inSource)
            return vif_Word(gTreePairs.mBlock, static_cast<int>(w + 1));
    return kVifNullNode;
}

int tree_Kind(vifNode inNode) {
    return static_cast<int>(vif_Word(inNode, 0));
}

// The slot's sign and range give the form of a value: negative is a list whose element type is the
// negated slot, the data range is a plain or boxed value, other positive slots are nodes, and 0 is
// skipped.
int tree_Slot(int inAttribute) {
    return kVifAttributeSlots[inAttribute];
}

bool tree_IsDataSlot(int inSlot) {
    return inSlot >= kVifFirstType && inSlot <= kVifLastType;
}

// A kind outside the schema's range counts as having no attributes, which keeps the tables from
// being indexed out of bounds and makes such a node a leaf.
int tree_AttributeCount(vifNode inNode) {
    int kind = tree_Kind(inNode);
    return kind >= kVifFirstKind && kind <= kVifLastKind ? kVifKindAttributeCounts[kind] : 0;
}

// Word 1 of the header leads to the first cell, word 1 of a cell to the next, and word 3 holds the
// element. The next link is read after the action returns, so an action must leave it intact.
template <typename F> void tree_ForElements(vifList inList, F inAction) {
    if (inList == kVifEmptyList)
        return;
    for (vifRef cell = vif_Word(inList, 1); cell != kVifListEnd; cell = vif_Word(cell, 1))
        inAction(cell, vif_Word(cell, 3));
}

// The copy's first walk: fills the copy of each source node it passes.
int tree_FillCopy(vifNode inNode, int inAttribute, uint32_t inValue, int inOwned, int, int inIsNode,
                  int inIsList) {
    vifNode copy = tree_Counterpart(inNode);
    if (copy == kVifNullNode)
        return 1;
    int word = vif_WordIndex(tree_Kind(inNode), inAttribute);
    uint32_t &target = vif_Word(copy, word);
    int slot = tree_Slot(inAttribute);
    // A reference is copied as it stands, still pointing to the source's target, because that
    // target may not have been copied yet; tree_RedirectCopy settles it later.
    if (!inOwned || inValue == 0) {
        target = inValue;
    } else if (inIsNode) {
        target = vif_CopyNode(inValue);
    } else if (inIsList) {
        // The copy gets its own header and cells. Nothing is appended for a header without cells,
        // so that becomes the empty list.
        vifList list = kVifEmptyList;
        tree_ForElements(inValue, [&](vifRef, vifNode element) {
            vif_Append(list, -slot, vif_CopyNode(element));
        });
        target = list;
    } else if (inAttribute == vifAttr_has_srcpos || inAttribute == vifAttr_has_end_srcpos) {
        // An owned source position is kept only if the source node and its copy lie in the same
        // unit; otherwise it becomes 0.
        target = vif_SameUnit(inNode, copy) ? inValue : 0;
    } else if (slot == va_Int_64) {
        // 64-bit integers, doubles and texts lie outside the node and are reached by reference, so
        // an owned one is allocated anew instead of being shared with the source.
        target = vif_NewInt64(vif_ReadInt64(inValue));
    } else if (slot == va_Double) {
        target = vif_NewDouble(vif_ReadDouble(inValue));
    } else if (slot == va_String || slot == va_Source_Text) {
        target = vif_NewString(vif_Text(inValue));
    } else {
        target = inValue;
    }
    return 1;
}

// A node without a pair lies outside the copied part, so a reference to it keeps its old target.
vifNode tree_Redirected(vifNode inNode) {
    vifNode copy = tree_Counterpart(inNode);
    return copy != kVifNullNode ? copy : inNode;
}

// The copy's second walk: references to copied nodes are turned to their copies.
int tree_RedirectCopy(vifNode inNode, int inAttribute, uint32_t inValue, int inOwned, int,
                      int inIsNode, int inIsList) {
    if (inOwned || inValue == 0)
        return 1;
    int word = vif_WordIndex(tree_Kind(inNode), inAttribute);
    if (inIsNode) {
        vif_Word(inNode, word) = tree_Redirected(inValue);
    } else if (inIsList) {
        // The first walk copied only the word, so this list is still the source's own. Building a
        // new one, with the element type from the old header, leaves the source unchanged.
        vifList list = kVifEmptyList;
        int type = static_cast<int>(vif_Word(inValue, 0));
        tree_ForElements(inValue, [&](vifRef, vifNode element) {
            vif_Append(list, type, tree_Redirected(element));
        });
        vif_Word(inNode, word) = list;
    }
    return 1;
}

} // namespace

void vif_WalkTreeFrom(vifNode inNode, T_VifBefore inBefore, T_VifAfter inAfter,
                      T_VifPerAttribute inPerAttribute) {
    vif_WalkTree(inNode, inBefore, inAfter, inPerAttribute);
}

// Calls itself for owned children only, with no check for cycles, so owned links must form a tree.
// If inBefore returns 0, the attributes and inAfter are skipped, yet the node is still popped.
// inAfter runs once the children are done. inNode must not be null.
void vif_WalkTree(vifNode inNode, T_VifBefore inBefore, T_VifAfter inAfter,
                  T_VifPerAttribute inPerAttribute) {
    tree_Push(gTreeWalkStack, inNode);
    if (inBefore == nullptr || inBefore(inNode) != 0) {
        int kind = tree_Kind(inNode);
        int count = tree_AttributeCount(inNode);
        for (int i = 0; i < count; i++) {
            int attribute = kVifKindAttributes[kind][i];
            int slot = tree_Slot(attribute);
            if (attribute == kVifHasVoid || slot == 0)
                continue;
            uint8_t flags = kVifKindFlags[kind][i];
            int owned = (flags & kTreeOwned) != 0;
            int flag4 = (flags & kTreeFlag4) != 0;
            uint32_t value = vif_Word(inNode, vif_WordIndex(kind, attribute));
            if (tree_IsDataSlot(slot)) {
                // For data the callback's result is ignored, as there is nothing to descend into.
                if (inPerAttribute != nullptr)
                    inPerAttribute(inNode, attribute, value, owned, flag4, 0, 0);
                continue;
            }
            int isList = slot < 0;
            int descend = inPerAttribute != nullptr ? inPerAttribute(inNode, attribute, value,
                                                                     owned, flag4, !isList, isList)
                                                    : 1;
            // The callback may have replaced the value.
            value = vif_Word(inNode, vif_WordIndex(kind, attribute));
            // A result of 0 from the callback prunes this child alone; the remaining attributes
            // are still visited.
            if (!owned || descend == 0 || value == 0)
                continue;
            if (isList)
                tree_ForElements(value, [&](vifRef, vifNode element) {
                    if (element != kVifNullNode)
                        vif_WalkTree(element, inBefore, inAfter, inPerAttribute);
                });
            else
                vif_WalkTree(value, inBefore, inAfter, inPerAttribute);
        }
        if (inAfter != nullptr)
            inAfter(inNode);
    }
    tree_Pop(gTreeWalkStack);
}

// Allocates an empty node of the same kind and records the pair; the attributes are filled by
// tree_FillCopy. Needs a pair table opened by tree_BeginPairs.
vifNode vif_CopyNode(vifNode inNode) {
    vifNode copy = vif_AllocPermanentNode(tree_Kind(inNode));
    tree_AddPair(inNode, copy);
    return copy;
}

void vif_CopyTree(vifNode inNode, vifNode &outResult) {
    outResult = kVifNullNode;
    if (inNode == kVifNullNode)
        return;
    tree_BeginPairs();
    // The root has no parent in the walk to create its copy, so it is paired here before the first
    // walk looks it up.
    outResult = vif_CopyNode(inNode);
    vif_WalkTreeFrom(inNode, nullptr, nullptr, tree_FillCopy);
    vif_WalkTreeFrom(outResult, nullptr, nullptr, tree_RedirectCopy);
    tree_EndPairs();
}

void vif_CopyList(vifList inList, vifList &outResult) {
    outResult = kVifEmptyList;
    if (inList == kVifEmptyList)
        return;
    // One pair table serves the whole list, and redirection waits until every element is filled.
    // An element that refers to a later one thus ends up pointing to that one's copy.
    tree_BeginPairs();
    int type = static_cast<int>(vif_Word(inList, 0));
    tree_ForElements(inList, [&](vifRef, vifNode element) {
        // A null element stays in the new list as null, so the positions match those of the
        // source.
        vifNode copy = element != kVifNullNode ? vif_CopyNode(element) : kVifNullNode;
        if (element != kVifNullNode)
            vif_WalkTreeFrom(element, nullptr, nullptr, tree_FillCopy);
        vif_Append(outResult, type, copy);
    });
    tree_ForElements(outResult, [&](vifRef, vifNode copy) {
        if (copy != kVifNullNode)
            vif_WalkTreeFrom(copy, nullptr, nullptr, tree_RedirectCopy);
    });
    tree_EndPairs();
}

// Positions, vifAttr_has_h_value and kVifHasTmp count as equal whatever they hold. Boxed values
// are compared by content, since equal ones may lie at different addresses; a null one equals only
// another null. Other values are compared as words.
int16_t vif_CompareValues(int inAttribute, uint32_t inFirst, uint32_t inSecond) {
    if (inAttribute == vifAttr_has_srcpos || inAttribute == vifAttr_has_end_srcpos ||
        inAttribute == vifAttr_has_h_value || inAttribute == kVifHasTmp)
        return 1;
    int slot = tree_Slot(inAttribute);
    if (slot == va_Int_64 || slot == va_Double || slot == va_String || slot == va_Source_Text) {
        if (inFirst == 0 || inSecond == 0)
            return inFirst == inSecond;
        if (slot == va_Int_64)
            return vif_Word(inFirst, 0) == vif_Word(inSecond, 0) &&
                   vif_Word(inFirst, 1) == vif_Word(inSecond, 1);
        if (slot == va_Double) {
            double a = vif_ReadDouble(inFirst);
            double b = vif_ReadDouble(inSecond);
            // Equal means neither less nor greater, so a NaN on either side compares as equal: for
            // NaN and 1.0 both tests are false.
            return !(a < b || a > b);
        }
        return strcmp(vif_Text(inFirst), vif_Text(inSecond)) == 0;
    }
    return inFirst == inSecond;
}

namespace {

// Gives the simple name behind has_id, or null if the kind lacks that attribute, the symbol is
// null or of another kind, or it has no name. Word 0 is the node's kind, so a usable attribute
// index is above 0.
const char *tree_Identifier(vifNode inNode) {
    if (inNode == kVifNullNode)
        return nullptr;
    int word = vif_WordIndex(tree_Kind(inNode), vifAttr_has_id);
    vifNode symbol = word > 0 ? vif_Word(inNode, word) : 0;
    if (symbol == 0 || tree_Kind(symbol) != va_symbol_entry_in_table)
        return nullptr;
    vifRef name =
        vif_Word(symbol, vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_simple_name));
    return name != 0 ? vif_Text(name) : nullptr;
}

// Distinct library nodes with the same name stand for the same library; two nameless ones do not
// match.
bool tree_SameLibrary(vifNode inFirst, vifNode inSecond) {
    if (tree_Kind(inFirst) != va_design_library || tree_Kind(inSecond) != va_design_library)
        return false;
    const char *a = tree_Identifier(inFirst);
    const char *b = tree_Identifier(inSecond);
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// Whether a reference of the first tree corresponds to the one of the second.
bool tree_SameReference(vifNode inNode, int inAttribute, vifNode inFirst, vifNode inSecond) {
    // References held by symbol table entries, and enclosing scopes, are accepted without being
    // compared.
    if (tree_Kind(inNode) == va_symbol_entry_in_table || inAttribute == vifAttr_has_enclosing_scope)
        return true;
    // If N of the first tree was paired with M, a reference to N matches a reference to M in the
    // second. An unpaired node stands for itself, which suits nodes that both trees share.
    vifNode paired = tree_Counterpart(inFirst);
    if (paired != kVifNullNode)
        inFirst = paired;
    return inFirst == inSecond || tree_SameLibrary(inFirst, inSecond);
}

// The mismatch callback receives just the two nodes, so a probe passes its outcome through this
// flag.
bool gTreeProbeFailed = false;

void tree_ProbeMismatch(vifNode, vifNode) {
    gTreeProbeFailed = true;
}

// Whether the element equals one of the next n elements from the cell on.
vifRef tree_ProbeAhead(vifNode inElement, vifRef inCell, int inLookahead, bool inFirstSide) {
    T_VifCompareCallbacks probe;
    probe.mMismatch = tree_ProbeMismatch;
    vifRef cell = inCell;
    for (int n = 0; n < inLookahead && cell != kVifListEnd; n++, cell = vif_Word(cell, 1)) {
        gTreeProbeFailed = false;
        vifNode other = vif_Word(cell, 3);
        // The pairs a probe makes hold only within it.
        uint32_t pairs = gTreePairs.mWords;
        // Arguments keep the order first tree, second tree, because the pairs are searched by the
        // first tree's node.
        if (inFirstSide)
            vif_CompareNodes(other, inElement, probe, inLookahead, true);
        else
            vif_CompareNodes(inElement, other, probe, inLookahead, true);
        gTreePairs.mWords = pairs;
        if (!gTreeProbeFailed)
            return cell;
    }
    return kVifListEnd;
}

// Aligns two lists by looking ahead, first in the second list, then in the first. With A B C
// against A X B C and a lookahead of 2, A pairs with A; B then fails on X but matches the next
// cell, so X is reported as only in the second and B pairs with B. With a lookahead of 1, B and X
// would be reported as a mismatch and both sides would advance.
void tree_AlignLists(vifList inFirst, vifList inSecond, bool inDescend,
                     const T_VifCompareCallbacks &inCallbacks, int inLookahead, bool inProbe) {
    vifRef a = vif_Word(inFirst, 1);
    vifRef b = vif_Word(inSecond, 1);
    auto reportFirst = [&](vifRef inUntil) {
        for (; a != inUntil; a = vif_Word(a, 1))
            if (inCallbacks.mOnlyInFirst != nullptr)
                inCallbacks.mOnlyInFirst(vif_Word(a, 3), a);
    };
    auto reportSecond = [&](vifRef inUntil) {
        for (; b != inUntil; b = vif_Word(b, 1))
            if (inCallbacks.mOnlyInSecond != nullptr)
                inCallbacks.mOnlyInSecond(vif_Word(b, 3));
    };
    while (a != kVifListEnd) {
        if (b == kVifListEnd) {
            reportFirst(kVifListEnd);
            return;
        }
        bool matched = true;
        vifRef match = tree_ProbeAhead(vif_Word(a, 3), b, inLookahead, false);
        if (match != kVifListEnd) {
            reportSecond(match);
        } else if ((match = tree_ProbeAhead(vif_Word(b, 3), a, inLookahead, true)) != kVifListEnd) {
            reportFirst(match);
        } else {
            matched = false;
            if (inCallbacks.mMismatch != nullptr)
                inCallbacks.mMismatch(vif_Word(a, 3), vif_Word(b, 3));
        }
        // The probe used its own callbacks and dropped its pairs, so the matched elements are
        // compared again, now with the caller's callbacks and with pairs that later references can
        // use.
        if (matched && inDescend)
            vif_CompareNodes(vif_Word(a, 3), vif_Word(b, 3), inCallbacks, inLookahead, inProbe);
        a = vif_Word(a, 1);
        b = vif_Word(b, 1);
    }
    reportSecond(kVifListEnd);
    reportFirst(kVifListEnd);
}

// Whether the attribute of the two nodes is equal; descends into owned children.
bool tree_CompareAttribute(vifNode inFirst, vifNode inSecond, int inIndex,
                           const T_VifCompareCallbacks &inCallbacks, int inLookahead,
                           bool inProbe) {
    int kind = tree_Kind(inFirst);
    int attribute = kVifKindAttributes[kind][inIndex];
    int slot = tree_Slot(attribute);
    if (attribute == kVifHasVoid || slot == 0)
        return true;
    uint8_t flags = kVifKindFlags[kind][inIndex];
    int owned = (flags & kTreeOwned) != 0;
    int flag4 = (flags & kTreeFlag4) != 0;
    int word = vif_WordIndex(kind, attribute);
    uint32_t a = vif_Word(inFirst, word);
    uint32_t b = vif_Word(inSecond, word);
    auto perAttribute = [&](int inIsNode, int inIsList) {
        return inCallbacks.mPerAttribute != nullptr
                   ? inCallbacks.mPerAttribute(inFirst, inSecond, attribute, a, b, owned, flag4,
                                               inIsNode, inIsList)
                   : 1;
    };
    if (tree_IsDataSlot(slot)) {
        perAttribute(0, 0);
        return vif_CompareValues(attribute, a, b) != 0;
    }
    if (slot < 0) {
        // A list present on one side only makes the nodes unequal and its elements are not
        // reported one by one; alignment needs a header on both sides.
        if ((a == 0) != (b == 0))
            return false;
        if (a == 0)
            return true;
        int descend = perAttribute(0, 1);
        if (owned)
            tree_AlignLists(a, b, descend != 0, inCallbacks, inLookahead, inProbe);
        return true;
    }
    int descend = perAttribute(1, 0);
    if (a == 0 && b == 0)
        return true;
    // A null on one side is tolerated for has_next_st_element alone; elsewhere it makes the nodes
    // unequal.
    if (a == 0 || b == 0)
        return attribute == vifAttr_has_next_st_element;
    if (owned) {
        if (descend != 0)
            vif_CompareNodes(a, b, inCallbacks, inLookahead, inProbe);
        return true;
    }
    return tree_SameReference(inFirst, attribute, a, b);
}

} // namespace

// Needs an open pair table, as vif_CompareWith provides. If mBefore returns 0, the nodes are
// neither paired nor compared. mAfter means that the node's own attributes agree; a mismatch may
// still have been reported below it.
void vif_CompareNodes(vifNode inFirst, vifNode inSecond, const T_VifCompareCallbacks &inCallbacks,
                      int inLookahead, bool inProbe) {
    tree_Push(gTreeCompareStacks[0], inFirst);
    tree_Push(gTreeCompareStacks[1], inSecond);
    if (inCallbacks.mBefore == nullptr || inCallbacks.mBefore(inFirst, inSecond) != 0) {
        // Paired before the attributes are compared, so that references from the children back to
        // this node find their counterpart.
        tree_AddPair(inFirst, inSecond);
        bool equal = tree_Kind(inFirst) == tree_Kind(inSecond);
        // Stops at the first unequal attribute, so owned children in later attributes are not
        // compared; the mismatch of this node stands for them.
        for (int i = 0; equal && i < tree_AttributeCount(inFirst); i++)
            equal = tree_CompareAttribute(inFirst, inSecond, i, inCallbacks, inLookahead, inProbe);
        if (!equal) {
            if (inCallbacks.mMismatch != nullptr)
                inCallbacks.mMismatch(inFirst, inSecond);
        } else if (inCallbacks.mAfter != nullptr) {
            inCallbacks.mAfter(inFirst, inSecond);
        }
    }
    tree_Pop(gTreeCompareStacks[0]);
    tree_Pop(gTreeCompareStacks[1]);
}

void vif_CompareWith(vifNode inFirst, vifNode inSecond, const T_VifCompareCallbacks &inCallbacks,
                     int inLookahead) {
    tree_BeginPairs();
    vif_CompareNodes(inFirst, inSecond, inCallbacks, inLookahead, false);
    tree_EndPairs();
}

namespace {

// Global because the collecting callbacks receive only nodes; vif_CompareTrees starts it afresh on
// each call.
vifList gTreeChanged = kVifEmptyList;

bool tree_IsItemOrStatement(vifNode inNode) {
    int kind = tree_Kind(inNode);
    return vif_IsMember(va_ITEM, kind) || vif_IsMember(va_STATEMENT, kind);
}

// A node of the new tree is collected as its nearest enclosing item or statement.
void tree_Collect(vifNode inNode) {
    vifNode collected = inNode;
    if (!tree_IsItemOrStatement(inNode)) {
        const T_TreeStack &stack = gTreeCompareStacks[1];
        // Goes from the innermost node outwards; with three entries it reads indices 2, 1, 0. If
        // no item or statement encloses the node, the node itself is collected.
        for (uint32_t i = stack.mCount; i-- > 0;) {
            vifNode above = vif_Word(stack.mBlock, static_cast<int>(i));
            if (above != inNode && tree_IsItemOrStatement(above)) {
                collected = above;
                break;
            }
        }
    }
    vif_Append(gTreeChanged, va_UNIVERSE, collected);
}

void tree_CollectMismatch(vifNode, vifNode inSecond) {
    tree_Collect(inSecond);
}

} // namespace

// Returns the new tree's changed or added places, in the order found. Elements present only in the
// old tree are not listed, as no callback is set for them. Both roots must be non-null.
vifList vif_CompareTrees(vifNode inOld, vifNode inNew, int inLookahead) {
    printf("Comparing trees...\n");
    gTreeChanged = kVifEmptyList;
    T_VifCompareCallbacks callbacks;
    callbacks.mMismatch = tree_CollectMismatch;
    callbacks.mOnlyInSecond = tree_Collect;
    vif_CompareWith(inOld, inNew, callbacks, inLookahead);
    tree_ForElements(gTreeChanged, [](vifRef, vifNode node) {
        printf("New node = %s ", kVifKindNames[tree_Kind(node)]);
        const char *name = tree_Identifier(node);
        // The label is tried only for kinds without a has_id attribute; a node that has one but
        // yields no name is printed by kind alone.
        if (name == nullptr && vif_WordIndex(tree_Kind(node), vifAttr_has_id) < 0) {
            int label = vif_WordIndex(tree_Kind(node), vifAttr_has_label);
            name = label > 0 ? tree_Identifier(vif_Word(node, label)) : nullptr;
        }
        if (name != nullptr)
            printf("[%s]\n", name);
        else
            printf("\n");
    });
    fflush(stdout);
    return gTreeChanged;
}
