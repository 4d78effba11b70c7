// Folding of the predefined operators. Operands are value nodes: integers (32-bit or wide),
// reals, physical values (a count of primary units with its unit) and the positions of BOOLEAN
// and BIT values. Integer arithmetic goes through the universal integer register; a physical
// operand makes the integer result a physical value of the remembered unit again.
#include "vhdl_analyser/semantics_sm/evalstat.h"

#include <cmath>
#include <cstring>

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

const char *const kEvalDivideByZero = "Expression error: trying to divide by zero";

// One operand as the operations read it.
struct EvalOperand {
    bool isReal = false;
    bool isWide = false; // an int_64_value
    WideInteger integer = 0;
    double real = 0.0;
};

// Fills both the integer and the real field for an integer operand, so that one real operand is
// enough to switch an operation to real arithmetic. For 2.5 * 4 the right side is read as 4.0. A
// double cannot hold every 64-bit integer exactly, so very large integers may be rounded in real
// mode.
EvalOperand eval_Operand(vifNode inValue) {
    EvalOperand operand;
    if (vif_KindOf(inValue) == va_real_value) {
        operand.isReal = true;
        operand.real = vif_ReadDouble(vifGet_has_double(inValue));
    } else {
        operand.isWide = vif_KindOf(inValue) == va_int_64_value;
        arith_IntegerOfValue(inValue, operand.integer);
        operand.real = arith_Int64ToReal(operand.integer);
    }
    return operand;
}

vifNode eval_Copy(vifNode inNode) {
    vifNode copy = kVifNullNode;
    vif_CopyTree(inNode, copy);
    return copy;
}

vifNode eval_Boolean(bool inValue) {
    return sem_NewIntegerValue(inValue ? 1 : 0);
}

vifNode eval_Saturated(bool inNegative) {
    return sem_NewInt64Value(inNegative ? kWideMostNegative : kWideMostPositive);
}

// A bound of the range of STANDARD's REAL, the value a real division by zero stands for.
vifNode eval_RealBound(bool inRight) {
    vifNode real = gAnalysis.realType;
    vifNode range = real != kVifNullNode ? vifGet_has_constraint(real) : kVifNullNode;
    // The bound of REAL is used when its range has explicit bounds with a static real value. In
    // other cases, such as realType not being set, the result is plus or minus HUGE_VAL.
    if (vif_KindOf(range) == va_ascending_range_constraint ||
        vif_KindOf(range) == va_descending_range_constraint) {
        vifNode bound = inRight ? vifGet_has_right_bound(range) : vifGet_has_left_bound(range);
        vifNode value = bound != kVifNullNode ? vifGet_has_value(bound) : kVifNullNode;
        if (vif_KindOf(value) == va_real_value)
            return eval_Copy(value);
    }
    return sem_NewRealValue(inRight ? HUGE_VAL : -HUGE_VAL);
}

vifNode eval_PhysicalValue(vifNode inValue, vifNode inUnit) {
    vifNode physical = vif_AllocPermanentNode(va_physical_value);
    vifSet_has_value(physical, inValue);
    vifSet_has_base(physical, inUnit);
    return physical;
}

// L ** R of an integer L: repeated products until the first overflow, which is reported and
// ends the loop with the saturated value. |L| <= 1 needs no loop.
vifNode eval_IntegerPower(WideInteger inLeft, int32_t inRight, uint32_t inPosition) {
    // eval_Exponent has turned away a zero base with an exponent of 0 or less, and negative
    // exponents, so 0 stays 0 and 1 stays 1 here.
    if (inLeft == 0 || inLeft == 1)
        return sem_NewIntegerValue(static_cast<int32_t>(inLeft));
    // An exponent of 0 shares this line because 0 is even and gives 1. For a base of -1, exponent
    // 3 gives -1 and exponent 4 gives 1.
    if (inLeft == -1 || inRight == 0)
        return sem_NewIntegerValue(inRight % 2 == 0 ? 1 : -1);
    WideInteger power = 1;
    // Here the base is at least 2 in size, so a 64-bit product overflows after at most 64 steps
    // even when the exponent is huge. The exponent is at least 1, so the loop runs and the
    // register read by arith_ResultNode belongs to this power. 2 ** 10 takes ten products and
    // gives 1024.
    for (int32_t step = 0; step < inRight; step++) {
        arith_MultiplyInt64Int64(power, inLeft);
        power = gArith.accumulator;
        if (gArith.overflow)
            break;
    }
    return arith_ResultNode(inPosition);
}

