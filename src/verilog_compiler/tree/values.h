// Constant values: the results of constant evaluation and the values of literals held by
// V2K_VALUE nodes. Every value holds a text (kinds 0 to 3) or owned parts (kinds 4 and 5);
// vector values are bit strings computed from the text on demand.
#pragma once

#include <cstdint>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/arrays.h"

class V2K_TextSink;

enum V2K_ValueKind : int {
    V2K_VALUE_STRING = 0,
    V2K_VALUE_BASED = 1,
    V2K_VALUE_INTEGER = 2,
    V2K_VALUE_REAL = 3,
    V2K_VALUE_MINTYPMAX = 4,
    V2K_VALUE_LIST = 5,
    // An expression without constant value.
    V2K_VALUE_NONSTATIC = 6,
};

class V2K_ConstValue : public V2K_Allocated {
public:
    V2K_ConstValue() = default;
    virtual ~V2K_ConstValue() = default;
    V2K_ConstValue(const V2K_ConstValue &) = delete;
    V2K_ConstValue &operator=(const V2K_ConstValue &) = delete;

    virtual int32_t intValue() const = 0;
    // A new bit string and its signedness, or null when the value has no bit form.
    virtual char *bits(int *outSigned) const = 0;
    virtual double realValue() const = 0;
    // The unsized all-x or all-z based literal ('bx, 'bz), which takes a wider context's width.
    virtual bool isUnsizedXZ() const { return false; }
    virtual int valueKind() const = 0;
    virtual V2K_ConstValue *clone() const = 0;
    virtual bool isSigned() const = 0;
    // The value as Verilog text.
    virtual void write(V2K_TextSink &ioSink) const = 0;
    // The held text, null for the composite kinds.
    virtual const char *text() const { return nullptr; }
    // A new string: the text (kinds 0 to 2), the real with "%f", "a:b:c", "{a,b}".
    virtual char *toString() const = 0;
};

// A value held as one owned text.
class V2K_TextValue : public V2K_ConstValue {
public:
    ~V2K_TextValue() override;
    const char *text() const override { return mText; }
    char *toString() const override;
    // " %s ".
    void write(V2K_TextSink &ioSink) const override;

protected:
    explicit V2K_TextValue(const char *inText);
    // Takes the text over.
    struct Adopt {};
    V2K_TextValue(char *inText, Adopt) : mText(inText) {}

    char *mText;
};

class V2K_StringValue : public V2K_TextValue {
public:
    explicit V2K_StringValue(const char *inText) : V2K_TextValue(inText) {}
    int32_t intValue() const override { return 0; }
    char *bits(int *outSigned) const override;
    double realValue() const override { return 0.0; }
    int valueKind() const override { return V2K_VALUE_STRING; }
    V2K_ConstValue *clone() const override;
    bool isSigned() const override { return false; }
    void write(V2K_TextSink &ioSink) const override;
};

class V2K_BasedValue : public V2K_TextValue {
public:
    // A literal as written, or a result text "%d'b%s" / "%d'sb%s".
    explicit V2K_BasedValue(const char *inText) : V2K_TextValue(inText) {}
    // The text made from a width, bits and signedness.
    static V2K_BasedValue *fromBits(const char *inBits, bool inSigned);

    // 0 when the bits hold x or z, else their low 32 bits.
    int32_t intValue() const override;
    char *bits(int *outSigned) const override;
    double realValue() const override { return intValue(); }
    bool isUnsizedXZ() const override;
    int valueKind() const override { return V2K_VALUE_BASED; }
    V2K_ConstValue *clone() const override;
    bool isSigned() const override;

private:
    using V2K_TextValue::V2K_TextValue;
};

class V2K_IntegerValue : public V2K_TextValue {
public:
    explicit V2K_IntegerValue(const char *inText) : V2K_TextValue(inText) {}
    explicit V2K_IntegerValue(int32_t inValue);
    int32_t intValue() const override;
    // 32 bits, signed.
    char *bits(int *outSigned) const override;
    double realValue() const override { return intValue(); }
    int valueKind() const override { return V2K_VALUE_INTEGER; }
    V2K_ConstValue *clone() const override;
    bool isSigned() const override { return true; }
};

class V2K_RealValue : public V2K_TextValue {
public:
    explicit V2K_RealValue(const char *inText) : V2K_TextValue(inText) {}
    // The value printed with up to 75 significant digits, so that it reads back exactly; a text
    // without point gets ".0" (3 gives "3.0").
    explicit V2K_RealValue(double inValue);
    // The whole value rounded half away from zero.
    int32_t intValue() const override;
    char *bits(int *) const override { return nullptr; }
    // The number, scaled by a scale letter right behind it (k, M, u, ...).
    double realValue() const override;
    int valueKind() const override { return V2K_VALUE_REAL; }
    V2K_ConstValue *clone() const override;
    bool isSigned() const override { return true; }
    char *toString() const override;
};

class V2K_MinTypMaxValue : public V2K_ConstValue {
public:
    // Takes clones of the three.
    V2K_MinTypMaxValue(const V2K_ConstValue &inMin, const V2K_ConstValue &inTyp,
                       const V2K_ConstValue &inMax);
    explicit V2K_MinTypMaxValue(const V2K_ConstValue &inAll)
        : V2K_MinTypMaxValue(inAll, inAll, inAll) {}
    ~V2K_MinTypMaxValue() override;

    int32_t intValue() const override { return mTyp->intValue(); }
    char *bits(int *outSigned) const override { return mTyp->bits(outSigned); }
    double realValue() const override { return mTyp->realValue(); }
    int valueKind() const override { return V2K_VALUE_MINTYPMAX; }
    V2K_ConstValue *clone() const override;
    bool isSigned() const override { return mTyp->isSigned(); }
    void write(V2K_TextSink &ioSink) const override;
    char *toString() const override;
    const V2K_ConstValue &minimum() const { return *mMin; }
    const V2K_ConstValue &typical() const { return *mTyp; }
    const V2K_ConstValue &maximum() const { return *mMax; }

private:
    V2K_ConstValue *mMin;
    V2K_ConstValue *mTyp;
    V2K_ConstValue *mMax;
};

class V2K_ConstValueList : public V2K_ConstValue {
public:
    V2K_ConstValueList() = default;
    ~V2K_ConstValueList() override;

    int32_t intValue() const override { return 0; }
    char *bits(int *) const override { return nullptr; }
    double realValue() const override { return 0.0; }
    int valueKind() const override { return V2K_VALUE_LIST; }
    V2K_ConstValue *clone() const override;
    bool isSigned() const override { return false; }
    void write(V2K_TextSink &ioSink) const override;
    char *toString() const override;

    // Takes the value over.
    void append(V2K_ConstValue *inValue) { mValues.append(inValue); }
    size_t count() const { return mValues.count(); }
    const V2K_ConstValue *at(size_t inIndex) const {
        return static_cast<const V2K_ConstValue *>(mValues.at(inIndex));
    }

private:
    V2K_PtrArray mValues{2};
};
