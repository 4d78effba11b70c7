// The operators of constant evaluation: the numeric forms for two integers and for reals, and
// the bit-string forms with the run time's four-state values, operands at the operator's width.
#include <cmath>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/bits.h"
#include "verilog_compiler/tree/evaluation_internal.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/values.h"

namespace {

// Integer arithmetic on two 32-bit integers; null after a report for a division by zero.
V2K_ConstValue *evaluation_IntegerOperation(int inKind, int32_t inA, int32_t inB,
                                            const V2K_Object *inNode) {
    // Widening first keeps sums, differences and products exact before evaluation_Integer gets
    // them: the largest product, -2^31 times itself, is 2^62 and fits in 64 bits.
    int64_t a = inA;
    int64_t b = inB;
    switch (inKind) {
    case V2K_ADD:
        return evaluation_Integer(a + b);
    case V2K_SUB:
        return evaluation_Integer(a - b);
    case V2K_MUL:
        return evaluation_Integer(a * b);
    case V2K_DIV:
    case V2K_MOD:
        if (b == 0)
            return evaluation_DivisionByZero(inNode);
        // Toward zero, the remainder with the dividend's sign; computed in 64 bits, so the
        // smallest integer divided by -1 wraps instead of trapping.
        return evaluation_Integer(inKind == V2K_DIV ? a / b : a % b);
    case V2K_EXP: {
        // A negative exponent means a reciprocal, so the base decides: 0 is a division by zero,
        // and a magnitude above 1 truncates to 0, as 2 ** -1 = 0.5 does.
        if (b < 0) {
            if (a == 0)
                return evaluation_DivisionByZero(inNode);
            // The low bit tells odd from even for negative numbers too: -3 & 1 is 1, so (-1) ** -3
            // is -1, while (-1) ** -2 is 1.
            if (a == 1 || a == -1)
                return evaluation_Integer(a == -1 && (b & 1) != 0 ? -1 : 1);
            return evaluation_Integer(0);
        }
        // Square and multiply, in unsigned arithmetic so that overflow wraps modulo 2^32 instead
        // of being undefined. For 3 ** 5 the exponent bits are 101: the result becomes 3, the base
        // goes 9, 81, and the last bit gives 3 * 81 = 243. An exponent of 0 skips the loop and
        // gives 1, also for base 0.
        uint32_t result = 1;
        auto base = static_cast<uint32_t>(inA);
        for (auto exponent = static_cast<uint32_t>(inB); exponent != 0; exponent >>= 1) {
            if ((exponent & 1) != 0)
                result *= base;
            base *= base;
        }
        // The wrapped bits are read back as signed: (-2) ** 3 ends as 0xFFFFFFF8, which is -8.
        return evaluation_Integer(static_cast<int32_t>(result));
    }
    case V2K_BITAND:
        return evaluation_Integer(a & b);
    case V2K_BITOR:
        return evaluation_Integer(a | b);
    case V2K_BITXOR:
        return evaluation_Integer(a ^ b);
    case V2K_BITXNOR:
        // Sign extension made the upper 32 bits copies of the sign, so inverting all 64 still
        // gives a proper 32-bit value: ~(5 ^ 3) = ~6 = -7.
        return evaluation_Integer(~(a ^ b));
    default:
        V2K_ReportInternal(inNode);
        return nullptr;
    }
}

// Real arithmetic; ** is pow(); null after a report for a division by zero or a modulus.
V2K_ConstValue *evaluation_RealOperation(int inKind, double inA, double inB,
                                         const V2K_Object *inNode) {
    switch (inKind) {
    case V2K_ADD:
        return evaluation_Real(inA + inB);
    case V2K_SUB:
        return evaluation_Real(inA - inB);
    case V2K_MUL:
        return evaluation_Real(inA * inB);
    case V2K_DIV:
        // The test also holds for -0.0, so neither zero reaches the division, which would give an
        // infinity or a NaN.
        if (inB == 0.0)
            return evaluation_DivisionByZero(inNode);
        return evaluation_Real(inA / inB);
    case V2K_EXP:
        return evaluation_Real(V2K_Pow(inA, inB));
    // A modulus is reported here, whereas the kinds in the default case give null without a
    // message.
    case V2K_MOD:
        evaluation_ReportWithText(V2K_SEVERITY_ERROR, V2K_MSG_REAL_MODULUS, inNode);
        return nullptr;
    default:
        // Bitwise operators and shifts have no real form.
        return nullptr;
    }
}

// The comparison of two numbers as a one-bit truth.
V2K_ConstValue *evaluation_CompareNumbers(int inKind, double inA, double inB) {
    // Integers come through here as doubles without loss, since a double holds every 32-bit
    // integer exactly.
    switch (inKind) {
    case V2K_LT:
        return evaluation_Truth(inA < inB ? 1 : 0);
    case V2K_GT:
        return evaluation_Truth(inA > inB ? 1 : 0);
    case V2K_LEQ:
        return evaluation_Truth(inA <= inB ? 1 : 0);
    case V2K_GEQ:
        return evaluation_Truth(inA >= inB ? 1 : 0);
    // Numbers have no x or z bits, so logical and case equality mean the same here.
    case V2K_LOGEQUALITY:
    case V2K_CASEEQUALITY:
        return evaluation_Truth(inA == inB ? 1 : 0);
    // The caller passes only comparison and equality kinds, which leaves the two inequalities for
    // this case.
    default:
        return evaluation_Truth(inA != inB ? 1 : 0);
    }
}

// The magnitude of a signed value (taken over), and whether it was negative.
char *evaluation_Magnitude(char *ioBits, bool inSigned, bool *outNegative) {
    *outNegative = inSigned && ioBits[0] == '1';
    // The first character is the top bit and so the sign. The most negative value negates to
    // itself at its width: 1000 in four bits stays 1000, which is the right magnitude 8 once it is
    // read without a sign.
    return *outNegative ? evaluation_Negated(ioBits) : ioBits;
}

// / and % of known bits at the width: signed operands divide their magnitudes, the quotient
// toward zero and the remainder with the dividend's sign.
char *evaluation_Divide(int inKind, char *ioA, char *ioB, bool inSigned) {
    // Takes over both operands and frees them, so the caller must not free them again. The caller
    // has already ruled out unknown bits and a zero divisor.
    bool negativeA = false;
    bool negativeB = false;
    char *a = evaluation_Magnitude(ioA, inSigned, &negativeA);
    char *b = evaluation_Magnitude(ioB, inSigned, &negativeB);
    char *result = inKind == V2K_DIV ? V2K_BitsDivide(a, b) : V2K_BitsModulo(a, b);
    // The width is read from a, so this must come before a is freed. The result is still a
    // magnitude, hence the extension without sign.
    char *resized = evaluation_Resized(result, evaluation_Length(a), false);
    V2K_Free(result);
    V2K_Free(a);
    V2K_Free(b);
    // With -7 and 2 the magnitudes give quotient 3 and remainder 1. The signs differ, so the
    // quotient becomes -3, and the dividend is negative, so the remainder becomes -1. For 7 % -2
    // the remainder stays 1.
    bool negative = inKind == V2K_DIV ? negativeA != negativeB : negativeA;
    return negative ? evaluation_Negated(resized) : resized;
}

// ** of known bits at the width; a negative exponent gives 0, except for the bases 0 (x), 1 and
// -1.
char *evaluation_Power(char *ioBase, const char *inExponent, bool inExponentSigned, bool inSigned,
                       int32_t inWidth) {
    // A leading 1 is a sign only in a signed exponent: 1111 is -1 when signed but 15 when
    // unsigned, and then goes to the general power below.
    if (inExponentSigned && inExponent[0] == '1') {
        // Built at the full width because the comparison with the base is one of whole texts,
        // which match only at equal length.
        char *one = V2K_BitsResize("01", inWidth, 0);
        char *result = nullptr;
        // The bits are known here, so a signed base without any '0' is all ones, that is -1. Its
        // result follows the exponent's last bit: 1101 is -3, odd, and returns the base itself;
        // 1110 is -2, even, and returns one. With x bits in the base the search for '0' would
        // prove nothing.
        if (V2K_BitsIsZero(ioBase))
            result = V2K_BitsAllX(inWidth);
        else if (V2K_StrCmp(ioBase, one) == 0)
            result = V2K_StrDup(one);
        else if (inSigned && V2K_StrChr(ioBase, '0') == nullptr)
            result = inExponent[V2K_StrLen(inExponent) - 1] == '1' ? V2K_StrDup(ioBase)
                                                                   : V2K_StrDup(one);
        else
            result = V2K_BitsResize("0", inWidth, 0);
        V2K_Free(one);
        V2K_Free(ioBase);
        return result;
    }
    // Only the base is taken over and freed. The exponent stays with the caller, unlike the second
    // operand of evaluation_Divide.
    char *result = V2K_BitsPower(ioBase, inExponent, inWidth);
    V2K_Free(ioBase);
    return result;
}

// The amount of a shift: its unsigned value, or -1 when it reaches past 32 bits.
int64_t evaluation_ShiftAmount(const char *inBits) {
    int32_t width = evaluation_Length(inBits);
    // Looks at the bits above the low 32, which stand first in the text: at width 40 these are
    // indexes 0 to 7. Up to 32 bits the loop does not run.
    for (int32_t i = 0; i + 32 < width; i++)
        if (inBits[i] == '1')
            return -1;
    // The cast keeps an amount with bit 31 set positive: 32 ones become 4294967295 and not -1,
    // which would be mistaken for the marker. The caller must have excluded unknown bits.
    return static_cast<uint32_t>(V2K_BitsToInt(inBits, 0));
}

// An operator applied part by part to min:typ:max operands.
template <class F>
V2K_ConstValue *evaluation_PartByPart(const V2K_ConstValue *inA, const V2K_ConstValue *inB,
                                      F inApply) {
    // An operand that is not a triple stands for all three of its parts, so (1:2:3) + 10 gives
    // 11:12:13. The pointers returned are borrowed from the operands.
    auto part = [](const V2K_ConstValue *inValue, int inIndex) -> const V2K_ConstValue * {
        if (!evaluation_IsKind(inValue, V2K_VALUE_MINTYPMAX))
            return inValue;
        auto *triple = static_cast<const V2K_MinTypMaxValue *>(inValue);
        return inIndex == 0   ? &triple->minimum()
               : inIndex == 1 ? &triple->typical()
                              : &triple->maximum();
    };
    // Starting from null lets the cleanup below delete all three entries, even when the loop
    // stopped early.
    V2K_ConstValue *parts[3] = {};
    bool complete = true;
    // The first part that fails ends the loop, so the later parts are not evaluated and add no
    // reports. The whole result is then null.
    for (int i = 0; i < 3 && complete; i++) {
        // A unary operator passes no second operand, and its callback gets null in that place.
        parts[i] = inApply(part(inA, i), inB != nullptr ? part(inB, i) : nullptr);
        complete = parts[i] != nullptr;
    }
    V2K_ConstValue *result =
        complete ? new V2K_MinTypMaxValue(*parts[0], *parts[1], *parts[2]) : nullptr;
    // The parts are deleted on success and on failure alike, and only after the triple has been
    // built from them.
    for (V2K_ConstValue *value : parts)
        delete value;
    return result;
}

// The bit path of the arithmetic, bitwise and shift operators: operands brought to the
// operator's width by its signedness (a shift amount and an exponent keep their own).
V2K_ConstValue *evaluation_VectorOperation(int inKind, const V2K_ConstValue *inA,
                                           const V2K_ConstValue *inB, V2K_BinaryOp *inNode,
                                           bool inIntegers) {
    int signedB = 0;
    char *rawA = inA->bits(nullptr);
    char *rawB = inB->bits(&signedB);
    if (rawA == nullptr || rawB == nullptr) {
        V2K_Free(rawA);
        V2K_Free(rawB);
        return nullptr;
    }
    int32_t width = evaluation_Width(inNode, evaluation_Length(rawA));
    bool isSigned = inNode->isSigned();
    // Cutting these to the operator's width could change their value: a 4-bit operand shifted by
    // the 5-bit amount 10000 would be shifted by 0 instead of 16.
    bool ownRight = V2K_IsShiftKind(inKind) || inKind == V2K_EXP;
    // The operator's signedness decides the extension, not the operand's own: 1111 widened to 8
    // bits is 11111111 under a signed operator and 00001111 under an unsigned one.
    char *a = evaluation_Resized(rawA, width, isSigned);
    char *b = ownRight ? V2K_StrDup(rawB) : evaluation_Resized(rawB, width, isSigned);
    bool exponentSigned = inNode->getRight() != nullptr && inNode->getRight()->isSigned();
    V2K_Free(rawA);
    V2K_Free(rawB);
    char *result = nullptr;
    bool unknown = V2K_BitsHasUnknown(a) || V2K_BitsHasUnknown(b);
    // Bitwise kinds come before the test for unknown bits, because an x affects only its own
    // position and may even vanish there, as in 0 & x = 0.
    if (V2K_IsBitwiseKind(inKind)) {
        result = inKind == V2K_BITAND   ? V2K_BitsAnd(a, b)
                 : inKind == V2K_BITOR  ? V2K_BitsOr(a, b)
                 : inKind == V2K_BITXOR ? V2K_BitsXor(a, b)
                                        : V2K_BitsXnor(a, b);
    } else if (V2K_IsShiftKind(inKind)) {
        // Two markers share the variable: -2 for an amount with unknown bits, -1 for one past 32
        // bits. Unknown bits in the shifted operand do not spoil the result; they move along with
        // the others.
        int64_t amount = V2K_BitsHasUnknown(b) ? -2 : evaluation_ShiftAmount(b);
        bool left = inKind == V2K_LSHIFT || inKind == V2K_ALSHIFT;
        // An arithmetic right shift repeats the top bit only under a signed operator; other shifts
        // fill with 0.
        char fill = inKind == V2K_ARSHIFT && isSigned ? a[0] : '0';
        // An amount of -1 or of at least the width is clamped to the width, which leaves only fill
        // bits and keeps the cast in range: 8 bits shifted by 200 are shifted by 8.
        if (amount == -2)
            result = V2K_BitsAllX(width);
        else
            result = V2K_BitsShift(
                a, left ? 1 : 0,
                amount < 0 || amount >= width ? width : static_cast<int32_t>(amount), fill);
    } else if (unknown) {
        // In arithmetic a single unknown bit makes the whole result x. The cases below can
        // therefore rely on known bits.
        result = V2K_BitsAllX(width);
    } else if ((inKind == V2K_DIV || inKind == V2K_MOD) && V2K_BitsIsZero(b)) {
        // Two integers are two-state: their division by zero is an error, a vector's is x.
        if (inIntegers) {
            // This return passes by the common cleanup at the end, so the operands are freed here.
            V2K_Free(a);
            V2K_Free(b);
            return evaluation_DivisionByZero(inNode);
        }
        result = V2K_BitsAllX(width);
    } else {
        switch (inKind) {
        case V2K_ADD:
            result = V2K_BitsAdd(a, b, '0');
            break;
        case V2K_SUB:
            result = V2K_BitsSubtract(a, b, '0');
            break;
        case V2K_MUL:
            result = V2K_BitsMultiply(a, b);
            break;
        case V2K_DIV:
        case V2K_MOD:
            // Both operands now belong to evaluation_Divide; clearing the pointers keeps the
            // cleanup below from freeing them twice.
            result = evaluation_Divide(inKind, a, b, isSigned);
            a = nullptr;
            b = nullptr;
            break;
        case V2K_EXP:
            // Here only the base is handed over, so b keeps its pointer and is freed below.
            result = evaluation_Power(a, b, exponentSigned, isSigned, width);
            a = nullptr;
            break;
        default:
            V2K_ReportInternal(inNode);
            break;
        }
    }
    V2K_Free(a);
    V2K_Free(b);
    if (result == nullptr)
        return nullptr;
    // The resized text is a new one, so the helper's result is freed separately afterwards.
    V2K_ConstValue *value = evaluation_NodeVector(evaluation_Resized(result, width, false), inNode);
    V2K_Free(result);
    // Shifts of integers give integers.
    if (inIntegers && V2K_IsShiftKind(inKind) && evaluation_IsKind(value, V2K_VALUE_BASED) &&
        width == 32 && isSigned) {
        // Integers take the bit path for shifts, which yields a based value; turning it back lets
        // an enclosing operator treat it as an integer again.
        V2K_ConstValue *integer = evaluation_Integer(value->intValue());
        delete value;
        return integer;
    }
    return value;
}

// Equality and ordering of vectors at the wider operand's width, signed when both operands
// are.
V2K_ConstValue *evaluation_CompareVectors(int inKind, const V2K_ConstValue *inA,
                                          const V2K_ConstValue *inB, V2K_BinaryOp *inNode) {
    // The node's own width plays no part here: a comparison has a one-bit result, so the operands
    // are sized against each other.
    char *rawA = inA->bits(nullptr);
    char *rawB = inB->bits(nullptr);
    if (rawA == nullptr || rawB == nullptr) {
        V2K_Free(rawA);
        V2K_Free(rawB);
        return nullptr;
    }
    V2K_Object *left = inNode->getLeft();
    V2K_Object *right = inNode->getRight();
    // One unsigned operand makes both unsigned: a signed 1111 beside an unsigned 8-bit value
    // widens to 00001111, 15, but beside a signed one to 11111111, -1.
    bool isSigned = left->isSigned() && right->isSigned();
    int32_t widthA = evaluation_Length(rawA);
    int32_t widthB = evaluation_Length(rawB);
    int32_t width = widthA > widthB ? widthA : widthB;
    char *a = evaluation_Resized(rawA, width, isSigned);
    char *b = evaluation_Resized(rawB, width, isSigned);
    V2K_Free(rawA);
    V2K_Free(rawB);
    char *result = nullptr;
    // The last argument of the equality helpers selects the case form, in which x and z are
    // compared as values of their own.
    switch (inKind) {
    case V2K_LOGEQUALITY:
        result = V2K_BitsEqual(a, b, 0);
        break;
    case V2K_LOGINEQUALITY:
        result = V2K_BitsNotEqual(a, b, 0);
        break;
    case V2K_CASEEQUALITY:
        result = V2K_BitsEqual(a, b, 1);
        break;
    case V2K_CASEINEQUALITY:
        result = V2K_BitsNotEqual(a, b, 1);
        break;
    default:
        // Any unknown bit makes an ordering x, even where the known bits would settle it, as with
        // 1xxx > 0000 unsigned.
        if (V2K_BitsHasUnknown(a) || V2K_BitsHasUnknown(b))
            result = V2K_StrDup("x");
        else if (inKind == V2K_LT)
            result = V2K_BitsLess(a, b, isSigned ? 1 : 0);
        else if (inKind == V2K_GT)
            result = V2K_BitsGreater(a, b, isSigned ? 1 : 0);
        else if (inKind == V2K_LEQ)
            result = V2K_BitsLessEqual(a, b, isSigned ? 1 : 0);
        else
            result = V2K_BitsGreaterEqual(a, b, isSigned ? 1 : 0);
        break;
    }
    V2K_Free(a);
    V2K_Free(b);
    return evaluation_Vector(result, false);
}

} // namespace

