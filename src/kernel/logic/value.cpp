// Tagged values: unset values, equality, copies, the conversions between nine-valued logic
// codes and strength ranges, and the text of a value.
#include "kernel/logic/value.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/logic/signal.h"

namespace {

// The range check against this limit also comes before any abs or negation, so neither can
// overflow.
constexpr int32_t kStrengthLimit = 9; // the conversion table covers strengths -9..9

struct T_StrengthTriple {
    int32_t mLevel;
    int32_t mMin;
    int32_t mMax;
};

// Logic code to (level, min, max), by code 0..8.
constexpr T_StrengthTriple kLogToStrength[] = {
    {Z3AV_LOGIC_X, -7, 7},  {Z3AV_LOGIC_X, -7, 7}, {Z3AV_LOGIC_0, -7, -7},
    {Z3AV_LOGIC_1, 7, 7},   {Z3AV_LOGIC_Z, -1, 1}, {Z3AV_LOGIC_X, -6, 6},
    {Z3AV_LOGIC_0, -6, -6}, {Z3AV_LOGIC_1, 6, 6},  {Z3AV_LOGIC_X, -7, 7},
};

// Indexed by logic code from 0 to 7; the don't-care code has no letter here.
constexpr const char *kLetters[] = {"U", "X", "0", "1", "Z", "W", "L", "H"};

// The logic code a strength range amounts to.
int32_t strengthRangeCode(int32_t inMin, int32_t inMax) {
    // A range with an end outside the limits is X, whatever its other end is.
    if (inMin < -kStrengthLimit || inMin > kStrengthLimit || inMax < -kStrengthLimit ||
        inMax > kStrengthLimit)
        return Z3AV_LOGIC_X;
    const int32_t magnitude = abs(inMax);
    // Both ends equal means one definite strength: -7 gives 0, 7 gives 1, -6 gives L and 6 gives
    // H. Strengths of -1, 0, 1 and 9 fall through to the tests below.
    if (inMin == inMax) {
        if (inMin == -8 || inMin == -7)
            return Z3AV_LOGIC_0;
        if (inMin == 7 || inMin == 8)
            return Z3AV_LOGIC_1;
        if (inMin >= -6 && inMin <= -2)
            return Z3AV_LOGIC_L;
        if (inMin >= 2 && inMin <= 6)
            return Z3AV_LOGIC_H;
    }
    // A symmetric range of middling strength is a weak unknown: (-6, 6) gives W, while (-7, 7) is
    // too strong for it and ends as X.
    if (inMin == -inMax && magnitude >= 2 && magnitude <= 6)
        return Z3AV_LOGIC_W;
    // Both ends need a magnitude of 1, so (-1, 1) is Z but (0, 0) is X.
    if (abs(inMin) == 1 && magnitude == 1)
        return Z3AV_LOGIC_Z;
    return Z3AV_LOGIC_X;
}

bool isValueKind(int16_t inKind) {
    // The test relies on the value kinds being numbered in one run from Z3AV_LOG to Z3AV_STRENGTH.
    return inKind >= Z3AV_LOG && inKind <= Z3AV_STRENGTH;
}

void valueCopyText(char *outTarget, const char *inSource) {
    // Longer texts than a kernel buffer holds are cut rather than written past its end.
    snprintf(outTarget, kValueTextSize, "%s", inSource);
}

// Reads a signal's value through its hook; a signal without one gives its stored value.
s_Z3AVValue readSignal(const T_LogicSignal *inSignal) {
    // The hook works on a copy that already carries the signal's type, so the stored value is not
    // replaced by a reading.
    s_Z3AVValue value = inSignal->mValue;
    if (inSignal->mView.mGetValue == nullptr)
        return value;
    // A STR reading needs a buffer of its own.
    static char sText[kValueTextSize];
    // Without this the hook would write into the signal's stored text. The buffer is static, so a
    // STR result lasts until the next such reading and must not be freed.
    if (value.mZ3AVType == Z3AV_STR) {
        sText[0] = '\0';
        value._Z3AV_STR = sText;
    }
    inSignal->mView.mGetValue(inSignal->mView.mHandle, &value);
    return value;
}

void strengthPairOf(const s_Z3AVValue &inValue, T_StrengthPair *ioPair) {
    // A value of another type, or a LOG code out of range, leaves the pair untouched, so callers
    // should set it beforehand.
    if (inValue.mZ3AVType == Z3AV_STRENGTH) {
        *ioPair = {inValue._Z3AV_STRENGTHMIN, inValue._Z3AV_STRENGTHMAX};
    } else if (inValue.mZ3AVType == Z3AV_LOG && inValue._Z3AV_LOG >= 0 &&
               inValue._Z3AV_LOG <= Z3AV_LOGIC_DONTCARE) {
        s_Z3AVValue strength{};
        Z3AV_ConvertLog2Strength(&inValue, &strength);
        *ioPair = {strength._Z3AV_STRENGTHMIN, strength._Z3AV_STRENGTHMAX};
    }
}

char firstLetterOf(const s_Z3AVValue &inValue) {
    // The buffer starts empty, so a value that has no text gives '\0'. Cutting long text does no
    // harm, as one character is used: an integer -12 gives '-'.
    char text[10] = "";
    Z3AV_GetStringValue(&inValue, text, sizeof text);
    return text[0];
}

} // namespace

