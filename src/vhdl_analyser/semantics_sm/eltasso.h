// The element-association rule: one element of a parenthesised list after a name, read and
// analysed by the list's kind (a call's actual, named or positional; a type conversion's operand;
// an index expression or a slice's discrete range).
#pragma once

#include "vhdl_analyser/semantics_sm/lstasso2.h"

// Reads one element; an element that fails makes the list's kind SUFFIX_NONE, after which the
// remaining elements are read without analysis.
void eltasso_ParseAssociationElement(AssociationList &ioList);
// 'to', 'downto' or 'range' after an actual or a conversion's operand (context: the list's
// suffix kind) is reported and clears the flag.
void sem_RejectRangeKeywordInList(int inContext, bool &ioValid);
// The candidate functions of a slice's overloaded prefix (a call without actuals) whose result's
// first index type fits the range's type: one left fixes the prefix (outResolved set); none is
// reported when asked to perform. 1 while some candidate fits.
int sem_FilterSlicePrefixCandidates(vifNode inSlice, vifNode inRange, int inPerform,
                                    int &outResolved);
// Whether '=>' follows the element that starts at the current token, at its own level.
bool eltasso_ElementIsNamed();
