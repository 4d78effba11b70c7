// The operators on bit strings: bitwise tables, reductions, logical operators, comparisons,
// arithmetic and shifts. The four-state rules are those of the run time's logic vectors, so that
// a constant and the same expression simulated agree.
#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/bits.h"

namespace {

// Both cases of x and z, and any other character, count as unknown here, so callers need no
// separate test for 'X' and 'Z'.
bool bits_IsKnown(char inBit) {
    return inBit == '0' || inBit == '1';
}

// A bit read with upper case folded: 'X' is 'x', 'Z' is 'z'.
char bits_Canonical(char inBit) {
    return inBit == 'X' ? 'x' : inBit == 'Z' ? 'z' : inBit;
}

// No terminator is written here, yet callers measure the result with V2K_StrLen. The zero byte
// after the last character has to come from V2K_AllocZeroed.
char *bits_Filled(char inCharacter, size_t inCount) {
    char *result = V2K_AllocZeroed(inCount);
    for (size_t i = 0; i < inCount; i++)
        result[i] = inCharacter;
    return result;
}

char *bits_One(char inCharacter) {
    return bits_Filled(inCharacter, 1);
}

// The string without its leading '0's (empty for a zero).
const char *bits_Significant(const char *inBits) {
    while (*inBits == '0')
        inBits++;
    return inBits;
}

// A truth of the logical operators: 1 true, 0 false, -1 unknown.
int bits_Truth(const char *inBits) {
    // One '1' settles the truth whatever the other bits are: "x1" is true, while "x0" stays
    // unknown. An empty string counts as zero and so is false.
    if (V2K_BitsHasOne(inBits))
        return 1;
    return V2K_BitsIsZero(inBits) ? 0 : -1;
}

// The unknown result is an upper-case 'X', unlike the 'x' of the single-bit operators. Code that
// compares result characters must accept both, as bits_Canonical does.
char *bits_FromTruth(int inTruth) {
    return bits_One(inTruth < 0 ? 'X' : inTruth > 0 ? '1' : '0');
}

// "1" and "0" exchanged, anything else kept; takes the string.
char *bits_Inverted(char *ioResult) {
    // Null (operands of unequal width) and 'X' pass through unchanged, which lets the negated
    // comparisons wrap their opposites without checking first. The string is changed in place and
    // the same pointer comes back.
    if (ioResult != nullptr && ioResult[0] != '\0' && bits_IsKnown(ioResult[0]))
        ioResult[0] = ioResult[0] == '1' ? '0' : '1';
    return ioResult;
}

// Only inA is measured, so inB must be at least as long; callers bring the operands to one width
// beforehand.
template <class F> char *bits_Bitwise(const char *inA, const char *inB, F inOperation) {
    size_t width = V2K_StrLen(inA);
    char *result = V2K_AllocZeroed(width);
    for (size_t i = 0; i < width; i++)
        result[i] = inOperation(inA[i], inB[i]);
    return result;
}

// Restoring division of '0' and '1' strings: the quotient (of the dividend's significant width)
// and the remainder (of the divisor's significant width); the divisor is not zero.
void bits_DivideSignificant(const char *inA, const char *inB, char **outQuotient,
                            char **outRemainder) {
    // Long division, one dividend bit at a time. For "1101" by "10" (13 by 2) the remainder runs
    // 001, 011, 010, 001 as the bits come in; the second and third reach the divisor 010 and are
    // reduced, giving the quotient "0110" (6) and the remainder "001" (1).
    const char *dividend = bits_Significant(inA);
    const char *divisor = bits_Significant(inB);
    size_t divisorWidth = V2K_StrLen(divisor);
    size_t dividendWidth = V2K_StrLen(dividend);
    // The remainder is one place wider than the divisor, so that doubling it never overflows.
    size_t width = divisorWidth + 1;
    char *remainder = bits_Filled('0', width);
    char *shifted = V2K_BitsResize(divisor, static_cast<int32_t>(width), 0);
    // The quotient has at least one character, so a dividend without significant bits still gives
    // a readable "0".
    char *quotient = bits_Filled('0', dividendWidth > 0 ? dividendWidth : 1);
    for (size_t i = 0; i < dividendWidth; i++) {
        // The remainder is below the divisor before each step, so the character shifted out on the
        // left is a '0' and nothing is lost.
        for (size_t j = 0; j + 1 < width; j++)
            remainder[j] = remainder[j + 1];
        remainder[width - 1] = dividend[i];
        char *less = V2K_BitsLess(remainder, shifted, 0);
        // '0' means that the remainder has reached the divisor. After the doubling it is still
        // below twice the divisor, so a single subtraction is enough and the quotient digit is 0
        // or 1.
        if (less[0] == '0') {
            char *difference = V2K_BitsSubtract(remainder, shifted, '0');
            V2K_Free(remainder);
            remainder = difference;
            quotient[i] = '1';
        }
        V2K_Free(less);
    }
    V2K_Free(shifted);
    *outQuotient = quotient;
    *outRemainder = remainder;
}

} // namespace

