// The predefined operators of BIT, BOOLEAN and INTEGER values and of BIT_VECTOR and BOOLEAN
// arrays, STRING to C string, the print hooks of the predefined arrays, and the report of a
// STRING message.
#include <math.h>
#include <stdio.h>

#include <new>

#include "builtin_vhdl/std/hooks.h"
#include "std_standard.hpp"

namespace STD {

namespace {

// Funnels the scalar logical operators and their BIT_VECTOR forms through applyOperator, so that a
// vector's bit and a lone BIT follow the same truth table. Arrays are walked by position in
// mArray, not by VHDL index, and a null mArray is tested for before an element is touched. The
// integer operators report a bad operand, set status 3 and still return a value, so their callers
// carry on. A STRING message becomes a C string owned by this code, goes to the C string form of
// STANDARD_REPORT and is then freed.
enum T_Operator { kAnd, kOr, kNand, kNor, kXor, kXnor };

// Operands are reduced to zero or nonzero first, so 2 and 1 gives 1 where a bitwise & would give
// 0, and 2 xor 1 gives 0. The result is 0 or 1.
long applyOperator(T_Operator inOperator, long inLeft, long inRight) {
    const bool left = inLeft != 0, right = inRight != 0;
    switch (inOperator) {
    case kAnd:
        return left && right;
    case kOr:
        return left || right;
    case kNand:
        return !(left && right);
    case kNor:
        return !(left || right);
    case kXor:
        return left != right;
    case kXnor:
        return left == right;
    }
    return 0;
}

// Pairs elements by position and numbers the result 1 to length, whatever the operands' ranges:
// two (7 downto 0) operands give (1 to 8).
STANDARD_BIT_VECTOR applyToVectors(T_Operator inOperator, const STANDARD_BIT_VECTOR &inLeft,
                                   const STANDARD_BIT_VECTOR &inRight) {
    // Indexed by T_Operator, so the names must stay in the order of the enumerators.
    static const char *const kNames[] = {"and", "or", "nand", "nor", "xor", "xnor"};
    const int64_t length = inLeft.LENGTH();
    STANDARD_BIT_VECTOR result(1, static_cast<long>(length), true);
    // On unequal lengths no operator is applied: after the report the caller gets a vector of the
    // left operand's length, with its elements as the constructor left them.
    if (inRight.LENGTH() != length) {
        char message[80];
        snprintf(message, sizeof message,
                 "arguments of overloaded '%s' operator are not of the same length",
                 kNames[inOperator]);
        STANDARD_REPORT("Assertion in BIT_VECTOR", "", "STD.STANDARD(BODY)", message, 3);
        return result;
    }
    if (result.mArray != nullptr && inLeft.mArray != nullptr && inRight.mArray != nullptr)
        for (int64_t p = 0; p < length; p++)
            result.mArray[p] =
                STANDARD_BIT(applyOperator(inOperator, inLeft.mArray[p], inRight.mArray[p]));
    return result;
}

// Every element negated, over the operand's bounds and direction.
template <class A> A negated(const A &inOperand) {
    A result(inOperand.LEFT(), inOperand.RIGHT(), inOperand.ASCENDING());
    if (result.mArray != nullptr && inOperand.mArray != nullptr)
        for (int64_t p = 0, n = inOperand.LENGTH(); p < n; p++)
            result.mArray[p] = inOperand.mArray[p] == 0 ? 1L : 0L;
    return result;
}

} // namespace

long builtin_and(long inLeft, long inRight) {
    return applyOperator(kAnd, inLeft, inRight);
}
long builtin_or(long inLeft, long inRight) {
    return applyOperator(kOr, inLeft, inRight);
}
long builtin_nand(long inLeft, long inRight) {
    return applyOperator(kNand, inLeft, inRight);
}
long builtin_nor(long inLeft, long inRight) {
    return applyOperator(kNor, inLeft, inRight);
}
long builtin_xor(long inLeft, long inRight) {
    return applyOperator(kXor, inLeft, inRight);
}
long builtin_xnor(long inLeft, long inRight) {
    return applyOperator(kXnor, inLeft, inRight);
}
long builtin_not(long inOperand) {
    return inOperand == 0 ? 1 : 0;
}

// The remainder takes the sign of the left operand, as C++ division truncates toward zero: -7 rem
// 3 is -1.
long builtin_rem(long inLeft, long inRight) {
    if (inRight == 0) {
        KORVA_VHDL_Error("STD.STANDARD: %ld rem 0 (division by zero)\n", inLeft);
        KORVA_VHDL_SetStatus(3);
        return 0;
    }
    // The one quotient beyond 64 bits (LONG_MIN / -1) has no remainder.
    return inRight == -1 ? 0 : inLeft % inRight;
}

long builtin_mod(long inLeft, long inRight) {
    // Tested here as well as in builtin_rem so that the message names mod.
    if (inRight == 0) {
        KORVA_VHDL_Error("STD.STANDARD: %ld mod 0 (division by zero)\n", inLeft);
        KORVA_VHDL_SetStatus(3);
        return 0;
    }
    const long remainder = builtin_rem(inLeft, inRight);
    // A nonzero remainder whose sign differs from the right operand's is moved by one divisor: -7
    // mod 3 goes from -1 to 2, and 7 mod -3 from 1 to -2. The two terms have opposite signs, so
    // the sum cannot overflow.
    return remainder != 0 && (remainder < 0) != (inRight < 0) ? remainder + inRight : remainder;
}

long exponent(long inBase, long inExponent) {
    if (inExponent < 0) {
        KORVA_VHDL_Error("STD.STANDARD: INTEGER %ld ** %ld (negative exponent)\n", inBase,
                         inExponent);
        KORVA_VHDL_SetStatus(3);
        // Bases 1 and -1 still have an integer result after the report: -1 ** -3 gives -1. Other
        // bases give 0.
        if (inBase == 1 || inBase == -1)
            return inExponent % 2 == 0 ? 1 : inBase;
        return 0;
    }
    // These bases, like -1 below, never grow past the limit, so the loop would run for the whole
    // exponent. 0 ** 0 gives 1.
    if (inBase == 0 || inBase == 1 || inExponent == 0)
        return inExponent == 0 ? 1 : inBase;
    if (inBase == -1)
        return inExponent % 2 == 0 ? 1 : -1;
    // Past 32 bits a power only has to stay past them: the INTEGER that takes it reports. So
    // the factors stay small enough for 64 bits and at most 32 of them are multiplied.
    const long limit = 2147483648L;
    // A base beyond the limit is cut to one past it, which ends the loop at the first product.
    // Before each multiplication the power is at most 2^31 in magnitude and the base at most 2^31
    // + 1, so the product stays below 2^63.
    const long base = inBase > limit ? limit + 1 : inBase < -limit ? -limit - 1 : inBase;
    long power = 1;
    for (long n = 0; n < inExponent; n++) {
        power *= base;
        // The limit itself passes, so -2 ** 31 comes out exactly as -2147483648. 2 ** 40 stops
        // after 32 factors and returns 4294967296, which is past the limit but not the true power.
        if (power > limit || power < -limit)
            break;
    }
    return power;
}

// Unlike the integer form, this one takes negative exponents without a report: 2.0 ** -2 gives
// 0.25.
double exponent(double inBase, long inExponent) {
    return pow(inBase, static_cast<double>(inExponent));
}

STANDARD_BIT_VECTOR builtin_and(const STANDARD_BIT_VECTOR &inLeft,
                                const STANDARD_BIT_VECTOR &inRight) {
    return applyToVectors(kAnd, inLeft, inRight);
}
STANDARD_BIT_VECTOR builtin_or(const STANDARD_BIT_VECTOR &inLeft,
                               const STANDARD_BIT_VECTOR &inRight) {
    return applyToVectors(kOr, inLeft, inRight);
}
STANDARD_BIT_VECTOR builtin_nand(const STANDARD_BIT_VECTOR &inLeft,
                                 const STANDARD_BIT_VECTOR &inRight) {
    return applyToVectors(kNand, inLeft, inRight);
}
STANDARD_BIT_VECTOR builtin_nor(const STANDARD_BIT_VECTOR &inLeft,
                                const STANDARD_BIT_VECTOR &inRight) {
    return applyToVectors(kNor, inLeft, inRight);
}
STANDARD_BIT_VECTOR builtin_xor(const STANDARD_BIT_VECTOR &inLeft,
                                const STANDARD_BIT_VECTOR &inRight) {
    return applyToVectors(kXor, inLeft, inRight);
}
STANDARD_BIT_VECTOR builtin_xnor(const STANDARD_BIT_VECTOR &inLeft,
                                 const STANDARD_BIT_VECTOR &inRight) {
    return applyToVectors(kXnor, inLeft, inRight);
}

// Keeps the operand's bounds and direction, unlike the two-operand forms, which renumber from 1.
STANDARD_BIT_VECTOR builtin_not(const STANDARD_BIT_VECTOR &inOperand) {
    return negated(inOperand);
}
VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_NATURAL_RANGE>
builtin_not(const VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_NATURAL_RANGE> &inOperand) {
    return negated(inOperand);
}
VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_POSITIVE_RANGE>
builtin_not(const VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_POSITIVE_RANGE> &inOperand) {
    return negated(inOperand);
}

// The caller owns the text and frees it with STANDARD_STRING_delete; null means that memory ran
// out. A character of code 0 is copied as it is, so C functions see the text end there.
char *STANDARD_STRING_to_string(const STANDARD_STRING &inString) {
    const int64_t length = inString.LENGTH();
    char *text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (text == nullptr)
        return nullptr;
    for (int64_t p = 0; p < length; p++)
        text[p] = inString.mArray != nullptr ? static_cast<char>(inString.mArray[p]) : ' ';
    text[length] = '\0';
    return text;
}

// Clears the caller's pointer, so a second call, or one on null, does nothing.
void STANDARD_STRING_delete(char *&ioString) {
    delete[] ioString;
    ioString = nullptr;
}

void STANDARD_REPORT(const char *inKind, const char *inInstance, const char *inUnit,
                     const STANDARD_STRING &inMessage, long inSeverity) {
    char *text = STANDARD_STRING_to_string(inMessage);
    if (text == nullptr) {
        KORVA_VHDL_Error("STANDARD_REPORT: unable to allocate memory for report (length %ld)\n",
                         static_cast<long>(inMessage.LENGTH() + 1));
        KORVA_VHDL_SetStatus(3);
        return;
    }
    // The char * argument selects the C string overload rather than this function again.
    STANDARD_REPORT(inKind, inInstance, inUnit, text, inSeverity);
    STANDARD_STRING_delete(text);
}

// The handle type is the same for all three hooks, so the template argument alone tells
// PrintSignal which array type to print.
int16_t STANDARD_STRING_GetStringValue(T_Z3AVHandle inArray, char *outString, int32_t inSize) {
    return PrintSignal<STANDARD_STRING>(inArray, outString, inSize);
}
int16_t STANDARD_BIT_VECTOR_GetStringValue(T_Z3AVHandle inArray, char *outString, int32_t inSize) {
    return PrintSignal<STANDARD_BIT_VECTOR>(inArray, outString, inSize);
}
int16_t STANDARD_REAL_VECTOR_GetStringValue(T_Z3AVHandle inArray, char *outString, int32_t inSize) {
    return PrintSignal<STANDARD_REAL_VECTOR>(inArray, outString, inSize);
}

} // namespace STD
