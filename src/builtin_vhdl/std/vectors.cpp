// The predefined operators on BIT_VECTOR and BOOLEAN arrays, STRING to C string, the print
// hooks of the predefined arrays, and the report of a STRING message.
#include <stdio.h>

#include <new>

#include "builtin_vhdl/std/hooks.h"
#include "std_standard.hpp"

namespace STD {

namespace {

enum T_Operator { kAnd, kOr, kNand, kNor, kXor, kXnor };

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

STANDARD_BIT_VECTOR applyToVectors(T_Operator inOperator, const STANDARD_BIT_VECTOR &inLeft,
                                   const STANDARD_BIT_VECTOR &inRight) {
    static const char *const kNames[] = {"and", "or", "nand", "nor", "xor", "xnor"};
    const int64_t length = inLeft.LENGTH();
    STANDARD_BIT_VECTOR result(1, static_cast<long>(length), true);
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
    STANDARD_REPORT(inKind, inInstance, inUnit, text, inSeverity);
    STANDARD_STRING_delete(text);
}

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