// An empty string counts as zero; an x or z bit does not, so false does not mean that the value is
// known to be nonzero.
bool V2K_BitsIsZero(const char *inBits) {
    for (const char *bit = inBits; *bit != '\0'; bit++)
        if (*bit != '0')
            return false;
    return true;
}

bool V2K_BitsHasOne(const char *inBits) {
    return V2K_StrChr(inBits, '1') != nullptr;
}

// A z input gives 'x', not 'z': an operator's output is never high impedance.
char V2K_BitNot(char inBit) {
    return inBit == '0' ? '1' : inBit == '1' ? '0' : 'x';
}

char V2K_BitAnd(char inA, char inB) {
    // A '0' on either side decides the result even against an unknown bit. V2K_BitOr has the same
    // rule for '1', whereas V2K_BitXor has no deciding value and needs both bits known.
    if (inA == '0' || inB == '0')
        return '0';
    return inA == '1' && inB == '1' ? '1' : 'x';
}

char V2K_BitOr(char inA, char inB) {
    if (inA == '1' || inB == '1')
        return '1';
    return inA == '0' && inB == '0' ? '0' : 'x';
}

char V2K_BitXor(char inA, char inB) {
    if (!bits_IsKnown(inA) || !bits_IsKnown(inB))
        return 'x';
    return inA != inB ? '1' : '0';
}

char *V2K_BitsAnd(const char *inA, const char *inB) {
    return bits_Bitwise(inA, inB, V2K_BitAnd);
}

char *V2K_BitsOr(const char *inA, const char *inB) {
    return bits_Bitwise(inA, inB, V2K_BitOr);
}

char *V2K_BitsXor(const char *inA, const char *inB) {
    return bits_Bitwise(inA, inB, V2K_BitXor);
}

char *V2K_BitsXnor(const char *inA, const char *inB) {
    return bits_Bitwise(inA, inB,
                        [](char inX, char inY) { return V2K_BitNot(V2K_BitXor(inX, inY)); });
}

char *V2K_BitsNot(const char *inA) {
    // An empty string gives null instead of an empty result. V2K_BitsNegate passes that null on,
    // and V2K_BitsSubtract tests for it.
    if (inA[0] == '\0')
        return nullptr;
    return bits_Bitwise(inA, inA, [](char inX, char) { return V2K_BitNot(inX); });
}

char *V2K_BitsReduceAnd(const char *inA) {
    // The search for '0' must come before the test for unknown bits: "0x" reduces to '0', "1x" to
    // 'X'. An empty string gives '1'.
    if (V2K_StrChr(inA, '0') != nullptr)
        return bits_One('0');
    return bits_One(V2K_BitsHasUnknown(inA) ? 'X' : '1');
}

char *V2K_BitsReduceOr(const char *inA) {
    if (V2K_BitsHasOne(inA))
        return bits_One('1');
    return bits_One(V2K_BitsHasUnknown(inA) ? 'X' : '0');
}

char *V2K_BitsReduceXor(const char *inA) {
    if (V2K_BitsHasUnknown(inA))
        return bits_One('X');
    // The parity of the ones: "1011" has three and gives '1'. One unknown bit would leave the
    // parity open, which is why it was ruled out first.
    int parity = 0;
    for (const char *bit = inA; *bit != '\0'; bit++)
        parity ^= *bit == '1' ? 1 : 0;
    return bits_One(parity != 0 ? '1' : '0');
}

char *V2K_BitsLogicalNot(const char *inA) {
    int truth = bits_Truth(inA);
    // An unknown truth stays -1; 1 - truth would turn it into 2, which bits_FromTruth reads as
    // true.
    return bits_FromTruth(truth < 0 ? truth : 1 - truth);
}

