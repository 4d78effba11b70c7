// Constant values: their texts, bits, integers and reals.
#include "verilog_compiler/tree/values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/bits.h"

namespace {

// The factor of a scale letter right behind a real number, or 1.
double values_ScaleFactor(char inLetter) {
    // Case matters: 'M' is 1e6 but 'm' is 1e-3, while both cases of K mean 1e3. The default also
    // covers the end of the text, so a plain number is multiplied by 1.
    switch (inLetter) {
    case 'T':
        return 1e12;
    case 'G':
        return 1e9;
    case 'M':
        return 1e6;
    case 'K':
    case 'k':
        return 1e3;
    case 'm':
        return 1e-3;
    case 'u':
        return 1e-6;
    case 'n':
        return 1e-9;
    case 'p':
        return 1e-12;
    case 'f':
        return 1e-15;
    case 'a':
        return 1e-18;
    default:
        return 1.0;
    }
}

// The text of a double: up to 75 significant digits, so that it reads back as the same value;
// a text without point gets ".0" so that it reads as a real.
char *values_RealText(double inValue) {
    // 128 bytes hold the longest "%.75g" form: sign, 75 digits, point and an exponent such as
    // e-308 take about 82 characters.
    char buffer[128];
    snprintf(buffer, sizeof buffer, "%.75g", inValue);
    if (V2K_StrChr(buffer, '.') != nullptr)
        return V2K_StrDup(buffer);
    return V2K_StrConcat(buffer, ".0");
}

} // namespace

// A null text is held as "", so values built this way have a non-null mText that the string and
// number routines can read.
V2K_TextValue::V2K_TextValue(const char *inText)
    : mText(V2K_StrDup(inText != nullptr ? inText : "")) {}

V2K_TextValue::~V2K_TextValue() {
    // This also frees texts passed in through Adopt, so an adopted text must come from the
    // allocator that V2K_Free serves.
    V2K_Free(mText);
}

char *V2K_TextValue::toString() const {
    return V2K_StrDup(mText);
}

void V2K_TextValue::write(V2K_TextSink &ioSink) const {
    ioSink.printf(" %s ", mText);
}

char *V2K_StringValue::bits(int *outSigned) const {
    // String literals count as unsigned. A caller that needs just the bits may pass null.
    if (outSigned != nullptr)
        *outSigned = 0;
    return V2K_BitsFromString(mText);
}

V2K_ConstValue *V2K_StringValue::clone() const {
    return new V2K_StringValue(mText);
}

void V2K_StringValue::write(V2K_TextSink &ioSink) const {
    ioSink.printf(" \"%s\" ", mText);
}

// The width is the number of bit characters: "1010" gives "4'b1010", or "4'sb1010" when signed.
V2K_BasedValue *V2K_BasedValue::fromBits(const char *inBits, bool inSigned) {
    size_t width = V2K_StrLen(inBits);
    size_t size = width + 16;
    char *text = V2K_AllocZeroed(size);
    snprintf(text, size + 1, inSigned ? "%zu'sb%s" : "%zu'b%s", width, inBits);
    // Adopt hands the buffer to the value, which frees it in its destructor; no second copy is
    // made.
    return new V2K_BasedValue(text, Adopt{});
}

int32_t V2K_BasedValue::intValue() const {
    int isSignedValue = 0;
    char *value = bits(&isSignedValue);
    if (value == nullptr)
        return 0;
    // One unknown digit makes the whole value 0, so 4'b10x1 gives 0. The signedness found by
    // bits() goes into the conversion.
    int32_t result = V2K_BitsHasUnknown(value) ? 0 : V2K_BitsToInt(value, isSignedValue);
    V2K_Free(value);
    return result;
}

char *V2K_BasedValue::bits(int *outSigned) const {
    // The local flag gives the parser a valid target even when the caller passed null.
    int isSignedValue = 0;
    char *result = V2K_BitsFromNumber(mText, &isSignedValue);
    if (outSigned != nullptr)
        *outSigned = isSignedValue;
    return result;
}

// 'bx gives true; 4'bx has a width and 'bxx a second digit, so both give false.
bool V2K_BasedValue::isUnsizedXZ() const {
    if (mText[0] != '\'' || (mText[1] != 'b' && mText[1] != 'B') || mText[3] != '\0')
        return false;
    return V2K_StrChr("xXzZ", mText[2]) != nullptr && mText[2] != '\0';
}

V2K_ConstValue *V2K_BasedValue::clone() const {
    return new V2K_BasedValue(mText);
}

bool V2K_BasedValue::isSigned() const {
    // No digit of a Verilog base is an s, so an s in the text can come only from the base, as in
    // 4'sb1010.
    return V2K_StrPBrk(mText, "sS") != nullptr;
}

