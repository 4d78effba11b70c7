// Association lists: the state of one parenthesised list from '(' to ')', its set-up, the end
// that selects among an overloaded call's targets and completes the node, and the type checks of
// an actual against its formal and of an index expression against its index subtype.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/analysis.h"

// 1 when the actual may be associated with the formal (null: every formal of the target is
// already associated); reported when asked.
int lstasso2_CheckPairTypes(vifNode inTarget, vifNode inFormal, vifNode inActual, bool inReport);
// 1 when the index expression fits the index subtype (null: the array has no further
// dimension); reported when asked.
int lstasso2_CheckIndexType(vifNode inArrayType, vifNode inIndexSubtype, vifNode inIndex,
                            bool inReport);

// One subprogram a call may target: its formals, the next formal of a positional actual, and the
// formal part each named actual was matched to, in source order. For the reading "call without
// actuals, then index its result" (target an indexed_func_decl) the formals are the index ranges
// of the result's array type.
struct AssociationTarget {
    vifNode target = kVifNullNode;
    std::vector<vifNode> formals;
    size_t nextPositional = 0;
    std::vector<vifNode> namedFormals;
    vifNode arrayType = kVifNullNode; // an index reading's array type
};

// The state of one parenthesised list, from '(' to ')'.
struct AssociationList {
    SuffixKind kind = SUFFIX_NONE;
    vifNode node = kVifNullNode; // the call, conversion, indexed name or slice being completed
    uint32_t position = 0;
    vifList associations = kVifEmptyList;   // the positional associations of a call
    std::vector<vifNode> namedActuals;      // the actuals of named associations, in order
    std::vector<AssociationTarget> targets; // several while the call is overloaded
    std::string calleeName;
    bool single = false; // one target from the start: it reports its own errors
    bool namedSeen = false;
    bool prefixIndexed = false;
    bool openPrefix = false; // an indexed name whose prefix has several array readings
    int elementCount = 0;
    // An indexed name or slice: the array type and its index ranges (subtype_indicators), from
    // the prefix's index constraint or else its type's index subtypes.
    vifNode arrayType = kVifNullNode;
    bool constrainedPrefix = false;
    std::vector<vifNode> indexRanges;
};

// Sets up the list for the node and suffix kind; the node, or null when nothing is analysed.
vifNode lstasso2_AnalyzeMapAspect(vifNode inNode, AssociationList &ioList);
// Whether the parenthesis made an indexed name (rather than a slice) of its prefix.
bool lstasso2_PrefixIsIndexed(vifNode inNode);
// Before a further element of an index list: a slice takes one range only.
void lstasso2_CheckIndexCount(AssociationList &ioList);
// Selects among the targets, completes and checks the node when ')' closes the list; the suffix
// kind that results (none after an error).
SuffixKind lstasso2_EndAssociationList(AssociationList &ioList);