void Z3AV_ResetValue(s_Z3AVValue *ioValue) {
    if (ioValue == nullptr)
        return;
    // The type must be set before the call, since it selects which unset value is written and is
    // itself left alone.
    switch (ioValue->mZ3AVType) {
    case Z3AV_LOG:
        ioValue->_Z3AV_LOG = Z3AV_LOGIC_X;
        break;
    case Z3AV_ENUM:
    case Z3AV_INT:
        // The lowest integer stands for unset, as the most negative double does for reals.
        ioValue->_Z3AV_INT = INT32_MIN;
        break;
    case Z3AV_REAL:
        ioValue->_Z3AV_REAL = -DBL_MAX;
        break;
    case Z3AV_STR:
        // A value that already has a buffer keeps it, emptied.
        if (ioValue->_Z3AV_STR != nullptr)
            ioValue->_Z3AV_STR[0] = '\0';
        else
            ioValue->_Z3AV_STR = static_cast<char *>(calloc(kValueTextSize, 1));
        // The buffer made here belongs to the value, and whoever owns the value must free it. A
        // STR pointer must thus be null or a real buffer on entry.
        break;
    case Z3AV_STRENGTH:
        ioValue->_Z3AV_STRENGTHLEVEL = Z3AV_LOGIC_X;
        ioValue->_Z3AV_STRENGTHMIN = Z3AV_STRENGTH_STRONG0;
        ioValue->_Z3AV_STRENGTHMAX = Z3AV_STRENGTH_STRONG1;
        break;
    default:
        break;
    }
}

int16_t Z3AV_IsEqual(const s_Z3AVValue *inA, const s_Z3AVValue *inB) {
    // Values of different types are unequal even when they mean the same level, such as a LOG 1
    // and a STRENGTH 1.
    if (inA == nullptr || inB == nullptr || inA->mZ3AVType != inB->mZ3AVType)
        return 0;
    switch (inA->mZ3AVType) {
    case Z3AV_LOG:
    case Z3AV_ENUM:
    case Z3AV_INT:
        return inA->_Z3AV_INT == inB->_Z3AV_INT;
    case Z3AV_REAL:
        // Reals are compared exactly, with no tolerance.
        return inA->_Z3AV_REAL == inB->_Z3AV_REAL;
    case Z3AV_STR:
        // Two null texts do not count as equal.
        return inA->_Z3AV_STR != nullptr && inB->_Z3AV_STR != nullptr &&
               strcmp(inA->_Z3AV_STR, inB->_Z3AV_STR) == 0;
    case Z3AV_STRENGTH:
        return inA->_Z3AV_STRENGTHLEVEL == inB->_Z3AV_STRENGTHLEVEL &&
               inA->_Z3AV_STRENGTHMIN == inB->_Z3AV_STRENGTHMIN &&
               inA->_Z3AV_STRENGTHMAX == inB->_Z3AV_STRENGTHMAX;
    default:
        return 0;
    }
}

