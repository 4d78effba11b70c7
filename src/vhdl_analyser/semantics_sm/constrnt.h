// Queries about constraints and types that many rules ask: the constraint in force for a
// subtype, the 32-bit value of a static integer expression, the type of an expression node, and
// whether two types can meet in a range.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/arith.h"

// The 32-bit value of the node's static has_value; a value beyond 32 bits is reported
// ("Overflow: value is out of the 32-bit range used for integer types"), replaced in the node by
// INTEGER's bound of its sign, and given with outFits clear.
int32_t constrnt_StaticIntegerValue(vifNode inNode, bool &outFits);
// The constraint in force: through subtypes declared without a constraint down to a constraint,
// or to the type's own.
vifNode sem_EffectiveConstraint(vifNode inConstraint);
// Equal, or an integer type with universal_integer, or a floating type with universal_real.
bool sem_TypesCompatible(vifNode inFirst, vifNode inSecond);
// The type of an expression or declaration node: a constraint's is_type; null for a node whose
// meaning is still open; the element type of an indexed function result; else the is_type of its
// has_constraint.
vifNode sem_TypeOfNode(vifNode inNode);
// The static value (has_value) of an expression or declaration node; null for a node that has
// none or cannot carry one.
vifNode sem_StaticValueOf(vifNode inNode);
// The number of values of a bounded range with static integer (or enumeration position) bounds,
// in 64 bits: right - left + 1 ascending, left - right + 1 descending (0 or less when null).
// False when a bound has no static integer value.
bool sem_StaticRangeLength(vifNode inRange, WideInteger &outLength);
// The base type of a type mark: the type of its constraint, or the type itself.
vifNode sem_BaseTypeOf(vifNode inTypeMark);