// The base starts with a null text because the digits are printed only in the body. 16 bytes are
// enough for "-2147483648" and its end.
V2K_IntegerValue::V2K_IntegerValue(int32_t inValue) : V2K_TextValue(nullptr, Adopt{}) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%d", inValue);
    mText = V2K_StrDup(buffer);
}

int32_t V2K_IntegerValue::intValue() const {
    return V2K_ParseDecimal(mText);
}

char *V2K_IntegerValue::bits(int *outSigned) const {
    if (outSigned != nullptr)
        *outSigned = 1;
    return V2K_BitsFromInt32(intValue());
}

V2K_ConstValue *V2K_IntegerValue::clone() const {
    // Cloning goes through the text and not the number, so a literal keeps its spelling.
    return new V2K_IntegerValue(mText);
}

V2K_RealValue::V2K_RealValue(double inValue) : V2K_TextValue(values_RealText(inValue), Adopt{}) {}

int32_t V2K_RealValue::intValue() const {
    double value = std::round(realValue());
    // Outside the 32-bit range the conversion keeps the low 32 bits, as integers do.
    if (!std::isfinite(value))
        return 0;
    // fmod first brings the value into the range of int64_t, since casting a larger double is
    // undefined. 4294967301.0 becomes 5, and 3000000000.0 wraps to -1294967296.
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<int64_t>(std::fmod(value, 4294967296.0))));
}

double V2K_RealValue::realValue() const {
    char *end = nullptr;
    // strtod leaves end at the first character behind the number: "2.5k" gives 2.5 with end at
    // 'k', hence 2500. Without a number the value is 0 whatever the letter.
    double value = strtod(mText, &end);
    return end != nullptr ? value * values_ScaleFactor(*end) : value;
}

V2K_ConstValue *V2K_RealValue::clone() const {
    return new V2K_RealValue(mText);
}

char *V2K_RealValue::toString() const {
    char buffer[512];
    // The scaled value is printed, so "2.5k" gives "2500.000000". The largest double needs about
    // 317 characters here.
    snprintf(buffer, sizeof buffer, "%f", realValue());
    return V2K_StrDup(buffer);
}

V2K_MinTypMaxValue::V2K_MinTypMaxValue(const V2K_ConstValue &inMin, const V2K_ConstValue &inTyp,
                                       const V2K_ConstValue &inMax)
    : mMin(inMin.clone()), mTyp(inTyp.clone()), mMax(inMax.clone()) {}

V2K_MinTypMaxValue::~V2K_MinTypMaxValue() {
    delete mMax;
    delete mTyp;
    delete mMin;
}

V2K_ConstValue *V2K_MinTypMaxValue::clone() const {
    return new V2K_MinTypMaxValue(*mMin, *mTyp, *mMax);
}

void V2K_MinTypMaxValue::write(V2K_TextSink &ioSink) const {
    // Each part writes its own blanks, so 1, 2 and 3 come out as " 1  :  2  :  3 ".
    mMin->write(ioSink);
    ioSink.printf(" : ");
    mTyp->write(ioSink);
    ioSink.printf(" : ");
    mMax->write(ioSink);
}

char *V2K_MinTypMaxValue::toString() const {
    char *minimum = mMin->toString();
    char *typical = mTyp->toString();
    char *maximum = mMax->toString();
    char *result = V2K_StrConcat(minimum, ":", typical, ":", maximum);
    V2K_Free(maximum);
    V2K_Free(typical);
    V2K_Free(minimum);
    return result;
}

V2K_ConstValueList::~V2K_ConstValueList() {
    // The test lowers i before the body uses it, so the unsigned index covers count - 1 down to 0
    // and an empty list runs no step.
    for (size_t i = mValues.count(); i-- > 0;)
        delete at(i);
}

V2K_ConstValue *V2K_ConstValueList::clone() const {
    auto *copy = new V2K_ConstValueList();
    // The copy is deep. Elements are used without a null test, here as in write and toString, so
    // append needs a non-null value.
    for (size_t i = 0; i < count(); i++)
        copy->append(at(i)->clone());
    return copy;
}

void V2K_ConstValueList::write(V2K_TextSink &ioSink) const {
    ioSink.printf("{");
    for (size_t i = 0; i < count(); i++) {
        if (i > 0)
            ioSink.printf(", ");
        at(i)->write(ioSink);
    }
    ioSink.printf("}");
}

char *V2K_ConstValueList::toString() const {
    char *result = V2K_StrDup("{");
    for (size_t i = 0; i < count(); i++) {
        char *element = at(i)->toString();
        char *joined = V2K_StrConcat(result, i > 0 ? "," : "", element, nullptr, nullptr);
        // Both inputs are freed only after the join has read them. The integers 1 and 2 end as
        // "{1,2}", and an empty list as "{}".
        V2K_Free(element);
        V2K_Free(result);
        result = joined;
    }
    char *closed = V2K_StrConcat(result, "}");
    V2K_Free(result);
    return closed;
}