void Z3AV_CopyValue(s_Z3AVValue *ioTarget, const s_Z3AVValue *inSource) {
    if (ioTarget == nullptr || inSource == nullptr)
        return;
    // The source's type picks the payload to copy, but the target's type is not changed. The
    // caller must see to it that the two agree.
    switch (inSource->mZ3AVType) {
    case Z3AV_LOG:
    case Z3AV_ENUM:
    case Z3AV_INT:
        ioTarget->_Z3AV_INT = inSource->_Z3AV_INT;
        break;
    case Z3AV_REAL:
        ioTarget->_Z3AV_REAL = inSource->_Z3AV_REAL;
        break;
    case Z3AV_STR:
        // Only a STR target has a text buffer; any other target's payload is no pointer.
        if (ioTarget->mZ3AVType == Z3AV_STR && ioTarget->_Z3AV_STR != nullptr &&
            inSource->_Z3AV_STR != nullptr)
            valueCopyText(ioTarget->_Z3AV_STR, inSource->_Z3AV_STR);
        break;
    case Z3AV_STRENGTH:
        ioTarget->_Z3AV_STRENGTHLEVEL = inSource->_Z3AV_STRENGTHLEVEL;
        ioTarget->_Z3AV_STRENGTHMIN = inSource->_Z3AV_STRENGTHMIN;
        ioTarget->_Z3AV_STRENGTHMAX = inSource->_Z3AV_STRENGTHMAX;
        break;
    default:
        break;
    }
}

void Z3AV_ConvertLog2Strength(const s_Z3AVValue *inValue, s_Z3AVValue *outValue) {
    if (inValue == nullptr || outValue == nullptr)
        return;
    const int32_t code = inValue->_Z3AV_LOG; // read first: the two may be one record
    // The type changes even for a code outside the table; the strength fields then keep what they
    // held.
    outValue->mZ3AVType = Z3AV_STRENGTH;
    if (code < 0 || code > Z3AV_LOGIC_DONTCARE)
        return;
    // Code 6, for example, becomes level 0 with the range -6 to -6, and strengthRangeCode turns
    // that range back into L. Codes 0 and 8 do not survive the round trip: both come back as X.
    const T_StrengthTriple &triple = kLogToStrength[code];
    outValue->_Z3AV_STRENGTHLEVEL = triple.mLevel;
    outValue->_Z3AV_STRENGTHMIN = triple.mMin;
    outValue->_Z3AV_STRENGTHMAX = triple.mMax;
}

void Z3AV_ConvertStrength2Log(const s_Z3AVValue *inValue, s_Z3AVValue *outValue) {
    if (inValue == nullptr || outValue == nullptr)
        return;
    // The code is worked out before anything is written, so input and output may be one record.
    // The level is not consulted, just the range.
    const int32_t code = strengthRangeCode(inValue->_Z3AV_STRENGTHMIN, inValue->_Z3AV_STRENGTHMAX);
    outValue->mZ3AVType = Z3AV_LOG;
    outValue->_Z3AV_LOG = code;
}

int16_t Z3AV_GetStringValue(const s_Z3AVValue *inValue, char *outBuffer, int32_t inSize) {
    // The buffer is left untouched when the call returns 0, so callers that read it regardless
    // must empty it first.
    if (inValue == nullptr || outBuffer == nullptr || inSize <= 0 ||
        !isValueKind(inValue->mZ3AVType))
        return 0;
    switch (inValue->mZ3AVType) {
    case Z3AV_LOG:
    case Z3AV_STRENGTH:
        snprintf(outBuffer, static_cast<size_t>(inSize), "%s",
                 logic_LogicCodeLetter(inValue->_Z3AV_LOG));
        break;
    case Z3AV_ENUM:
    case Z3AV_INT:
        snprintf(outBuffer, static_cast<size_t>(inSize), "%d", inValue->_Z3AV_INT);
        break;
    case Z3AV_REAL:
        snprintf(outBuffer, static_cast<size_t>(inSize), "%g", inValue->_Z3AV_REAL);
        break;
    default: // Z3AV_STR
        if (inValue->_Z3AV_STR == nullptr)
            return 0;
        snprintf(outBuffer, static_cast<size_t>(inSize), "%s", inValue->_Z3AV_STR);
        break;
    }
    return 1;
}

const char *logic_LogicCodeLetter(int32_t inCode) {
    // The result is a constant string that must not be freed; a code outside 0 to 7, don't-care
    // included, gives "?".
    return inCode >= 0 && inCode <= Z3AV_LOGIC_H ? kLetters[inCode] : "?";
}

int16_t logic_StrengthPairDiffers(const T_StrengthPair &inA, const T_StrengthPair &inB) {
    return inA.mMin != inB.mMin || inA.mMax != inB.mMax;
}

