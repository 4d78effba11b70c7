/* Logic vectors of the Verilog run time: every vector net, register, parameter, sized or string
   literal and multi-bit intermediate value of generated code, with the operators of Verilog's
   four-valued expressions.

   A vector is packed: 64 positions a word in two planes, (a, b) = (0, 0) for 0, (1, 0) for 1,
   (0, 1) for Z and (1, 1) for X, position 0 the least significant element (the right index of
   the range). Strengths other than the canonical ones of each value are kept beside the words
   only while some element carries one. A part-select or port view shares its owner's storage:
   writing the view writes the owner's elements. Operators give new values with IEEE 1364's
   signedness (signed only when every operand is) and widths, except that a sum or difference
   that carries out of its width grows by one element and a product has the sum of the widths;
   generated code cuts those to the width of the expression. */
#ifndef VERILOG_DT_TEMPLATES_HPP
#define VERILOG_DT_TEMPLATES_HPP

#include <stdint.h>

#include <new>

#include "verilog_dt_basic.hpp"
#include "verilog_dt_int.hpp"

/* Sixty-four elements of a vector in their two planes. */
struct vdtLogicWord {
    uint64_t mA;
    uint64_t mB;
};

/* The signedness $signed and $unsigned give a vector. */
enum vdtSignedness { UNSIGNED = 0, SIGNED = 1 };

class vdtLogicVectorBit;