char *V2K_BitsLogicalAnd(const char *inA, const char *inB) {
    int a = bits_Truth(inA);
    int b = bits_Truth(inB);
    // A false operand decides the result before the other's unknown state is looked at, so 0 && x
    // is '0'. V2K_BitsLogicalOr does the same with a true operand.
    if (a == 0 || b == 0)
        return bits_FromTruth(0);
    return bits_FromTruth(a < 0 || b < 0 ? -1 : 1);
}

char *V2K_BitsLogicalOr(const char *inA, const char *inB) {
    int a = bits_Truth(inA);
    int b = bits_Truth(inB);
    if (a == 1 || b == 1)
        return bits_FromTruth(1);
    return bits_FromTruth(a < 0 || b < 0 ? -1 : 0);
}

// The widths must agree, otherwise the result is null. A nonzero inCase selects case equality,
// where x and z match only themselves, in either letter case, and the result is never 'X'.
char *V2K_BitsEqual(const char *inA, const char *inB, int inCase) {
    size_t width = V2K_StrLen(inA);
    if (width != V2K_StrLen(inB))
        return nullptr;
    bool unknown = false;
    for (size_t i = 0; i < width; i++) {
        char a = bits_Canonical(inA[i]);
        char b = bits_Canonical(inB[i]);
        // Logical equality compares only known bits; case equality every bit.
        bool compared = inCase != 0 || (bits_IsKnown(a) && bits_IsKnown(b));
        if (compared && a != b)
            return bits_One('0');
        // An unknown bit is only remembered, because a later pair of known bits may still differ
        // and decide: "x1" against "00" is '0', but "x1" against "11" is 'X'.
        unknown = unknown || !compared;
    }
    return bits_One(unknown ? 'X' : '1');
}

char *V2K_BitsNotEqual(const char *inA, const char *inB, int inCase) {
    size_t widthA = V2K_StrLen(inA);
    size_t widthB = V2K_StrLen(inB);
    size_t width = widthA > widthB ? widthA : widthB;
    // V2K_BitsEqual rejects unequal widths, so the narrower operand is first widened with copies
    // of its first character: "1" against "11" compares "11" with "11" and gives '0'.
    char *a = V2K_BitsResize(inA, static_cast<int32_t>(width), 1);
    char *b = V2K_BitsResize(inB, static_cast<int32_t>(width), 1);
    char *result = bits_Inverted(V2K_BitsEqual(a, b, inCase));
    V2K_Free(b);
    V2K_Free(a);
    return result;
}

// With equal widths the first differing character decides, as in the comparison of numbers padded
// with zeros. Unequal widths give null, equal strings '0'.
char *V2K_BitsLess(const char *inA, const char *inB, int inSigned) {
    size_t width = V2K_StrLen(inA);
    if (width != V2K_StrLen(inB))
        return nullptr;
    for (size_t i = 0; i < width; i++) {
        char a = inA[i];
        char b = inB[i];
        // A set sign bit makes the value the smaller one: the first bits compare inverted.
        if (i == 0 && inSigned != 0) {
            // Signed "10" (-2) against "01" (1) compares '0' with '1' after the inversion and so
            // is less; unsigned, 2 against 1 is not.
            a = a == '1' ? '0' : '1';
            b = b == '1' ? '0' : '1';
        }
        if (a != b)
            return bits_One(a < b ? '1' : '0');
    }
    return bits_One('0');
}

char *V2K_BitsGreater(const char *inA, const char *inB, int inSigned) {
    return V2K_BitsLess(inB, inA, inSigned);
}

char *V2K_BitsGreaterEqual(const char *inA, const char *inB, int inSigned) {
    // a >= b is computed as not (a < b); the null for unequal widths survives the inversion.
    return bits_Inverted(V2K_BitsLess(inA, inB, inSigned));
}

char *V2K_BitsLessEqual(const char *inA, const char *inB, int inSigned) {
    return bits_Inverted(V2K_BitsGreater(inA, inB, inSigned));
}

// Adds from the right end and drops the carry out of the left bit: "11" plus "01" gives "00". A
// caller that needs the carry must widen the operands first, as V2K_BitsMultiply does. Any
// character other than '1' adds nothing.
char *V2K_BitsAdd(const char *inA, const char *inB, char inCarry) {
    size_t width = V2K_StrLen(inA);
    if (width != V2K_StrLen(inB))
        return nullptr;
    char *result = V2K_AllocZeroed(width);
    int carry = inCarry == '1' ? 1 : 0;
    for (size_t i = width; i-- > 0;) {
        int sum = (inA[i] == '1' ? 1 : 0) + (inB[i] == '1' ? 1 : 0) + carry;
        // The sum lies between 0 and 3: its low bit is the digit, its high bit the next carry.
        result[i] = static_cast<char>('0' + (sum & 1));
        carry = sum >> 1;
    }
    return result;
}