void logic_ValueFromStrengthPair(s_Z3AVValue *outValue, const T_StrengthPair &inPair) {
    // The level comes from where the range lies, with -1 to 1 as the undriven zone: (-6, 6) gives
    // X, (-6, 0) gives 0, (-1, 1) gives Z and (0, 5) gives 1. Weak ranges get plain levels, unlike
    // in strengthRangeCode.
    int32_t level = Z3AV_LOGIC_1;
    if (inPair.mMin < -1)
        level = inPair.mMax > 1 ? Z3AV_LOGIC_X : Z3AV_LOGIC_0;
    else if (inPair.mMin <= 1)
        level = inPair.mMax > 1 ? Z3AV_LOGIC_1 : Z3AV_LOGIC_Z;
    outValue->mZ3AVType = Z3AV_STRENGTH;
    outValue->_Z3AV_STRENGTHLEVEL = level;
    outValue->_Z3AV_STRENGTHMIN = inPair.mMin;
    outValue->_Z3AV_STRENGTHMAX = inPair.mMax;
}

void logic_GetSignalStrengthPair(int32_t inSignal, T_StrengthPair *ioPair) {
    // This reads the value saved with the operating point and calls no hook. An index outside the
    // table leaves the pair as it was.
    if (const T_LogicSignal *signal = logic_GetSignal(inSignal))
        strengthPairOf(signal->mSnapshot, ioPair);
}

void logic_ReadSignalStrengthPair(int32_t inSignal, T_StrengthPair *ioPair) {
    // This asks the signal's hook for its present value, where logic_GetSignalStrengthPair uses
    // the saved one.
    if (const T_LogicSignal *signal = logic_GetSignal(inSignal))
        strengthPairOf(readSignal(signal), ioPair);
}

char logic_GetSignalText(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    return signal != nullptr ? firstLetterOf(signal->mSnapshot) : '\0';
}

s_Z3AVValue logic_ReadSignalValue(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    // An unknown index gives a zeroed value. A STR result points to a buffer the caller does not
    // own.
    return signal != nullptr ? readSignal(signal) : s_Z3AVValue{};
}

char logic_ReadSignalText(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    return signal != nullptr ? firstLetterOf(readSignal(signal)) : '\0';
}

void value_Store(s_Z3AVValue *ioOwned, const s_Z3AVValue *inValue) {
    if (inValue->mZ3AVType != Z3AV_STR) {
        // The old text is freed before the record is overwritten, or its pointer would be lost.
        value_Release(ioOwned);
        *ioOwned = *inValue;
        return;
    }
    if (ioOwned->mZ3AVType != Z3AV_STR) {
        ioOwned->mZ3AVType = Z3AV_STR;
        // The payload of another type is no pointer, so it is cleared before the test below can
        // take it for a buffer.
        ioOwned->_Z3AV_STR = nullptr;
    }
    if (ioOwned->_Z3AV_STR == nullptr)
        ioOwned->_Z3AV_STR = static_cast<char *>(calloc(kValueTextSize, 1));
    // An existing buffer is reused. The pointers are compared because copying a text onto itself
    // is undefined for snprintf, and a null source leaves the old text in place.
    if (ioOwned->_Z3AV_STR != nullptr && inValue->_Z3AV_STR != nullptr &&
        ioOwned->_Z3AV_STR != inValue->_Z3AV_STR)
        valueCopyText(ioOwned->_Z3AV_STR, inValue->_Z3AV_STR);
}

void value_Release(s_Z3AVValue *ioOwned) {
    if (ioOwned->mZ3AVType == Z3AV_STR) {
        free(ioOwned->_Z3AV_STR);
        // The null pointer makes a second release harmless and lets value_Store allocate a new
        // buffer, since the type remains STR.
        ioOwned->_Z3AV_STR = nullptr;
    }
}

s_Z3AVValue value_ForLanguage(const s_Z3AVValue &inValue, int32_t inLanguage) {
    // The copy is shallow: a STR result shares its text with the input, so it must not be released
    // separately.
    s_Z3AVValue converted = inValue;
    // The language is tested as a bit, so a combined mask works too. Values other than LOG and
    // STRENGTH pass through unchanged.
    if (inValue.mZ3AVType == Z3AV_STRENGTH && (inLanguage & LANG_VHDL) != 0)
        Z3AV_ConvertStrength2Log(&inValue, &converted);
    else if (inValue.mZ3AVType == Z3AV_LOG && (inLanguage & LANG_VERILOG) != 0)
        Z3AV_ConvertLog2Strength(&inValue, &converted);
    return converted;
}

s_Z3AVValue value_Strength(int32_t inCode, int32_t inMin, int32_t inMax) {
    // The level is taken as given and is not checked against the range.
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_STRENGTH;
    value._Z3AV_STRENGTHLEVEL = inCode;
    value._Z3AV_STRENGTHMIN = inMin;
    value._Z3AV_STRENGTHMAX = inMax;
    return value;
}
