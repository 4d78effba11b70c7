// Four-state bit strings: a NUL-terminated text of '0', '1', 'x' and 'z' (upper-case 'X' and 'Z'
// are read the same), most significant bit first; its width is its length. Every operation
// gives a new string from V2K_Malloc that the caller frees and leaves its operands unchanged;
// null means the operation's width precondition did not hold. Constant evaluation computes on
// them at any width, with the values the run time gives the same operands.
#pragma once

#include <cstdint>

// A based number text (size, apostrophe, optional s, base letter, digits): its bits, extended or
// cut to the size (32 when absent or 0), and its signedness; null without a base letter.
char *V2K_BitsFromNumber(const char *inText, int *outSigned);
// The digits of one base, without size: '?' is z; octal and hexadecimal give x for any other
// character that is not a digit of the base.
char *V2K_BitsFromBinary(const char *inDigits);
char *V2K_BitsFromOctal(const char *inDigits);
char *V2K_BitsFromHex(const char *inDigits);
// Exact conversion of any number of decimal digits; all zeros give 32 '0', a digit string with
// x, z or '?' gives 32 copies of the last of them. Null for an empty text.
char *V2K_BitsFromDecimal(const char *inDigits);
// 8 bits per character, the first character leftmost.
char *V2K_BitsFromString(const char *inText);
// The 32-bit two's complement pattern.
char *V2K_BitsFromInt32(int32_t inValue);
// The value modulo 2^32, two's complement of the width when signed; any character other than
// '0' counts as '1'.
int32_t V2K_BitsToInt(const char *inBits, int inSigned);
// The last inWidth characters, or extended on the left with the first character (sign extension)
// or with '0'.
char *V2K_BitsResize(const char *inBits, int32_t inWidth, int inSignExtend);
// inCount 'x' characters.
char *V2K_BitsAllX(int32_t inCount);
// Some character is neither '0' nor '1'.
bool V2K_BitsHasUnknown(const char *inBits);
// Every character is '0' (true for the empty string).
bool V2K_BitsIsZero(const char *inBits);
bool V2K_BitsHasOne(const char *inBits);

// One bit of the bitwise tables; z reads as x.
char V2K_BitNot(char inBit);
char V2K_BitAnd(char inA, char inB);
char V2K_BitOr(char inA, char inB);
char V2K_BitXor(char inA, char inB);
// Bit by bit over inA's width (inB at least as long).
char *V2K_BitsAnd(const char *inA, const char *inB);
char *V2K_BitsOr(const char *inA, const char *inB);
char *V2K_BitsXor(const char *inA, const char *inB);
char *V2K_BitsXnor(const char *inA, const char *inB);
// '0' and '1' exchanged, anything else 'x'; null for the empty string.
char *V2K_BitsNot(const char *inA);

// The reductions: one character, "X" for an unknown result.
char *V2K_BitsReduceAnd(const char *inA);
char *V2K_BitsReduceOr(const char *inA);
char *V2K_BitsReduceXor(const char *inA);
// Logical operators: an operand is true when it holds a '1', false when it holds only '0's and
// unknown otherwise; one character, "X" for an unknown result.
char *V2K_BitsLogicalNot(const char *inA);
char *V2K_BitsLogicalAnd(const char *inA, const char *inB);
char *V2K_BitsLogicalOr(const char *inA, const char *inB);

// Equality of equal widths (else null). Case equality compares the four values ('X' reads as
// 'x'); logical equality gives "0" when two known bits differ, else "X" when a bit is unknown,
// else "1".
char *V2K_BitsEqual(const char *inA, const char *inB, int inCase);
// The inverse of V2K_BitsEqual ("X" stays); operands of different widths are first extended by
// their first character.
char *V2K_BitsNotEqual(const char *inA, const char *inB, int inCase);
// Ordering of equal widths of '0' and '1' (else null): "1" or "0"; signed compares two's
// complement values.
char *V2K_BitsLess(const char *inA, const char *inB, int inSigned);
char *V2K_BitsGreater(const char *inA, const char *inB, int inSigned);
char *V2K_BitsLessEqual(const char *inA, const char *inB, int inSigned);
char *V2K_BitsGreaterEqual(const char *inA, const char *inB, int inSigned);

// Sum of equal widths of '0' and '1' (else null) plus the carry-in character, at that width.
char *V2K_BitsAdd(const char *inA, const char *inB, char inCarry);
// inA plus the two's complement of inB, plus the carry-in, at that width.
char *V2K_BitsSubtract(const char *inA, const char *inB, char inCarry);
// One character wider: the value plus one (and the complement plus one). Unknown characters
// carry like '1'; null for the empty string.
char *V2K_BitsIncrement(const char *inA);
char *V2K_BitsNegate(const char *inA);
// Unsigned product of '0' and '1' strings, of the two widths together; "0" when either is zero.
char *V2K_BitsMultiply(const char *inA, const char *inB);
// Unsigned power of '0' and '1' strings, the last inWidth bits of the exact power: every square
// and product is cut to the width, so huge exponents take no more room than the result. "1"
// for a zero exponent (0 ** 0 too), "0" for a zero base.
char *V2K_BitsPower(const char *inBase, const char *inExponent, int32_t inWidth);
// Unsigned quotient, of the larger of the two widths; "0" for a zero dividend, "x" for a zero
// divisor.
char *V2K_BitsDivide(const char *inA, const char *inB);
// Unsigned remainder, of inA's width; inA itself when it is zero, "x" for a zero divisor.
char *V2K_BitsModulo(const char *inA, const char *inB);
// With inAppend: inA with a '0' (inCharacter '0') or '1' appended, one wider. Without: shifted
// right by one place with inCharacter coming in on the left, same width.
char *V2K_BitsShiftOne(const char *inA, int inAppend, char inCharacter);
// Same width: left by inCount with '0' coming in, or right with inFill coming in; a count not
// below the width, or negative, leaves only those.
char *V2K_BitsShift(const char *inA, int inLeft, int32_t inCount, char inFill);