vifNode eval_Exponent(vifNode inRight, const EvalOperand &inLeft, bool inRealMode,
                      uint32_t inPosition) {
    if (vif_KindOf(inRight) != va_int_32_value) {
        msg_Report(SEVERITY_ERROR, inPosition, "Type check error: %s is not of type %s",
                   " exponent", " INTEGER");
        return eval_Saturated(inLeft.isReal ? inLeft.real < 0 : inLeft.integer < 0);
    }
    int32_t exponent = vifGet_has_int_32(inRight);
    bool leftIsZero = inRealMode ? inLeft.real == 0.0 : inLeft.integer == 0;
    if (exponent <= 0 && leftIsZero) {
        msg_Report(SEVERITY_ERROR, inPosition, "%s", kEvalDivideByZero);
        return inRealMode ? eval_RealBound(true) : eval_Saturated(false);
    }
    // Negative exponents are accepted for a real base: 2.0 ** -1 is 0.5. The test for integer
    // bases comes after this for that reason.
    if (inRealMode)
        return sem_NewRealValue(std::pow(inLeft.real, exponent));
    if (exponent < 0) {
        msg_Report(SEVERITY_ERROR, inPosition,
                   "An integer expression cannot be raised to a negative power");
        return sem_NewIntegerValue(0);
    }
    return eval_IntegerPower(inLeft.integer, exponent, inPosition);
}

// MOD and REM of 32-bit values; the caller has refused a zero or wide operand.
WideInteger eval_Remainder(bool inMod, WideInteger inLeft, WideInteger inRight) {
    // C++ % truncates toward zero, so the remainder has the sign of the left operand, which is
    // REM. MOD needs the sign of the right one: -7 REM 3 is -1 and MOD adds 3 to give 2; 7 MOD -3
    // goes from 1 to -2. A zero remainder needs no change.
    WideInteger remainder = inLeft % inRight;
    if (inMod && remainder != 0 && (remainder < 0) != (inRight < 0))
        remainder += inRight;
    return remainder;
}

vifNode eval_Divide(const EvalOperand &inLeft, const EvalOperand &inRight, bool inRealMode,
                    int inPhysicalCount, uint32_t inPosition) {
    bool zero = inRealMode ? inRight.real == 0.0 : inRight.integer == 0;
    if (zero) {
        msg_Report(SEVERITY_ERROR, inPosition, "%s", kEvalDivideByZero);
        if (inRealMode)
            return eval_RealBound(inLeft.real >= 0);
        return eval_Saturated(inLeft.integer < 0);
    }
    if (inRealMode) {
        if (inPhysicalCount == 0)
            return sem_NewRealValue(inLeft.real / inRight.real);
        // A physical operand needs a whole count. With 10 as the count and 2.5 as the divisor, 4.0
        // goes through the register and comes back as the integer 4.
        arith_RealToInteger(inLeft.real / inRight.real);
        return arith_ResultNode(inPosition);
    }
    arith_DivideInt64Int64(inLeft.integer, inRight.integer);
    return arith_ResultNode(inPosition);
}

// A real result, or with a physical operand the nearest whole count of primary units.
vifNode eval_RealResult(double inValue, int inPhysicalCount, uint32_t inPosition) {
    if (inPhysicalCount == 0)
        return sem_NewRealValue(inValue);
    arith_RealToInteger(inValue);
    return arith_ResultNode(inPosition);
}

