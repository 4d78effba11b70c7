// Composite names and calls: a call's association list completed in formal order, an overloaded
// call fixed once its context has chosen the function, and the checks of index expressions.
#pragma once

#include <vector>

#include "vhdl_analyser/semantics_sm/lstasso2.h"

// Completes the call's list against the subprogram's formals: the positional associations already
// in the list are settled and checked, then every other formal gets its named actual (through the
// target's recorded formal parts) or its default. For a function the level combines the actuals'.
void sem_CompleteAssociations(vifNode inSubprogram, vifList &ioAssociations,
                              const std::vector<vifNode> &inNamedActuals,
                              const AssociationTarget *inTarget, bool inFunction, int &ioLevel);
// Fixes the call (func_call or proc_call_stm) to the subprogram and completes its list.
void comproot_CompleteCall(vifNode ioCall, vifNode inSubprogram,
                           const std::vector<vifNode> &inNamedActuals,
                           const AssociationTarget *inTarget);
// Keeps the match data of a function call that stays overloaded until its context chooses.
void comproot_KeepPendingCall(vifNode inCall, AssociationList &ioList);
// The composite name fixed to the interpretation its context chose; null after a message.
vifNode comproot_AnalyzeCompositeName(vifNode inName, vifNode inInterpretation);
// The indexed_func_call read as the interpretation says: an indexed name of a call without
// actuals (an indexed_func_decl), or a call whose actuals are the parenthesis's elements.
vifNode sem_MakeIndexedFunctionCall(vifNode inName, vifNode inInterpretation, uint32_t inPosition);
// An indexed name of the prefix's array type: its index expressions checked, at best globally
// static, of the element subtype.
void sem_CompleteIndexedName(vifNode ioIndexed, const std::vector<vifNode> &inIndexRanges,
                             vifNode inArrayType);
// The index expressions of an indexed name checked against the array's index ranges; the level
// combines theirs.
void sem_CheckIndexExpressions(const std::vector<vifNode> &inIndexRanges, vifList inExpressions,
                               int &ioLevel);
