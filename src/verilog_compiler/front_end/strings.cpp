// String functions, integer helpers, math wrappers and the global string table.
#include "verilog_compiler/front_end/strings.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/hash_tables.h"

namespace {

// Adds up the lengths first so that one allocation holds the whole result, then copies the parts
// one behind another. The parts "ab", null and "c" give length 3 and the text "abc".
char *strings_Join(const char *const *inParts, size_t inCount) {
    size_t length = 0;
    for (size_t i = 0; i < inCount; i++)
        length += V2K_StrLen(inParts[i]);
    char *text = V2K_AllocZeroed(length);
    char *end = text;
    for (size_t i = 0; i < inCount; i++) {
        size_t part = V2K_StrLen(inParts[i]);
        // An empty part may be a null pointer, which memcpy must not be given even for 0 bytes.
        if (part > 0)
            memcpy(end, inParts[i], part);
        end += part;
    }
    return text;
}

// The string table: made on first use, its size depending on which constructor came first
// (the single-text one is used for every name of the sources).
V2K_HashSet *sStringTable = nullptr;

V2K_HashSet &strings_Table(size_t inBuckets) {
    // Only the call that makes the table uses inBuckets; later calls get the existing table
    // whatever they pass.
    if (sStringTable == nullptr) {
        void *place = malloc(sizeof(V2K_HashSet));
        if (place == nullptr)
            V2K_OutOfMemory();
        // The table outlives every allocator the sessions install: it uses the system heap.
        sStringTable = ::new (place)
            V2K_HashSet(V2K_StrEqual, V2K_HashString, inBuckets, V2K_TableStorage::SYSTEM);
    }
    return *sStringTable;
}

// Copies inLength + 1 bytes, so inText must have its terminating NUL at inLength. The copy comes
// from malloc because a key of the table has to outlive the session allocators, just as the table
// does.
char *strings_SystemCopy(const char *inText, size_t inLength) {
    auto *copy = static_cast<char *>(malloc(inLength + 1));
    if (copy == nullptr)
        V2K_OutOfMemory();
    memcpy(copy, inText, inLength + 1);
    return copy;
}

} // namespace

// Null counts as length 0 here, while strlen itself needs a real string; strings_Join relies on
// this for null parts.
size_t V2K_StrLen(const char *inText) {
    return inText != nullptr ? strlen(inText) : 0;
}

char *V2K_StrDup(const char *inText) {
    return inText != nullptr ? strings_Join(&inText, 1) : nullptr;
}

char *V2K_StrConcat(const char *inA, const char *inB) {
    const char *parts[] = {inA, inB};
    return strings_Join(parts, 2);
}

char *V2K_StrConcat(const char *inA, const char *inB, const char *inC) {
    const char *parts[] = {inA, inB, inC};
    return strings_Join(parts, 3);
}

char *V2K_StrConcat(const char *inA, const char *inB, const char *inC, const char *inD,
                    const char *inE) {
    const char *parts[] = {inA, inB, inC, inD, inE};
    return strings_Join(parts, 5);
}

// The caller provides room for the text and its NUL. Neither pointer may be null, and the two
// texts must not overlap.
char *V2K_StrCopy(char *outText, const char *inText) {
    return strcpy(outText, inText);
}

// ioText must already be terminated and have room for both texts and one NUL; strcat walks to its
// end on each call.
char *V2K_StrCat(char *ioText, const char *inText) {
    return strcat(ioText, inText);
}

int V2K_StrCmp(const char *inA, const char *inB) {
    // strcmp promises only the sign of its result, so the value is reduced to exactly -1, 0 or 1.
    int difference = strcmp(inA, inB);
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// Unlike V2K_StrCmp, the result is not reduced to -1, 0 or 1: only its sign may be used.
int V2K_StrICmp(const char *inA, const char *inB) {
    return strcasecmp(inA, inB);
}

const char *V2K_StrStr(const char *inText, const char *inWanted) {
    return strstr(inText, inWanted);
}

// Searching for character 0 finds the terminating NUL and so does not give null.
const char *V2K_StrChr(const char *inText, int inCharacter) {
    return strchr(inText, inCharacter);
}

const char *V2K_StrPBrk(const char *inText, const char *inSet) {
    return strpbrk(inText, inSet);
}

// Reads the digits from the last to the first, each with a weight ten times the one before. For
// "-42" the value goes 2, then 42, and the sign at index 0 makes it -42. A text too large for 32
// bits wraps: "4294967297" gives 1.
int32_t V2K_ParseDecimal(const char *inText) {
    while (*inText == ' ')
        inText++;
    size_t length = strlen(inText);
    // Unsigned arithmetic wraps like the 32-bit original instead of overflowing.
    uint32_t value = 0;
    uint32_t weight = 1;
    for (size_t i = length; i-- > 0;) {
        char character = inText[i];
        if (character >= '0' && character <= '9') {
            value += static_cast<uint32_t>(character - '0') * weight;
            weight *= 10;
        } else if ((character == '-' || character == '+') && i == 0) {
            // The sign is reached last, when all digits are summed, so negating here finishes the
            // value.
            if (character == '-')
                value = 0 - value;
        } else {
            // The text "-1" gives the same result, so a caller cannot tell the two apart by the
            // value alone.
            return -1;
        }
    }
    return static_cast<int32_t>(value);
}

// Negates in unsigned arithmetic because negating the lowest int32_t would overflow; that one
// value comes back unchanged and still negative.
int32_t V2K_IntAbs(int32_t inValue) {
    return inValue < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(inValue)) : inValue;
}

