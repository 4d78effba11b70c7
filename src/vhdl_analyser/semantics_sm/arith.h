// Static integer arithmetic of the analysis. Integer, physical and universal integer expressions
// are evaluated over the 64-bit range of the universal integer type; every operation leaves its
// result in one register: exact when it lies in the range, else saturated at the bound of the
// exact result's sign with the overflow flag set. The value nodes that carry static values into
// the unit's tree are made here too: an int_32_value for a value of the 32-bit range, an
// int_64_value only for a value outside it, so that the two kinds never hold the same value.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

using WideInteger = int64_t;

constexpr WideInteger kWideMostNegative = std::numeric_limits<WideInteger>::min();
constexpr WideInteger kWideMostPositive = std::numeric_limits<WideInteger>::max();

// The result register. After each operation either fits is set and narrow holds the result, or
// fits is clear and accumulator holds it; accumulator always holds it.
struct ArithResult {
    WideInteger accumulator = 0;
    bool fits = true;
    int32_t narrow = 0;
    bool overflow = false; // the exact result lay outside the 64-bit range
};

extern ArithResult gArith;

// Operations into the register. Their 32-bit operands widen to 64 bits as they are passed.
void arith_AddInt64Int64(WideInteger inLeft, WideInteger inRight);
void arith_SubtractInt64Int64(WideInteger inLeft, WideInteger inRight);
void arith_MultiplyInt64Int64(WideInteger inLeft, WideInteger inRight);
// Truncated toward zero. A zero divisor is an overflow saturated by the dividend's sign
// (MostPositive for 0).
void arith_DivideInt64Int64(WideInteger inLeft, WideInteger inRight);
// MostNegative negates to MostPositive with overflow.
void arith_NegateInt64(WideInteger inValue);
// Rounded half away from zero; beyond the 64-bit range the register saturates with overflow.
void arith_RealToInteger(double inValue);
// Reads a number written in the base (2 to 16; digits 0-9 then A-F in either case) after
// blanks, one sign, and leading zeros and blanks; no digit reads 0. The first overflow ends the
// value (saturated, the flag set for the caller to report); the rest of the digits are passed
// over. Returns the first character after the digits.
const char *arith_ParseDigits(const char *inText, int inBase);

double arith_Int64ToReal(WideInteger inValue);
std::string arith_Int64Image(WideInteger inValue);

// The register as a new permanent value node; after an overflow the error "Overflow: value is
// out of the 64-bit range used for type _UNIVERSAL_INTEGER" at the position.
vifNode arith_ResultNode(uint32_t inPosition);
// The same without any report.
vifNode arith_RegisterNode();
// The value node of an integer: an int_32_value when it fits 32 bits, else an int_64_value.
vifNode arith_IntegerValueNode(WideInteger inValue);

// Value nodes in the unit's store. sem_NewInt64Value is for values outside the 32-bit range.
vifNode sem_NewIntegerValue(int32_t inValue);
vifNode sem_NewInt64Value(WideInteger inValue);
vifNode sem_NewRealValue(double inValue);
// The integer nearest the real (half away from zero), saturated at the 64-bit bounds, reported
// nowhere.
vifNode sem_IntegerValueFromReal(double inValue);
// Whether the integer value node (null counts as 0) is negative.
bool sem_StaticValueIsNegative(vifNode inValue);
// The integer of an int_32_value or int_64_value node; false for any other node.
bool arith_IntegerOfValue(vifNode inValue, WideInteger &outInteger);

// The image of a physical value (a count of primary units, an integer value node) in the unit:
// the quotient, up to six fraction digits rounded on the seventh without trailing zeros, a
// blank and the unit's name.
std::string sem_PhysicalValueImage(vifNode inValue, vifNode inUnit);
