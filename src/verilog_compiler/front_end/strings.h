// The compiler's string functions, integer helpers, the math wrappers of the constant
// evaluator and interned strings. Every new string comes from V2K_AllocZeroed.
#pragma once

#include <cstddef>
#include <cstdint>

size_t V2K_StrLen(const char *inText);
// A new copy; null for null.
char *V2K_StrDup(const char *inText);
// A new string holding the parts in order; null parts are empty.
char *V2K_StrConcat(const char *inA, const char *inB);
char *V2K_StrConcat(const char *inA, const char *inB, const char *inC);
char *V2K_StrConcat(const char *inA, const char *inB, const char *inC, const char *inD,
                    const char *inE);
// Copy over and append in place; both give the destination.
char *V2K_StrCopy(char *outText, const char *inText);
char *V2K_StrCat(char *ioText, const char *inText);
// -1, 0 or 1 by the first differing byte, compared as unsigned 8-bit values.
int V2K_StrCmp(const char *inA, const char *inB);
// 0 when equal ignoring case.
int V2K_StrICmp(const char *inA, const char *inB);
// First occurrence of a text, a character, any of a set of characters; null when absent.
const char *V2K_StrStr(const char *inText, const char *inWanted);
const char *V2K_StrChr(const char *inText, int inCharacter);
const char *V2K_StrPBrk(const char *inText, const char *inSet);
// The value of a decimal text with optional leading blanks and one leading sign; -1 on any
// other character (a trailing blank too); 0 for an empty text.
int32_t V2K_ParseDecimal(const char *inText);

int32_t V2K_IntAbs(int32_t inValue);
// The number of halvings until the value is at most 1.
int32_t V2K_Log2Floor(int32_t inValue);
// 2 to the n by n doublings (1 for n <= 0), in 32-bit arithmetic.
int32_t V2K_Pow2(int32_t inExponent);
bool V2K_IsPowerOf2(int32_t inValue);
// 10 to the n by n multiplications, in 32-bit arithmetic.
int32_t V2K_Pow10(int32_t inExponent);

double V2K_Fabs(double inX);
double V2K_Ceil(double inX);
double V2K_Floor(double inX);
double V2K_Exp(double inX);
double V2K_Ln(double inX);
double V2K_Log10(double inX);
double V2K_Pow(double inX, double inY);
double V2K_Sqrt(double inX);
double V2K_Sin(double inX);
double V2K_Cos(double inX);
double V2K_Tan(double inX);
double V2K_Asin(double inX);
double V2K_Acos(double inX);
double V2K_Atan(double inX);
double V2K_Atan2(double inY, double inX);
double V2K_Sinh(double inX);
double V2K_Cosh(double inX);
double V2K_Tanh(double inX);
double V2K_Asinh(double inX);
double V2K_Acosh(double inX);
double V2K_Atanh(double inX);

// A handle on the one stored copy of a text: two handles are equal exactly when their texts
// are. Stored copies live in the system heap for the whole run, so handles stay valid across
// sessions and allocators.
class V2K_InternedString {
public:
    V2K_InternedString() = default;
    explicit V2K_InternedString(const char *inText);
    // The texts joined (the second to fifth may be null).
    V2K_InternedString(const char *inA, const char *inB, const char *inC = nullptr,
                       const char *inD = nullptr, const char *inE = nullptr);

    const char *text() const { return mText; }
    bool isNull() const { return mText == nullptr; }
    bool operator==(const V2K_InternedString &inOther) const { return mText == inOther.mText; }

private:
    const char *mText = nullptr;
};