// For 10 the halvings give 5, 2, 1, so the result is 3. Zero and negative values skip the loop and
// give 0.
int32_t V2K_Log2Floor(int32_t inValue) {
    int32_t halvings = 0;
    while (inValue > 1) {
        inValue /= 2;
        halvings++;
    }
    return halvings;
}

// Exponent 31 gives the lowest int32_t, and from 32 on the doublings have wrapped to 0.
int32_t V2K_Pow2(int32_t inExponent) {
    uint32_t value = 1;
    for (int32_t i = 0; i < inExponent; i++)
        value *= 2;
    return static_cast<int32_t>(value);
}

// Rounds down to a power of two and compares: 8 gives 3 and then 8 again, while 12 also gives 3
// and then 8, which differs.
bool V2K_IsPowerOf2(int32_t inValue) {
    return inValue > 0 && inValue == V2K_Pow2(V2K_Log2Floor(inValue));
}

// Exponent 9 is the last whose result fits; exponent 10 wraps to 1410065408. Zero and negative
// exponents give 1.
int32_t V2K_Pow10(int32_t inExponent) {
    uint32_t value = 1;
    for (int32_t i = 0; i < inExponent; i++)
        value *= 10;
    return static_cast<int32_t>(value);
}

double V2K_Fabs(double inX) {
    return std::fabs(inX);
}
double V2K_Ceil(double inX) {
    return std::ceil(inX);
}
double V2K_Floor(double inX) {
    return std::floor(inX);
}
double V2K_Exp(double inX) {
    return std::exp(inX);
}
// The natural logarithm; V2K_Log10 is the one to base 10.
double V2K_Ln(double inX) {
    return std::log(inX);
}
double V2K_Log10(double inX) {
    return std::log10(inX);
}
double V2K_Pow(double inX, double inY) {
    return std::pow(inX, inY);
}
double V2K_Sqrt(double inX) {
    return std::sqrt(inX);
}
double V2K_Sin(double inX) {
    return std::sin(inX);
}
double V2K_Cos(double inX) {
    return std::cos(inX);
}
double V2K_Tan(double inX) {
    return std::tan(inX);
}
double V2K_Asin(double inX) {
    return std::asin(inX);
}
double V2K_Acos(double inX) {
    return std::acos(inX);
}
double V2K_Atan(double inX) {
    return std::atan(inX);
}
// The ordinate comes first, as in std::atan2; the signs of both arguments choose the quadrant.
double V2K_Atan2(double inY, double inX) {
    return std::atan2(inY, inX);
}
double V2K_Sinh(double inX) {
    return std::sinh(inX);
}
double V2K_Cosh(double inX) {
    return std::cosh(inX);
}
double V2K_Tanh(double inX) {
    return std::tanh(inX);
}
double V2K_Asinh(double inX) {
    return std::asinh(inX);
}
double V2K_Acosh(double inX) {
    return std::acosh(inX);
}
double V2K_Atanh(double inX) {
    return std::atanh(inX);
}

V2K_InternedString::V2K_InternedString(const char *inText) {
    V2K_HashSet &table = strings_Table(65535);
    // Looks the text up by content and shares the stored pointer, which is what lets operator==
    // compare addresses only.
    if (V2K_HashEntry *stored = table.find(inText)) {
        mText = static_cast<const char *>(stored->mKey);
        return;
    }
    mText = strings_SystemCopy(inText, strlen(inText));
    // The failed search above stands in for the check; inserting without it could store a text
    // twice and make equal handles differ.
    table.insertWithoutCheck(mText);
}

V2K_InternedString::V2K_InternedString(const char *inA, const char *inB, const char *inC,
                                       const char *inD, const char *inE) {
    V2K_HashSet &table = strings_Table(1);
    // The joined text serves only as a search key. On a miss the table gets its own system-heap
    // copy, so the joined one can be freed on both paths.
    char *joined = V2K_StrConcat(inA, inB, inC, inD, inE);
    if (V2K_HashEntry *stored = table.find(joined)) {
        mText = static_cast<const char *>(stored->mKey);
    } else {
        mText = strings_SystemCopy(joined, strlen(joined));
        table.insertWithoutCheck(mText);
    }
    V2K_Free(joined);
}