// The forms are tried from special to general: a triple is split and each part comes back here,
// then reals, then 32-bit signed integers for + and -, and last the bit strings. The integer
// negation runs in 64 bits, so negating -2147483648 does not overflow.
V2K_ConstValue *evaluation_Unary(int inKind, const V2K_ConstValue *inValue, V2K_UnaryOp *inNode) {
    if (evaluation_IsKind(inValue, V2K_VALUE_MINTYPMAX))
        return evaluation_PartByPart(inValue, nullptr,
                                     [&](const V2K_ConstValue *inPart, const V2K_ConstValue *) {
                                         return evaluation_Unary(inKind, inPart, inNode);
                                     });
    if (evaluation_IsKind(inValue, V2K_VALUE_REAL)) {
        if (inKind == V2K_UNARY_ADD)
            return inValue->clone();
        if (inKind == V2K_UNARY_SUB)
            return evaluation_Real(-inValue->realValue());
        // Of the remaining operators only ! has a real form; the others give null without a report
        // here.
        return inKind == V2K_UNARY_LOGNOT ? evaluation_Truth(inValue->realValue() == 0.0 ? 1 : 0)
                                          : nullptr;
    }
    // An integer stays one where the operator is 32 bits signed.
    if (evaluation_IsKind(inValue, V2K_VALUE_INTEGER) && evaluation_Width(inNode, 32) == 32 &&
        inNode->isSigned() && (inKind == V2K_UNARY_ADD || inKind == V2K_UNARY_SUB))
        return inKind == V2K_UNARY_ADD ? inValue->clone()
                                       : evaluation_Integer(-int64_t{inValue->intValue()});
    char *bits = inValue->bits(nullptr);
    if (bits == nullptr)
        return nullptr;
    // Only +, - and ~ work at this width. Logical not and the reductions read the operand's own
    // bits, since widening could change the answer: & of 1111 is 1, but of 00001111 it is 0.
    int32_t width = evaluation_Width(inNode, evaluation_Length(bits));
    bool isSigned = inNode->isSigned();
    char *result = nullptr;
    switch (inKind) {
    case V2K_UNARY_ADD:
        result = evaluation_Resized(bits, width, isSigned);
        break;
    case V2K_UNARY_SUB:
        // The operand is widened before it is negated: an unsigned 0001 at 8 bits gives 11111111,
        // where negating first would give 00001111.
        result = V2K_BitsHasUnknown(bits)
                     ? V2K_BitsAllX(width)
                     : evaluation_Negated(evaluation_Resized(bits, width, isSigned));
        break;
    case V2K_UNARY_LOGNOT:
        result = V2K_BitsLogicalNot(bits);
        break;
    case V2K_UNARY_BITNOT: {
        // Widening comes first here too, so that the added bits are inverted as well: ~ of an
        // unsigned 0000 at 8 bits is 11111111.
        char *resized = evaluation_Resized(bits, width, isSigned);
        result = V2K_BitsNot(resized);
        V2K_Free(resized);
        break;
    }
    case V2K_UNARY_BITAND:
        result = V2K_BitsReduceAnd(bits);
        break;
    case V2K_UNARY_BITOR:
        result = V2K_BitsReduceOr(bits);
        break;
    case V2K_UNARY_BITXOR:
        result = V2K_BitsReduceXor(bits);
        break;
    case V2K_UNARY_BITNAND:
    case V2K_UNARY_BITNOR:
    case V2K_UNARY_BITXNOR: {
        // The plain reduction runs first and its single bit is inverted; inverting the operand's
        // bits beforehand would give another result.
        char *reduced = inKind == V2K_UNARY_BITNAND  ? V2K_BitsReduceAnd(bits)
                        : inKind == V2K_UNARY_BITNOR ? V2K_BitsReduceOr(bits)
                                                     : V2K_BitsReduceXor(bits);
        result = V2K_BitsNot(reduced);
        V2K_Free(reduced);
        break;
    }
    default:
        V2K_ReportInternal(inNode);
        break;
    }
    V2K_Free(bits);
    if (result == nullptr)
        return nullptr;
    // A one-bit result (logical, reduction) is a self-determined value extended with '0'.
    if (evaluation_Length(result) == 1 && width > 1 && inKind != V2K_UNARY_ADD &&
        inKind != V2K_UNARY_SUB && inKind != V2K_UNARY_BITNOT) {
        char *extended = V2K_BitsResize(result, width, 0);
        V2K_Free(result);
        result = extended;
    }
    return evaluation_NodeVector(result, inNode);
}