template <> class VLOGRT_EXPORT vdtLogicVector<vdtLogic> {
public:
    /* An owner's elements: mInline up to 64 of them, else a heap block; null for a view. */
    vdtLogicWord *mWords;
    /* An owner's strengths by position while one differs from its value's canonical pair. */
    vdtStrength *mStrengths;
    /* A view's owner (never itself a view); null for an owner. */
    vdtLogicVector *mSource;
    int32_t mLeft;
    int32_t mRight;
    uint32_t mWidth;
    /* A view's position 0 is its owner's position mOffset; the others follow upwards, or
       downwards for a reversed view (a part-select against the owner's direction). */
    uint32_t mOffset;
    bool mSigned;
    bool mReversed;
    /* Made by the default constructor: the first assignment gives it the source's range. */
    bool mUnsized;
    vdtLogicWord mInline;

    /* ---- Construction ---- */

    /* No range yet: one X element that the first vector assigned replaces. */
    vdtLogicVector()
        : mWords(&mInline), mStrengths(nullptr), mSource(nullptr), mLeft(0), mRight(0), mWidth(1),
          mOffset(0), mSigned(false), mReversed(false), mUnsized(true), mInline{1, 1} {}
    /* The range with every element X, or a copy of the fill. */
    vdtLogicVector(bool inSigned, long inLeft, long inRight);
    vdtLogicVector(bool inSigned, long inLeft, long inRight, const vdtLogic &inFill);
    /* The source's elements in order; the lengths must agree. */
    vdtLogicVector(bool inSigned, long inLeft, long inRight, const vdtLogicVector &inSource);
    /* One character an element, most significant first; the length must agree. */
    vdtLogicVector(bool inSigned, long inLeft, long inRight, const char *inBits);
    /* A literal: a bit string, or with inIsString a Verilog string, eight elements a
       character (the empty string is one NUL character). Unsigned. */
    explicit vdtLogicVector(const char *inText, bool inIsString = false);
    /* A copy is always a value of its own, also of a view. */
    vdtLogicVector(const vdtLogicVector &inSource);
    vdtLogicVector(vdtLogicVector &&inSource);
    /* A view of the source: with inIsSlice the elements of the source's indexes inLeft to
       inRight, else the whole source under the range given (a port). */
    vdtLogicVector(long inLeft, long inRight, vdtLogicVector &inSource, bool inIsSlice);
    /* A scalar is a one-element vector; an integer a 32-element signed one. */
    vdtLogicVector(const vdtLogic &inScalar, bool inSigned = false);
    vdtLogicVector(const vdtInteger &inInteger, bool inSigned = true);
    /* A signed vector of the least width that holds the value. */
    explicit vdtLogicVector(long inValue);
    /* $signed and $unsigned. */
    vdtLogicVector(const vdtLogicVector &inSource, bool inSigned);
    ~vdtLogicVector() {
        if (mSource == nullptr && (mWords != &mInline || mStrengths != nullptr))
            mRelease();
    }

    /* An owner of the width, range (width - 1, 0), every element 0. */
    static vdtLogicVector smSized(uint32_t inWidth, bool inSigned) {
        vdtLogicVector sized;
        sized.mUnsized = false;
        sized.mSigned = inSigned;
        sized.mLeft = static_cast<int32_t>(inWidth) - 1;
        sized.mWidth = inWidth;
        sized.mInline = {0, 0};
        if (inWidth > 64)
            sized.mAllocate(inWidth);
        return sized;
    }

    /* ---- Assignment: the target keeps its range and signedness ---- */

    /* A wider target is filled above with copies of the source's most significant element
       when the source is signed, else with 0s; a narrower one takes the least significant
       elements. A target without range takes the source's. */
    vdtLogicVector &operator=(const vdtLogicVector &inSource);
    vdtLogicVector &operator=(vdtLogicVector &&inSource);
    /* A scalar is assigned as a one-element vector (filled above with 0). */
    vdtLogicVector &operator=(const vdtLogic &inValue);
    void mAssign(const vdtLogicVector &inSource) { *this = inSource; }
    void mAssign(const vdtLogic &inValue) { *this = inValue; }
    void mAssign(const vdtInteger &inValue) { *this = vdtLogicVector(inValue); }
    /* Every element X. */
    void mAssign();

    /* ---- Elements ---- */

    int32_t LENGTH() const { return static_cast<int32_t>(mWidth); }
    int32_t MSB() const { return mLeft; }
    int32_t LSB() const { return mRight; }
    bool mIsSigned() const { return mSigned; }

    /* The position (0 the least significant) of an index of the range, -1 outside it. */
    int32_t mPositionOf(long inIndex) const {
        if (mWidth == 0)
            return -1;
        if (mLeft >= mRight)
            return inIndex < mRight || inIndex > mLeft ? -1
                                                       : static_cast<int32_t>(inIndex - mRight);
        return inIndex < mLeft || inIndex > mRight ? -1 : static_cast<int32_t>(mRight - inIndex);
    }
    /* An element by index: X outside the range, where writes do nothing. */
    vdtLogicVectorBit operator[](long inIndex);
    vdtLogic operator[](long inIndex) const;
    /* An element by position, with its strength. */
    vdtLogic mGetElement(uint32_t inPosition) const {
        if (mSource != nullptr || mStrengths != nullptr || inPosition >= mWidth)
            return mGetStoredElement(inPosition);
        const vdtLogicWord &word = mWords[inPosition / 64];
        bool a = (word.mA >> (inPosition % 64)) & 1;
        bool b = (word.mB >> (inPosition % 64)) & 1;
        return vdtLogic(b ? (a ? eLogX : eLogZ) : (a ? eLog1 : eLog0));
    }
    void mSetElement(uint32_t inPosition, const vdtLogic &inValue);

    /* ---- Conversions ---- */

    /* The 32 least significant elements as a number (X and Z count as 0), two's complement
       when signed. Each X writes 'X' and each Z 'Z' into the ambiguity letter when given. */
    int32_t mToLong(char *outAmbiguity = nullptr) const;
    /* The 64 least significant elements likewise. */
    int64_t mToInt64() const;
    /* The whole value, X and Z read as 0, two's complement when signed. */
    double mToDouble() const;
    bool mToBool() const;
    /* 1 when an element is 1, else X when one is X or Z, else 0. */
    vdtLogic mToTruth() const;
    bool mHasUnknown() const;

    /* ---- Display and the kernel ---- */

    /* The text of a format code (Z3AV_BIN_STR ... Z3AV_STRENGTH_STR, Z3AV_STR) as $display
       prints it; unpadded is the %0 form. Valid until vbtFinalize. */
    const char *mGetStr(int16_t inFormat, bool inPadded = true) const;
    /* The characters the vector holds, leading NULs left out (file names). */
    const char *mGetStr() const { return mGetStr(Z3AV_STR, false); }
    void mGetValue(s_Z3AVValue *ioValue) const;
    unsigned long mGetStringValue(char *outText, unsigned long inSize) const;
    bool mIsUpdating(const vdtLogicVector &inValue) const;
    /* The transition index of the table of vdtLogic that picks the delay of a change: 13 when
       the value does not change, else one that ends in the new value (0, 1, X or Z when the
       new value is all Z, not all Z but holding X or Z, 0 or non-zero). */
    static int16_t smGetTransition(const vdtLogicVector &inOld, const vdtLogicVector &inNew);

    /* ---- Storage ---- */

    uint32_t mWordCount() const { return (mWidth + 63) / 64; }
    /* The elements as packed words, position 0 in bit 0 of the first word and every bit above
       the width 0: an owner's own words, or a view's read into the scratch given. */
    const vdtLogicWord *mReadWords(vdtLogicVector &ioScratch) const;
    /* Writes the packed words (bits above the width ignored) and canonical strengths. */
    void mWriteWords(const vdtLogicWord *inWords);

private:
    vdtLogic mGetStoredElement(uint32_t inPosition) const;
    void mAllocate(uint32_t inWidth);
    void mRelease();
    void mSetRange(long inLeft, long inRight);
    /* Takes the source's range, signedness and elements into an owner without storage. */
    void mCopyFrom(const vdtLogicVector &inSource);
    void mAssignFitted(const vdtLogicVector &inSource);
    void mCopyStrengthsFrom(const vdtLogicVector &inSource, uint32_t inCount);
};

