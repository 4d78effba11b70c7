// Bit strings from literal texts and integers, and back to integers.
#include "verilog_compiler/tree/bits.h"

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/strings.h"

namespace {

// The width of a literal without a size, of a zero or unknown decimal, and of a converted int32_t.
constexpr int32_t kDefaultWidth = 32;

bool bits_IsUnknown(char inCharacter) {
    return inCharacter == 'x' || inCharacter == 'X' || inCharacter == 'z' || inCharacter == 'Z';
}

// n copies of the character.
char *bits_Repeat(char inCharacter, int32_t inCount) {
    // The count must not be negative, since the cast would make it huge; V2K_BitsResize and
    // V2K_BitsAllX raise negative counts to 0 before calling.
    char *result = V2K_AllocZeroed(static_cast<size_t>(inCount));
    for (int32_t i = 0; i < inCount; i++)
        result[i] = inCharacter;
    return result;
}

// Each digit of the base gives inBits bits; z digits give z bits, others x bits.
char *bits_FromPowerOfTwo(const char *inDigits, int inBits) {
    size_t count = V2K_StrLen(inDigits);
    char *result = V2K_AllocZeroed(count * static_cast<size_t>(inBits));
    char *out = result;
    int radix = 1 << inBits;
    for (size_t i = 0; i < count; i++) {
        char digit = inDigits[i];
        // -1 stays for characters that are no digit. These, and digits too large for the base such
        // as an octal '9', fill their whole group: hex "az" gives "1010zzzz", octal "9" gives
        // "xxx".
        int value = -1;
        if (digit >= '0' && digit <= '9')
            value = digit - '0';
        else if (digit >= 'a' && digit <= 'f')
            value = digit - 'a' + 10;
        else if (digit >= 'A' && digit <= 'F')
            value = digit - 'A' + 10;
        char fill = digit == '?' || digit == 'z' || digit == 'Z' ? 'z' : 'x';
        for (int bit = inBits - 1; bit >= 0; bit--)
            *out++ =
                value >= 0 && value < radix ? static_cast<char>('0' + ((value >> bit) & 1)) : fill;
    }
    return result;
}

} // namespace

// Underscores are dropped and '?' becomes 'z'; everything else is copied unchecked, so "1_0?"
// gives "10z". The result may be shorter than its allocation, whose remaining zero bytes end the
// string.
char *V2K_BitsFromBinary(const char *inDigits) {
    char *result = V2K_AllocZeroed(V2K_StrLen(inDigits));
    char *out = result;
    for (const char *digit = inDigits; *digit != '\0'; digit++) {
        if (*digit == '_')
            continue;
        *out++ = *digit == '?' ? 'z' : *digit;
    }
    return result;
}

char *V2K_BitsFromOctal(const char *inDigits) {
    return bits_FromPowerOfTwo(inDigits, 3);
}

char *V2K_BitsFromHex(const char *inDigits) {
    return bits_FromPowerOfTwo(inDigits, 4);
}

// Null or empty text gives null. Zero and unknown values come back 32 wide, but other numbers only
// as wide as they need: "10" gives "1010". V2K_BitsFromNumber does the final sizing.
char *V2K_BitsFromDecimal(const char *inDigits) {
    if (inDigits == nullptr || *inDigits == '\0')
        return nullptr;
    while (*inDigits == '0')
        inDigits++;
    if (*inDigits == '\0')
        return bits_Repeat('0', kDefaultWidth);
    char unknown = '\0';
    // A single x, z or '?' makes the whole number unknown; with several, the last one decides the
    // fill.
    for (const char *digit = inDigits; *digit != '\0'; digit++)
        if (bits_IsUnknown(*digit) || *digit == '?')
            unknown = *digit == '?' ? 'z' : *digit;
    if (unknown != '\0')
        return bits_Repeat(unknown, kDefaultWidth);

    // Repeated halving of the digit string; each remainder is the next bit from the low end.
    size_t count = V2K_StrLen(inDigits);
    char *number = V2K_StrDup(inDigits);
    // log2(10) < 10/3: the bits never outnumber 10/3 of the digits (plus one).
    char *reversed = V2K_AllocZeroed(count * 10 / 3 + 2);
    size_t bits = 0;
    size_t first = 0;
    // For "10" the halvings give 5, 2, 1 and 0 with the remainders 0, 1, 0 and 1, which read
    // backwards are "1010".
    while (first < count) {
        int remainder = 0;
        for (size_t i = first; i < count; i++) {
            // The remainder is 0 or 1, so the value is at most 19 and its half is still one digit.
            int value = remainder * 10 + (number[i] - '0');
            number[i] = static_cast<char>('0' + value / 2);
            remainder = value % 2;
        }
        reversed[bits++] = static_cast<char>('0' + remainder);
        // Skipping the zeros that halving leaves in front is also what ends the outer loop: a
        // number that has become zero has no digits left.
        while (first < count && number[first] == '0')
            first++;
    }
    char *result = V2K_AllocZeroed(bits);
    for (size_t i = 0; i < bits; i++)
        result[i] = reversed[bits - 1 - i];
    V2K_Free(reversed);
    V2K_Free(number);
    return result;
}

