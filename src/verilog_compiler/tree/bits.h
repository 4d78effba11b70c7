// Four-state bit strings: a NUL-terminated text of '0', '1', 'x' and 'z' (upper-case 'X' and 'Z'
// are read the same), most significant bit first; its width is its length. Every operation
// gives a new string from V2K_Malloc that the caller frees and leaves its operands unchanged.
// The conversions from literal texts and integers live here; the arithmetic joins them.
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