/* An element of a vector named by an index: the element's value, which assignment writes back
   into the vector. */
class VLOGRT_EXPORT vdtLogicVectorBit : public vdtLogic {
public:
    vdtLogicVector<vdtLogic> *mVector;
    int32_t mPosition;

    vdtLogicVectorBit(vdtLogicVector<vdtLogic> *inVector, int32_t inPosition)
        : vdtLogic(inPosition < 0 ? vctLogicX : inVector->mGetElement(inPosition)),
          mVector(inVector), mPosition(inPosition) {}
    vdtLogicVectorBit(const vdtLogicVectorBit &inOther) = default;

    vdtLogicVectorBit &operator=(const vdtLogic &inValue) {
        vdtLogic::operator=(inValue);
        if (mPosition >= 0)
            mVector->mSetElement(static_cast<uint32_t>(mPosition), inValue);
        return *this;
    }
    vdtLogicVectorBit &operator=(const vdtLogicVectorBit &inValue) {
        return *this = static_cast<const vdtLogic &>(inValue);
    }
    void mAssign(const vdtLogic &inValue) { *this = inValue; }
    void mAssign(const vdtLogicVector<vdtLogic> &inValue) { *this = vdtLogic(inValue); }
    void mAssign(const vdtInteger &inValue) { *this = vdtLogic(inValue); }
};

inline vdtLogicVectorBit vdtLogicVector<vdtLogic>::operator[](long inIndex) {
    return vdtLogicVectorBit(this, mPositionOf(inIndex));
}

inline vdtLogic vdtLogicVector<vdtLogic>::operator[](long inIndex) const {
    int32_t position = mPositionOf(inIndex);
    return position < 0 ? vctLogicX : mGetElement(static_cast<uint32_t>(position));
}

/* ---- Operators. A scalar operand is a one-element unsigned vector, an integer a 32-element
   signed one. X or Z in an operand of + - * / % ** gives all X; so does a zero divisor. ---- */

VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator+(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator-(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator-(const vdtLogicVector<vdtLogic> &inA);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator*(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
/* Quotient toward zero, remainder with the dividend's sign; width the wider operand's. */
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator/(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator%(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
/* inA ** inB: the base's width times the exponent (within a limit), cut modulo that width,
   signed when the base is; a negative exponent gives 0, 1 or +-1 (X for a zero base). */
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mPwrOp(const vdtLogicVector<vdtLogic> &inA,
                                              const vdtLogicVector<vdtLogic> &inB);

/* Relations: X when an element is X or Z. */
VLOGRT_EXPORT vdtLogic operator<(const vdtLogicVector<vdtLogic> &inA,
                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic operator<=(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic operator>(const vdtLogicVector<vdtLogic> &inA,
                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic operator>=(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);
/* 0 when two known elements differ, else X when an element is X or Z, else 1. */
VLOGRT_EXPORT vdtLogic operator==(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic operator!=(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic mCaseEqual(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic mCaseNotEqual(const vdtLogicVector<vdtLogic> &inA,
                                     const vdtLogicVector<vdtLogic> &inB);
/* casex ('x') and casez ('z') item matching. */
VLOGRT_EXPORT vdtLogic mCaseEqualXZ(const vdtLogicVector<vdtLogic> &inA,
                                    const vdtLogicVector<vdtLogic> &inB, char inMode);

VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator~(const vdtLogicVector<vdtLogic> &inA);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator&(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator|(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator^(const vdtLogicVector<vdtLogic> &inA,
                                                 const vdtLogicVector<vdtLogic> &inB);

VLOGRT_EXPORT vdtLogic mReductionAndOp(const vdtLogicVector<vdtLogic> &inA);
VLOGRT_EXPORT vdtLogic mReductionOrOp(const vdtLogicVector<vdtLogic> &inA);
VLOGRT_EXPORT vdtLogic mReductionXorOp(const vdtLogicVector<vdtLogic> &inA);
inline vdtLogic mReductionNandOp(const vdtLogicVector<vdtLogic> &inA) {
    return ~mReductionAndOp(inA);
}
inline vdtLogic mReductionNorOp(const vdtLogicVector<vdtLogic> &inA) {
    return ~mReductionOrOp(inA);
}
inline vdtLogic mReductionXnorOp(const vdtLogicVector<vdtLogic> &inA) {
    return ~mReductionXorOp(inA);
}

/* Logical operators on the truth values of their operands. */
VLOGRT_EXPORT vdtLogic operator!(const vdtLogicVector<vdtLogic> &inA);
VLOGRT_EXPORT vdtLogic operator&&(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogic operator||(const vdtLogicVector<vdtLogic> &inA,
                                  const vdtLogicVector<vdtLogic> &inB);

/* Shifts keep the width and signedness of inA. An amount holding X or Z gives all X; one not
   below the width (or with an element at 32 or above set) leaves only the fill, which is 0
   except for the arithmetic right shift of a signed vector (its sign element). */
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator<<(const vdtLogicVector<vdtLogic> &inA,
                                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> operator>>(const vdtLogicVector<vdtLogic> &inA,
                                                  const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mArithLeftShiftOp(const vdtLogicVector<vdtLogic> &inA,
                                                         const vdtLogicVector<vdtLogic> &inB);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mArithRightShiftOp(const vdtLogicVector<vdtLogic> &inA,
                                                          const vdtLogicVector<vdtLogic> &inB);

/* inX's elements above inY's, unsigned; and inCount copies of inX (none for a count below 1,
   which only a concatenation may hold). */
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mConcatOp(const vdtLogicVector<vdtLogic> &inX,
                                                 const vdtLogicVector<vdtLogic> &inY);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mConcatNOp(long inCount,
                                                  const vdtLogicVector<vdtLogic> &inX);

/* The value at an expression's width and signedness, as generated code converts an operand or
   cuts a carry: its least significant elements, or extended above with copies of its most
   significant element when inSigned, else with 0s. */
inline vdtLogicVector<vdtLogic> mResizeOp(const vdtLogicVector<vdtLogic> &inA, long inWidth,
                                          bool inSigned) {
    vdtLogicVector<vdtLogic> sized(inSigned, inWidth - 1, 0);
    sized = vdtLogicVector<vdtLogic>(inA, inSigned);
    return sized;
}

/* A condition holding a 1 selects the first value, one of only 0s the second; otherwise the
   two are merged element by element (equal known elements stay, the others become X). The
   result has the wider value's width. */
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mConditionalOp(const vdtLogicVector<vdtLogic> &inCondition,
                                                      const vdtLogicVector<vdtLogic> &inTrue,
                                                      const vdtLogicVector<vdtLogic> &inFalse);
VLOGRT_EXPORT vdtLogicVector<vdtLogic> mConditionalOp(const vdtLogic &inCondition,
                                                      const vdtLogicVector<vdtLogic> &inTrue,
                                                      const vdtLogicVector<vdtLogic> &inFalse);
VLOGRT_EXPORT vdtLogic mConditionalOp(const vdtLogicVector<vdtLogic> &inCondition,
                                      const vdtLogic &inTrue, const vdtLogic &inFalse);

/* ---- Vectors of integers and reals ---- */

/* Elements by position: position 0 is the left index. An owner holds one block of elements; a
   slice (a part of another vector) or an alias (another vector under a range of its own) shows
   the other's elements and owns nothing. Generated code names the value form vdtScalarArray. */
template <class T> class vdtArithVector {
public:
    /* One pointer per position; null before the storage is made. */
    T **mArray;
    int32_t mLeft;
    int32_t mRight;
    bool mSlice;
    bool mAlias;
    /* The pointer array is the vector's own, the elements another's. */
    bool mBorrowed;

    vdtArithVector()
        : mArray(nullptr), mLeft(0), mRight(0), mSlice(false), mAlias(false), mBorrowed(false) {}
    vdtArithVector(long inLeft, long inRight) : vdtArithVector() {
        mLeft = static_cast<int32_t>(inLeft);
        mRight = static_cast<int32_t>(inRight);
        mAllocate();
    }
    /* A view of the source: with inIsSlice its indexes inLeft to inRight, else the whole of it
       under this range. */
    vdtArithVector(long inLeft, long inRight, vdtArithVector &inSource, bool inIsSlice)
        : vdtArithVector() {
        mLeft = static_cast<int32_t>(inLeft);
        mRight = static_cast<int32_t>(inRight);
        int32_t first = inIsSlice ? inSource.mPositionOf(inLeft) : 0;
        int32_t last = inIsSlice ? inSource.mPositionOf(inRight) : inSource.LENGTH() - 1;
        if (first < 0 || last < 0 || (last > first ? last - first : first - last) + 1 != LENGTH()) {
            WriteStrBuf("view of length %ld on a vector of length %ld", static_cast<long>(LENGTH()),
                        static_cast<long>(inSource.LENGTH()));
            throw vdtError(GetStrBuf());
        }
        if (first <= last) {
            mArray = inSource.mArray + first;
            (inIsSlice ? mSlice : mAlias) = true;
            return;
        }
        // Against the source's direction: pointers of its own, in reverse.
        mArray = smPointers(LENGTH());
        for (int32_t position = 0; position < LENGTH(); position++)
            mArray[position] = inSource.mArray[first - position];
        mBorrowed = true;
    }
    /* An owner's copy has storage of its own; a view's copy is the same view. */
    vdtArithVector(const vdtArithVector &inOther) : vdtArithVector() {
        mLeft = inOther.mLeft;
        mRight = inOther.mRight;
        if (inOther.mSlice || inOther.mAlias) {
            mArray = inOther.mArray;
            mSlice = inOther.mSlice;
            mAlias = inOther.mAlias;
            return;
        }
        if (inOther.mArray == nullptr)
            return;
        mAllocate();
        for (int32_t position = 0; position < LENGTH(); position++)
            *mArray[position] = *inOther.mArray[position];
    }
    ~vdtArithVector() {
        if (mSlice || mAlias || mArray == nullptr)
            return;
        if (!mBorrowed)
            delete[] mArray[0];
        delete[] mArray;
    }

    /* Copies the elements position by position, as many as both have. */
    vdtArithVector &operator=(const vdtArithVector &inOther) {
        if (this == &inOther)
            return *this;
        if (mArray == nullptr && !mSlice && !mAlias) {
            mLeft = inOther.mLeft;
            mRight = inOther.mRight;
            mAllocate();
        }
        int32_t count = LENGTH() < inOther.LENGTH() ? LENGTH() : inOther.LENGTH();
        for (int32_t position = 0; position < count && inOther.mArray != nullptr; position++)
            *mArray[position] = *inOther.mArray[position];
        return *this;
    }
    void mAssign(const vdtArithVector &inOther) { *this = inOther; }

    int32_t LENGTH() const { return (mLeft > mRight ? mLeft - mRight : mRight - mLeft) + 1; }
    int32_t MSB() const { return mLeft; }
    int32_t LSB() const { return mRight; }
    /* The position of an index, -1 outside the range. */
    int32_t mPositionOf(long inIndex) const {
        long position = mLeft <= mRight ? inIndex - mLeft : mLeft - inIndex;
        return position < 0 || position >= LENGTH() ? -1 : static_cast<int32_t>(position);
    }
    /* The element of an index; outside the range an element that reads T's default and loses
       what is written to it. */
    T &operator[](long inIndex) {
        int32_t position = mPositionOf(inIndex);
        if (position < 0 || mArray == nullptr) {
            static T outside;
            outside = T();
            return outside;
        }
        return *mArray[position];
    }
    T &mElement(int32_t inPosition) const { return *mArray[inPosition]; }

private:
    static T **smPointers(int32_t inCount) {
        T **pointers = new (std::nothrow) T *[static_cast<size_t>(inCount)];
        if (pointers == nullptr)
            smOutOfMemory(inCount);
        return pointers;
    }
    /* Storage for a vector that has none. */
    void mAllocate() {
        T *block = new (std::nothrow) T[static_cast<size_t>(LENGTH())];
        if (block == nullptr)
            smOutOfMemory(LENGTH());
        mArray = new (std::nothrow) T *[static_cast<size_t>(LENGTH())];
        if (mArray == nullptr) {
            delete[] block;
            smOutOfMemory(LENGTH());
        }
        for (int32_t position = 0; position < LENGTH(); position++)
            mArray[position] = &block[position];
    }
    [[noreturn]] static void smOutOfMemory(long inLength) {
        WriteStrBuf("unable to allocate %ld pointer array elements", inLength);
        throw vdtError(GetStrBuf());
    }
};

template <class T> using vdtScalarArray = vdtArithVector<T>;

/* Element by element by position, into a vector indexed 0 to length - 1; vectors of different
   lengths throw "Illegal arithmetic operation on vectors with different size". The product is
   the sum of the elements' products. The run time carries them for vdtInteger and vdtReal. */
template <class T>
vdtArithVector<T> operator+(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB);
template <class T>
vdtArithVector<T> operator-(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB);
template <class T> vdtArithVector<T> operator-(const vdtArithVector<T> &inA);
template <class T> T operator*(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB);

#endif