char *V2K_BitsSubtract(const char *inA, const char *inB, char inCarry) {
    size_t width = V2K_StrLen(inA);
    if (width != V2K_StrLen(inB))
        return nullptr;
    char *negated = V2K_BitsNegate(inB);
    // The negation is null only for an empty string, and the widths are equal, so inA is empty
    // here too.
    if (negated == nullptr)
        return V2K_StrDup(inA);
    // V2K_BitsNegate returns one place more than it was given; + 1 skips it to get back to the
    // common width. The negation already holds the two's complement one, so a carry of '0' gives
    // the plain difference: "011" minus "010" adds "110" and gives "001". A carry of '1' gives one
    // more.
    char *result = V2K_BitsAdd(inA, negated + 1, inCarry);
    V2K_Free(negated);
    return result;
}

// The result is one place wider than the input. Without an overflow the extra place repeats the
// new top bit ("00" gives "001", "01" gives "110"); with one it holds the carry ("11" gives
// "100"). Users of the original width read from the second character.
char *V2K_BitsIncrement(const char *inA) {
    size_t width = V2K_StrLen(inA);
    if (width == 0)
        return nullptr;
    char *result = V2K_AllocZeroed(width + 1);
    for (size_t i = 0; i < width; i++)
        result[i + 1] = inA[i];
    size_t position = width + 1;
    // Turns trailing characters into '0' until a '0' can take the carry. The decrement belongs to
    // the test: when every place passes the carry on, the loop ends with position at 0, which the
    // next test relies on.
    while (position-- > 1 && result[position] != '0')
        result[position] = '0';
    if (position == 0) {
        // No '0' to take the carry: the value grows by one place.
        result[0] = '1';
        return result;
    }
    result[position] = '1';
    result[0] = result[1];
    return result;
}

// Two's complement, complement plus one, with the extra place of V2K_BitsIncrement: "01" becomes
// "10" and then "111".
char *V2K_BitsNegate(const char *inA) {
    char *complement = V2K_BitsNot(inA);
    if (complement == nullptr)
        return nullptr;
    char *result = V2K_BitsIncrement(complement);
    V2K_Free(complement);
    return result;
}

char *V2K_BitsShiftOne(const char *inA, int inAppend, char inCharacter) {
    size_t width = V2K_StrLen(inA);
    // Appending widens the string by one place on the right, and any character but '0' is stored
    // as '1'. Otherwise the width stays: the character enters on the left as it is and the
    // rightmost bit is lost, so "101" with 'x' becomes "x10".
    if (inAppend != 0) {
        char *result = V2K_AllocZeroed(width + 1);
        V2K_StrCopy(result, inA);
        result[width] = inCharacter == '0' ? '0' : '1';
        return result;
    }
    char *result = V2K_AllocZeroed(width);
    if (width == 0)
        return result;
    result[0] = inCharacter;
    for (size_t i = 1; i < width; i++)
        result[i] = inA[i - 1];
    return result;
}

char *V2K_BitsShift(const char *inA, int inLeft, int32_t inCount, char inFill) {
    size_t width = V2K_StrLen(inA);
    // inFill matters only for right shifts; left shifts bring in '0'.
    char fill = inLeft != 0 ? '0' : inFill;
    char *result = bits_Filled(fill, width);
    // A negative count, or one that reaches the width, leaves nothing of the operand, only fill.
    if (inCount < 0 || static_cast<size_t>(inCount) >= width)
        return result;
    auto count = static_cast<size_t>(inCount);
    // "1011" shifted left by 1 gives "0110"; shifted right by 1 with fill '1' it gives "1101".
    for (size_t i = 0; i + count < width; i++) {
        if (inLeft != 0)
            result[i] = inA[i + count];
        else
            result[i + count] = inA[i];
    }
    return result;
}