char *V2K_BitsFromNumber(const char *inText, int *outSigned) {
    // The letter s is not a digit in any base, so it can be looked for in the whole text.
    if (outSigned != nullptr)
        *outSigned = V2K_StrPBrk(inText, "sS") != nullptr ? 1 : 0;
    int32_t size = 0;
    for (const char *digit = inText; *digit >= '0' && *digit <= '9'; digit++)
        size = size * 10 + (*digit - '0');
    // A text that starts with the apostrophe has no size digits and takes the default width, as
    // does a written size of 0.
    if (size <= 0)
        size = kDefaultWidth;

    char *digits = nullptr;
    // Hex must be tried first, because b and d are also hex digits: in "8'hbd" a search for the
    // binary or decimal letter would stop inside the value. A text without a base letter leaves
    // digits null.
    if (const char *base = V2K_StrPBrk(inText, "hH"))
        digits = V2K_BitsFromHex(base + 1);
    else if ((base = V2K_StrPBrk(inText, "bB")) != nullptr)
        digits = V2K_BitsFromBinary(base + 1);
    else if ((base = V2K_StrPBrk(inText, "dD")) != nullptr)
        digits = V2K_BitsFromDecimal(base + 1);
    else if ((base = V2K_StrPBrk(inText, "oO")) != nullptr)
        digits = V2K_BitsFromOctal(base + 1);
    if (digits == nullptr)
        return nullptr;

    auto width = static_cast<int32_t>(V2K_StrLen(digits));
    char *result = nullptr;
    // A short value whose first bit is x or z is extended with that bit: "8'bx1" gives "xxxxxxx1".
    // Others are filled with '0', even when signed, or cut on the left: "4'hff" gives "1111". The
    // test for a positive width keeps an empty digit string out of this branch.
    if (width > 0 && width < size && bits_IsUnknown(digits[0])) {
        result = bits_Repeat(digits[0], size);
        for (int32_t i = 0; i < width; i++)
            result[size - width + i] = digits[i];
    } else {
        result = V2K_BitsResize(digits, size, 0);
    }
    V2K_Free(digits);
    return result;
}

// Eight bits for each character, high bit first and the first character leftmost: "A" gives
// "01000001".
char *V2K_BitsFromString(const char *inText) {
    size_t count = V2K_StrLen(inText);
    char *result = V2K_AllocZeroed(count * 8);
    for (size_t i = 0; i < count; i++) {
        auto code = static_cast<unsigned char>(inText[i]);
        for (int bit = 0; bit < 8; bit++)
            result[i * 8 + static_cast<size_t>(bit)] =
                static_cast<char>('0' + ((code >> (7 - bit)) & 1));
    }
    return result;
}

char *V2K_BitsFromInt32(int32_t inValue) {
    char *result = V2K_AllocZeroed(kDefaultWidth);
    // The unsigned copy makes the shifts below well defined for negative values; -1 gives 32 ones.
    auto value = static_cast<uint32_t>(inValue);
    for (int bit = 0; bit < kDefaultWidth; bit++)
        result[bit] = static_cast<char>('0' + ((value >> (kDefaultWidth - 1 - bit)) & 1));
    return result;
}

int32_t V2K_BitsToInt(const char *inBits, int inSigned) {
    size_t width = V2K_StrLen(inBits);
    // The low 32 bits, read as two's complement; a signed value narrower than 32 bits takes its
    // sign from its first character.
    uint32_t value = 0;
    for (size_t i = width > 32 ? width - 32 : 0; i < width; i++)
        value = (value << 1) | (inBits[i] != '0' ? 1u : 0u);
    // Signed "101" is 5 with the bits from place 3 upwards set, which is -3. The bound of 32 is
    // needed because a shift by the full width of the type is undefined, and at 32 bits the sign
    // is already in place.
    if (inSigned != 0 && width > 0 && width < 32 && inBits[0] != '0')
        value |= ~0u << width;
    return static_cast<int32_t>(value);
}

// Returns a new string that the caller frees, even when the width does not change. Bits are cut
// and added on the left: "1101" to 2 places gives "01", and "10" to 4 gives "1110" with sign
// extension and "0010" without.
char *V2K_BitsResize(const char *inBits, int32_t inWidth, int inSignExtend) {
    auto width = static_cast<int32_t>(V2K_StrLen(inBits));
    if (inWidth < 0)
        inWidth = 0;
    if (width >= inWidth)
        return V2K_StrDup(inBits + (width - inWidth));
    // An empty string has no sign to copy and is filled with '0'.
    char fill = inSignExtend != 0 && width > 0 ? inBits[0] : '0';
    char *result = bits_Repeat(fill, inWidth);
    for (int32_t i = 0; i < width; i++)
        result[inWidth - width + i] = inBits[i];
    return result;
}

char *V2K_BitsAllX(int32_t inCount) {
    return bits_Repeat('x', inCount > 0 ? inCount : 0);
}

// Anything but '0' and '1' counts, including '?' and the upper-case letters; an empty string has
// no unknown bit.
bool V2K_BitsHasUnknown(const char *inBits) {
    for (const char *bit = inBits; *bit != '\0'; bit++)
        if (*bit != '0' && *bit != '1')
            return true;
    return false;
}