bool eval_Compare(int inOperator, const EvalOperand &inLeft, const EvalOperand &inRight,
                  bool inRealMode) {
    // Both parameters are auto so that one switch serves doubles and 64-bit integers; integer
    // operands are thus compared exactly and not by way of doubles. The default is
    // less-than-or-equal, as the caller passes just the six relations.
    auto holds = [inOperator](auto l, auto r) {
        switch (inOperator) {
        case vifEnum::Equal:
            return l == r;
        case vifEnum::Not_Equal:
            return l != r;
        case vifEnum::Greater_Than:
            return l > r;
        case vifEnum::Greater_Than_Or_Equal:
            return l >= r;
        case vifEnum::Less_Than:
            return l < r;
        default:
            return l <= r;
        }
    };
    return inRealMode ? holds(inLeft.real, inRight.real) : holds(inLeft.integer, inRight.integer);
}

} // namespace

vifNode arith_EvaluateStatic(int inOperator, vifNode inLeft, vifNode inRight, uint32_t inPosition) {
    if (inLeft == kVifNullNode || inRight == kVifNullNode)
        return kVifNullNode;
    vifNode unit = kVifNullNode;
    int physicalCount = 0;
    // The loop goes through pointers so that inLeft and inRight themselves are replaced by their
    // counts, which the code below reads. When both are physical the unit of the right one is
    // kept, as it is visited last.
    for (vifNode *operand : {&inLeft, &inRight}) {
        if (vif_KindOf(*operand) == va_physical_value) {
            unit = vifGet_has_base(*operand);
            *operand = vifGet_has_value(*operand);
            physicalCount++;
        }
    }
    EvalOperand left = eval_Operand(inLeft);
    EvalOperand right = eval_Operand(inRight);
    bool realMode = left.isReal || right.isReal;
    bool wideMode = left.isWide || right.isWide;
    int32_t l = static_cast<int32_t>(left.integer);
    int32_t r = static_cast<int32_t>(right.integer);
    vifNode result = kVifNullNode;
    switch (inOperator) {
    // The logical operators are arithmetic on the positions 0 and 1. AND is the product and NAND
    // one minus it. They return straight away, as no unit has to be put back.
    case vifEnum::Built_In_And:
        return sem_NewIntegerValue(l * r);
    case vifEnum::Built_In_Nand:
        return sem_NewIntegerValue(1 - l * r);
    case vifEnum::Built_In_Nor:
        return sem_NewIntegerValue((1 - l) * (1 - r));
    case vifEnum::Built_In_Or:
        // With l and r both 1 this is 1 + 1 * 2 = 3, and 3 % 2 is 1; with one of them 1 it is 1,
        // and with none 0.
        return sem_NewIntegerValue((l + r * (l + 1)) % 2);
    case vifEnum::Built_In_Xor:
        return sem_NewIntegerValue((1 - l) * r + (1 - r) * l);
    case vifEnum::Built_In_Xnor:
        return sem_NewIntegerValue(1 - (1 - l) * r - (1 - r) * l);
    case vifEnum::Built_In_Mod:
    case vifEnum::Built_In_Rem:
        if (right.integer == 0) {
            msg_Report(SEVERITY_ERROR, inPosition, "%s", kEvalDivideByZero);
            return sem_NewIntegerValue(0);
        }
        if (wideMode) {
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Overflow: value is out of the 32-bit range used for integer types");
            return eval_Copy(inRight);
        }
        return sem_NewIntegerValue(static_cast<int32_t>(
            eval_Remainder(inOperator == vifEnum::Built_In_Mod, left.integer, right.integer)));
    case vifEnum::Equal:
    case vifEnum::Not_Equal:
    case vifEnum::Greater_Than:
    case vifEnum::Greater_Than_Or_Equal:
    case vifEnum::Less_Than:
    case vifEnum::Less_Than_Or_Equal:
        // Returns at once, since a BOOLEAN must not be wrapped in the unit of physical operands.
        return eval_Boolean(eval_Compare(inOperator, left, right, realMode));
    case vifEnum::Plus:
        if (realMode) {
            result = sem_NewRealValue(left.real + right.real);
        } else {
            // The arith_ calls leave their result in the shared register, so arith_ResultNode must
            // follow before any other arithmetic.
            arith_AddInt64Int64(left.integer, right.integer);
            result = arith_ResultNode(inPosition);
        }
        break;
    case vifEnum::Minus:
        if (realMode) {
            result = eval_RealResult(left.real - right.real, physicalCount, inPosition);
        } else {
            arith_SubtractInt64Int64(left.integer, right.integer);
            result = arith_ResultNode(inPosition);
        }
        break;
    case vifEnum::Multiply:
        if (realMode) {
            result = eval_RealResult(left.real * right.real, physicalCount, inPosition);
        } else {
            arith_MultiplyInt64Int64(left.integer, right.integer);
            result = arith_ResultNode(inPosition);
        }
        break;
    case vifEnum::Divide:
        result = eval_Divide(left, right, realMode, physicalCount, inPosition);
        // A quotient of two physical values is a universal integer.
        if (physicalCount == 2)
            return result;
        break;
    case vifEnum::Exponent:
        // The mode is that of the base alone: a real exponent on an integer base is then refused
        // in eval_Exponent and not computed in real arithmetic.
        result = eval_Exponent(inRight, left, left.isReal, inPosition);
        break;
    default:
        return kVifNullNode;
    }
    // Any physical operand makes the result a count of its unit again: a count of 5 times 2 gives
    // 10 in the same unit.
    return physicalCount != 0 ? eval_PhysicalValue(result, unit) : result;
}