char *V2K_BitsMultiply(const char *inA, const char *inB) {
    // A zero product is a single character, not the sum of the widths, so a caller that needs a
    // fixed width must resize the result.
    if (V2K_BitsIsZero(inA) || V2K_BitsIsZero(inB))
        return bits_One('0');
    size_t widthA = V2K_StrLen(inA);
    size_t widthB = V2K_StrLen(inB);
    // The bits of the shorter operand select the doublings of the longer one.
    const char *longer = widthA >= widthB ? inA : inB;
    const char *shorter = widthA >= widthB ? inB : inA;
    auto width = static_cast<int32_t>(widthA + widthB);
    char *result = bits_Filled('0', static_cast<size_t>(width));
    // The widened operand starts with as many '0's as the shorter one has bits, and it is doubled
    // that many times, so no '1' is shifted out. "11" times "10" skips 0011, adds 0110 and gives
    // "0110".
    char *doubled = V2K_BitsResize(longer, width, 0);
    for (size_t i = V2K_StrLen(shorter); i-- > 0;) {
        if (shorter[i] == '1') {
            char *sum = V2K_BitsAdd(result, doubled, '0');
            V2K_Free(result);
            result = sum;
        }
        // Doubling within the result width: the left bit falls off.
        for (int32_t j = 0; j + 1 < width; j++)
            doubled[j] = doubled[j + 1];
        doubled[width - 1] = '0';
    }
    V2K_Free(doubled);
    return result;
}

char *V2K_BitsPower(const char *inBase, const char *inExponent, int32_t inWidth) {
    // Any base to the power 0 is 1, zero's included, as IEEE 1364 has it.
    if (V2K_BitsIsZero(inExponent))
        return bits_One('1');
    if (V2K_BitsIsZero(inBase))
        return bits_One('0');
    if (inWidth <= 0)
        return nullptr;
    const char *exponent = bits_Significant(inExponent);
    char *square = V2K_BitsResize(bits_Significant(inBase), inWidth, 0);
    char *result = V2K_BitsResize("1", inWidth, 0);
    // Square and multiply from the exponent's low end: for 3 to the power 5 ("101") the squares
    // are 3, 9 and 81, and the result takes 3 and then 3 * 81 = 243.
    for (size_t i = V2K_StrLen(exponent); i-- > 0;) {
        if (exponent[i] == '1') {
            char *product = V2K_BitsMultiply(result, square);
            V2K_Free(result);
            // Cutting each product to inWidth keeps the arithmetic modulo 2^inWidth and stops the
            // strings from growing. The resize also widens the one-character zero that
            // V2K_BitsMultiply returns.
            result = V2K_BitsResize(product, inWidth, 0);
            V2K_Free(product);
        }
        // The square made after the last exponent bit would not be used.
        if (i > 0) {
            char *product = V2K_BitsMultiply(square, square);
            V2K_Free(square);
            square = V2K_BitsResize(product, inWidth, 0);
            V2K_Free(product);
        }
    }
    V2K_Free(square);
    return result;
}

char *V2K_BitsDivide(const char *inA, const char *inB) {
    if (V2K_BitsIsZero(inA))
        return bits_One('0');
    if (V2K_BitsIsZero(inB))
        return bits_One('x');
    size_t widthA = V2K_StrLen(inA);
    size_t widthB = V2K_StrLen(inB);
    // Fewer significant bits mean a smaller value, so the quotient is zero without running the
    // division.
    if (V2K_StrLen(bits_Significant(inA)) < V2K_StrLen(bits_Significant(inB)))
        return bits_One('0');
    char *quotient = nullptr;
    char *remainder = nullptr;
    bits_DivideSignificant(inA, inB, &quotient, &remainder);
    // A divisor larger than the dividend gives the one-character zero.
    char *result =
        V2K_BitsIsZero(quotient)
            ? bits_One('0')
            : V2K_BitsResize(quotient, static_cast<int32_t>(widthA > widthB ? widthA : widthB), 0);
    V2K_Free(remainder);
    V2K_Free(quotient);
    return result;
}

char *V2K_BitsModulo(const char *inA, const char *inB) {
    // A zero dividend keeps its width here, whereas V2K_BitsDivide answers with a single '0'.
    if (V2K_BitsIsZero(inA))
        return V2K_StrDup(inA);
    if (V2K_BitsIsZero(inB))
        return bits_One('x');
    char *quotient = nullptr;
    char *remainder = nullptr;
    bits_DivideSignificant(inA, inB, &quotient, &remainder);
    // The internal remainder is one place wider than the divisor. It is no larger than the
    // dividend, so fitting it to the dividend's width drops only zeros: "1101" modulo "10" gives
    // "001" and then "0001".
    char *result = V2K_BitsResize(remainder, static_cast<int32_t>(V2K_StrLen(inA)), 0);
    V2K_Free(remainder);
    V2K_Free(quotient);
    return result;
}
