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
// The constraint of an access value's designated object: an access subtype's index constraint
// applied to the designated array type, else the designated subtype's constraint in force.
vifNode sem_DesignatedConstraint(vifNode inConstraint);
// The index ranges of an array (or access-to-array) value's constraint; outType is the array
// type. outFromIndexConstraint is set when the ranges come from an index constraint rather than
// the index subtypes of an unconstrained array type.
vifList sem_ArrayIndexConstraint(vifNode inConstraint, vifNode &outType,
                                 bool &outFromIndexConstraint);
// A constraint stands for itself; any other node for its has_constraint (null when none).
vifNode sem_ConstraintOf(vifNode inNode);
// The n-th (from 0) enumeration literal of the node's type, or null.
vifNode sem_NthListElementOfType(vifNode inNode, int32_t inIndex);
// 1 when A can be of B's type (nodes or constraints): equal types, universal types with
// specific ones (not for a universal formal), and the placeholder types of literals, aggregates
// and null.
bool sem_TypesMatch(vifNode inA, vifNode inB);
// A type a string literal can have: one-dimensional arrays of a character type (under '93
// rules of any enumeration type); a bit-string literal: one-dimensional arrays of BIT. Both
// accept null and the literal placeholder types.
bool sem_IsStringLiteralType(vifNode inType);
bool sem_IsBitStringLiteralType(vifNode inType);
// The type of the node's constraint when of the kind, or the type its access type designates
// (outThroughAccess set); else null.
vifNode sem_DeclarationOfKind(vifNode inNode, int inKind, bool &outThroughAccess);
bool sem_HasAccessSubelement(vifNode inDeclaration);
// Whether the node may be a prefix; an OUT formal of an access type is reported as one.
bool sem_CheckPrefixName(vifNode inNode);
// The object a name finally denotes, of the family's classes, or null.
vifNode sem_DenotedObjectOfName(vifNode inName);
// The predefined attribute number of an attribute name; -1 for a user-defined attribute.
int constrnt_AttributeNumber(vifNode inAttributeName);
vifNode sem_DenotedSignal(vifNode inName);
vifNode sem_DenotedPort(vifNode inName);
vifNode sem_DenotedInterfaceObject(vifNode inName);
vifNode sem_DenotedVariable(vifNode inName);
vifNode sem_DenotedFile(vifNode inName);
vifNode sem_DenotedConstant(vifNode inName);
vifNode sem_DenotedQuantity(vifNode inName);
vifNode sem_DenotedTerminal(vifNode inName);
vifNode sem_RootNameOfPrefix(vifNode inName);