vifNode sem_EvaluateStaticUnary(int inOperator, vifNode inValue, uint32_t inPosition) {
    if (inValue == kVifNullNode)
        return kVifNullNode;
    vifNode unit = kVifNullNode;
    bool physical = vif_KindOf(inValue) == va_physical_value;
    if (physical) {
        unit = vifGet_has_base(inValue);
        inValue = vifGet_has_value(inValue);
    }
    bool isReal = vif_KindOf(inValue) == va_real_value;
    double real = isReal ? vif_ReadDouble(vifGet_has_double(inValue)) : 0.0;
    WideInteger integer = 0;
    bool isInteger = arith_IntegerOfValue(inValue, integer);
    vifNode result = kVifNullNode;
    switch (inOperator) {
    case vifEnum::Built_In_Abs:
        if (isReal) {
            // A real is never a physical value: no unit to put back.
            return real >= 0 ? eval_Copy(inValue) : sem_NewRealValue(-real);
        }
        if (!isInteger)
            return inValue;
        // Negation goes through the register because the most negative 64-bit value has no
        // positive counterpart in 64 bits.
        if (integer < 0) {
            arith_NegateInt64(integer);
            result = arith_ResultNode(inPosition);
        } else {
            result = eval_Copy(inValue);
        }
        break;
    case vifEnum::Plus:
        result = eval_Copy(inValue);
        break;
    case vifEnum::Built_In_Not:
        result = sem_NewIntegerValue(isInteger && integer == 0 ? 1 : 0);
        break;
    case vifEnum::Minus:
        if (isReal) {
            result = sem_NewRealValue(-real);
        } else {
            arith_NegateInt64(integer);
            result = arith_ResultNode(inPosition);
        }
        break;
    default:
        return kVifNullNode;
    }
    return physical ? eval_PhysicalValue(result, unit) : result;
}

