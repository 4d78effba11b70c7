// Tick suffixes: the prefix before a tick classified, qualified expressions, and the attribute
// names of the predefined attributes with their parameters.
#pragma once

#include "vhdl_analyser/semantics_sm/lstasso2.h"

// Classifies the prefix before the tick; the scanner stands on the token after the tick.
void name3b_AnalyzeQualifiedOrAttribute(NameState &ioName);
// The qualified expression of the name's type mark and the operand read after the tick.
void name4_NewQualifiedExpression(vifList &ioOperand, vifNode inOperand, int inOperandClass,
                                  NameState &ioName);
// The attribute named by the current designator (IDENTIFIER or 'range') of the classified
// prefix: its node, class and whether it takes a parameter.
void name3_AnalyzeAttributeName(NameState &ioName);
// After the designator: the defaults of a parameter left out, or how a following parenthesis is
// read (the name's suffix kind).
void name3b_AnalyzeAttributeArgs(NameState &ioName);
// One element of an attribute's parenthesis: its parameter.
void name3b_AnalyzeAttributeParameter(AssociationList &ioList);
// After the parenthesis of 'ZOH, 'ZTF, 'RAMP or 'SLEW: the parameters left out that have
// defaults; false after a message when a required one is missing.
bool name4_CompleteAmsAttributeParameters(vifNode ioAttribute);
