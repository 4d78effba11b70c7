// Literals as primaries: numeric literals (decimal, real, based, with exponents), physical
// literals, null, bit string literals and character literals, turned into the value nodes and
// literal nodes of the unit.
#pragma once

#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The member of the aggregate class with the most words: a literal allocated with its size can
// become an aggregate in place.
int primary_AggregateSizedKind();
// The current token's text upper-cased without its underscores, its position kept as the
// expression's; whether the text holds a point.
bool primary_NumberText(std::string &outText);
// The value of digits in the base with an optional exponent: an integer value node.
vifNode primary_IntegerValue(const char *inText, int inBase);
// The value of digits in the base with a point and an optional exponent: a real_value, or null
// when the exponent does not fit 32 bits.
vifNode primary_RealValue(const char *inText, int inBase);
// The value of the current INTEGER, FLOAT or BASED LITERAL token, as the primary rule reads it;
// null after an error.
vifNode primary_NumericTokenValue();
// The numeric_value of the value, physical in the unit's type when a unit is given; the class
// becomes NAME_EXPRESSION.
vifNode primary_NewNumericLiteral(vifNode inUnit, vifNode inValue, int &ioClass);
// The physical unit a name after an abstract literal denotes (the first unit among its
// candidates), or null after a message (the class then NAME_ERROR).
vifNode primary_CheckPhysicalUnit(vifList inCandidates, vifNode inNode, int &ioClass);
vifNode primary_NewNullLiteral(int &outClass);
// The current BIT STRING LITERAL token as a literal of its bits; NAME_ILLEGAL and null when a
// digit is no digit of its base.
vifNode primary_BitStringValue(int &outClass);
// The declarations the current CHARACTER LITERAL token may denote, in the list; the lookup's
// result code.
int primary_LookupCharacterLiteral(vifList &ioCandidates);