namespace {

// Groups of types whose static values are read and compared the same way; the universal types
// share the class of the declared ones.
enum StaticClass {
    CLASS_OTHER,
    CLASS_INTEGER,
    CLASS_ENUMERATION,
    CLASS_FLOATING,
    CLASS_ARRAY,
    CLASS_PHYSICAL
};

StaticClass eval_ClassOf(vifNode inExpression) {
    // The type is reached through the expression's constraint. An expression that is null or has
    // no constraint ends as CLASS_OTHER, which both comparisons answer with 0.
    vifNode constraint =
        inExpression != kVifNullNode && vif_HasAttribute(inExpression, vifAttr_has_constraint)
            ? vifGet_has_constraint(inExpression)
            : kVifNullNode;
    vifNode type = constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    switch (vif_KindOf(type)) {
    case va_integer_type_decl:
    case va_univ_integer_type_decl:
        return CLASS_INTEGER;
    case va_enum_type_decl:
        return CLASS_ENUMERATION;
    case va_floating_type_decl:
    case va_univ_real_type_decl:
        return CLASS_FLOATING;
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl:
        return CLASS_ARRAY;
    case va_physical_type_decl:
        return CLASS_PHYSICAL;
    default:
        return CLASS_OTHER;
    }
}

vifNode eval_ValueOf(vifNode inExpression, bool inPhysical) {
    vifNode value = sem_StaticValueOf(inExpression);
    if (inPhysical && vif_KindOf(value) == va_physical_value)
        value = vifGet_has_value(value);
    return value;
}

// -1, 0 or 1 as the first value is below, equal to or above the second; false when they cannot
// be compared. Integers of the two widths compare by the sign of the wide one, which lies
// outside the 32-bit range.
bool eval_Order(vifNode inFirst, vifNode inSecond, bool inReal, int &outOrder) {
    // A real is not compared with an integer here: unless both nodes are real values the result is
    // false and outOrder is left as it was.
    if (inReal) {
        if (vif_KindOf(inFirst) != va_real_value || vif_KindOf(inSecond) != va_real_value)
            return false;
        double a = vif_ReadDouble(vifGet_has_double(inFirst));
        double b = vif_ReadDouble(vifGet_has_double(inSecond));
        outOrder = a < b ? -1 : a > b ? 1 : 0;
        return true;
    }
    WideInteger a = 0, b = 0;
    if (!arith_IntegerOfValue(inFirst, a) || !arith_IntegerOfValue(inSecond, b))
        return false;
    outOrder = a < b ? -1 : a > b ? 1 : 0;
    return true;
}

} // namespace

// 0 means different or not comparable, so a caller cannot take it as proof that the values differ.
// The class must be the same on both sides before values are read.
int sem_SameStaticValue(vifNode inFirst, vifNode inSecond) {
    StaticClass kind = eval_ClassOf(inFirst);
    if (kind == CLASS_OTHER || kind != eval_ClassOf(inSecond))
        return 0;
    vifNode a = eval_ValueOf(inFirst, kind == CLASS_PHYSICAL);
    vifNode b = eval_ValueOf(inSecond, kind == CLASS_PHYSICAL);
    if (kind == CLASS_ARRAY) {
        if (vif_KindOf(a) != va_string_value || vif_KindOf(b) != va_string_value)
            return 1;
        return strcmp(vif_Text(vifGet_has_str_rep(a)), vif_Text(vifGet_has_str_rep(b))) == 0;
    }
    // Two expressions may share one value node, which settles the question. Null is excluded, or
    // two expressions without static value would count as equal.
    if (a == b && a != kVifNullNode)
        return 1;
    int order = 0;
    // Nodes of different kinds are unequal without being read, so a 32-bit and a 64-bit integer do
    // not reach eval_Order from here.
    return vif_KindOf(a) == vif_KindOf(b) && eval_Order(a, b, kind == CLASS_FLOATING, order) &&
           order == 0;
}

int sem_StaticLessOrEqual(vifNode inFirst, vifNode inSecond) {
    StaticClass kind = eval_ClassOf(inFirst);
    // Arrays have no order here, so they answer 0 like unclassified types. A 0 can thus mean
    // greater or unknown; the class is taken from the first expression and the second is judged by
    // its value node.
    if (kind == CLASS_OTHER || kind == CLASS_ARRAY)
        return 0;
    int order = 0;
    return eval_Order(eval_ValueOf(inFirst, kind == CLASS_PHYSICAL),
                      eval_ValueOf(inSecond, kind == CLASS_PHYSICAL), kind == CLASS_FLOATING,
                      order) &&
           order <= 0;
}