// Triples are split first, so the code below sees single values. The order of the tests then
// matters: logical operators and comparisons have their own rules for each kind of value and must
// be taken before the arithmetic paths.
V2K_ConstValue *evaluation_Binary(int inKind, const V2K_ConstValue *inA, const V2K_ConstValue *inB,
                                  V2K_BinaryOp *inNode) {
    if (evaluation_IsKind(inA, V2K_VALUE_MINTYPMAX) || evaluation_IsKind(inB, V2K_VALUE_MINTYPMAX))
        return evaluation_PartByPart(inA, inB,
                                     [&](const V2K_ConstValue *inX, const V2K_ConstValue *inY) {
                                         return evaluation_Binary(inKind, inX, inY, inNode);
                                     });
    // One real operand is enough to make the operation real, but the integer path needs two
    // integers.
    bool real = evaluation_IsKind(inA, V2K_VALUE_REAL) || evaluation_IsKind(inB, V2K_VALUE_REAL);
    bool integers =
        evaluation_IsKind(inA, V2K_VALUE_INTEGER) && evaluation_IsKind(inB, V2K_VALUE_INTEGER);
    if (inKind == V2K_LOGAND || inKind == V2K_LOGOR) {
        int a = evaluation_TruthOf(inA);
        int b = evaluation_TruthOf(inB);
        // The truth values are 0, 1 and negative for unknown. A deciding operand wins over an
        // unknown one: 0 && x is 0 and 1 || x is 1, while 1 && x and 0 || x stay unknown.
        int truth = inKind == V2K_LOGAND ? (a == 0 || b == 0 ? 0
                                            : a < 0 || b < 0 ? -1
                                                             : 1)
                                         : (a == 1 || b == 1 ? 1
                                            : a < 0 || b < 0 ? -1
                                                             : 0);
        return evaluation_Truth(truth);
    } else if (V2K_IsComparisonKind(inKind) || V2K_IsEqualityKind(inKind)) {
        // An integer beside a vector is compared as bits, because the vector may hold x or z.
        return real || integers ? evaluation_CompareNumbers(inKind, evaluation_RealOf(inA),
                                                            evaluation_RealOf(inB))
                                : evaluation_CompareVectors(inKind, inA, inB, inNode);
    } else if (real) {
        if (V2K_IsShiftKind(inKind) || V2K_IsBitwiseKind(inKind))
            return nullptr;
        return evaluation_RealOperation(inKind, evaluation_RealOf(inA), evaluation_RealOf(inB),
                                        inNode);
    } else if (integers && !V2K_IsShiftKind(inKind) && evaluation_Width(inNode, 32) == 32 &&
               inNode->isSigned()) {
        // Only a 32-bit signed operator may use this path. In a wider one, such as 64 bits,
        // 2147483647 + 1 must keep its carry, so those integers go to the bit path below.
        return evaluation_IntegerOperation(inKind, inA->intValue(), inB->intValue(), inNode);
    } else if (V2K_IsArithmeticKind(inKind) || V2K_IsBitwiseKind(inKind) ||
               V2K_IsShiftKind(inKind)) {
        return evaluation_VectorOperation(inKind, inA, inB, inNode, integers);
    }
    V2K_ReportInternal(inNode);
    return nullptr;
}
