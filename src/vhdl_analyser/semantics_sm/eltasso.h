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
// Whether '=>' follows the element that starts at the current token, at its own level.
bool eltasso_ElementIsNamed();
