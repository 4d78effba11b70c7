// The operators of logic vectors: Verilog's four-valued expressions on packed planes. An
// operation is signed only when all its operands are; operands are brought to the working width
// by their sign when it is signed, else by 0s.
#include <string.h>

#include <algorithm>
#include <memory>

#include "runtime.h"

using V = vdtLogicVector<vdtLogic>;
using vlogrt::bitAt;
using vlogrt::fitted;
using vlogrt::topMask;
using vlogrt::wordsFor;

namespace {

// Bases of ** above this width are cut to it: the result would be cut to its expression's
// width by generated code anyway, and 2 ** 1000000 must not take the machine's memory.
constexpr uint64_t kPowerWidthLimit = 4096;

// Operands are judged as the caller passed them. One unsigned operand makes the whole operation
// unsigned, so a negative partner is then extended by 0s and read as a large number.
bool sBothSigned(const V &inA, const V &inB) {
    return inA.mSigned && inB.mSigned;
}

// The element X has its bit set in both planes. The fill stops at the width, so bits above it in
// the top word stay clear, as the whole-word tests in this code expect.
V sAllX(uint32_t inWidth, bool inSigned) {
    V result = V::smSized(inWidth, inSigned);
    vlogrt::fillRange(result.mWords, 0, inWidth, eLogX);
    return result;
}

// Cuts an owner to fewer elements, clearing what lies above them.
inline void sTruncate(V &ioVector, uint32_t inWidth) {
    // Callers also pass the width the vector already has, just to clear the stray bits that
    // carries or inverted words leave above it. sIsZero, sCompareUnsigned and T_Operands::unknown
    // look at whole words and would take such bits for elements.
    ioVector.mWidth = inWidth;
    ioVector.mLeft = static_cast<int32_t>(inWidth) - 1;
    // A vector without elements has no top word, and the index below would wrap around.
    if (inWidth == 0)
        return;
    vdtLogicWord &top = ioVector.mWords[wordsFor(inWidth) - 1];
    top.mA &= topMask(inWidth);
    top.mB &= topMask(inWidth);
}

// ---- Two's-complement arithmetic on the a planes of known values, modulo 2^(64 count) ----

void sAdd(vdtLogicWord *outSum, const vdtLogicWord *inX, const vdtLogicWord *inY, uint32_t inCount,
          bool inSubtract) {
    // Subtraction is x + ~y + 1, and the starting carry supplies the 1. The carry out of the last
    // word is dropped, so a negative difference wraps. Each word is read before it is written, so
    // outSum may be the same array as inX, as in sDivide.
    unsigned __int128 carry = inSubtract ? 1 : 0;
    for (uint32_t k = 0; k < inCount; k++) {
        uint64_t y = inSubtract ? ~inY[k].mA : inY[k].mA;
        carry += static_cast<unsigned __int128>(inX[k].mA) + y;
        outSum[k] = {static_cast<uint64_t>(carry), 0};
        carry >>= 64;
    }
}

// Inverts and adds 1 in place, with the 1 entering as the first carry. Bits above the vector's
// width get inverted too, so callers follow up with sTruncate. The b plane is left alone; the
// value must be known.
void sNegate(vdtLogicWord *ioValue, uint32_t inCount) {
    unsigned __int128 carry = 1;
    for (uint32_t k = 0; k < inCount; k++) {
        carry += ~ioValue[k].mA;
        ioValue[k].mA = static_cast<uint64_t>(carry);
        carry >>= 64;
    }
}

// Schoolbook multiplication that drops partial products beyond inCount words. The output is
// cleared before the inputs are read, so it must not share an array with either of them; mPwrOp
// keeps a second vector for this reason.
void sMultiply(vdtLogicWord *outProduct, const vdtLogicWord *inX, const vdtLogicWord *inY,
               uint32_t inCount) {
    std::fill(outProduct, outProduct + inCount, vdtLogicWord{0, 0});
    for (uint32_t i = 0; i < inCount; i++) {
        if (inX[i].mA == 0)
            continue;
        unsigned __int128 carry = 0;
        for (uint32_t j = 0; i + j < inCount; j++) {
            // The sum cannot overflow 128 bits: (2^64 - 1)^2 plus two more values of at most 2^64
            // - 1 comes to exactly 2^128 - 1.
            carry += static_cast<unsigned __int128>(inX[i].mA) * inY[j].mA + outProduct[i + j].mA;
            outProduct[i + j].mA = static_cast<uint64_t>(carry);
            carry >>= 64;
        }
    }
}

int sCompareUnsigned(const vdtLogicWord *inX, const vdtLogicWord *inY, uint32_t inCount) {
    // The highest word that differs decides, so the scan runs from the top down. The loop test
    // decrements after comparing, which lets the unsigned index stop cleanly at 0.
    for (uint32_t k = inCount; k-- > 0;)
        if (inX[k].mA != inY[k].mA)
            return inX[k].mA < inY[k].mA ? -1 : 1;
    return 0;
}

bool sIsZero(const vdtLogicWord *inX, uint32_t inCount) {
    for (uint32_t k = 0; k < inCount; k++)
        if (inX[k].mA != 0)
            return false;
    return true;
}

// Unsigned long division of the width's elements; the divisor is not zero.
void sDivide(const V &inX, const V &inY, V &outQuotient, V &outRemainder) {
    uint32_t width = inX.mWidth;
    uint32_t count = inX.mWordCount();
    // A single word leaves the work to the machine's division. sDivideOrModulo has already turned
    // away a zero divisor, which would trap here.
    if (count == 1) {
        outQuotient.mWords[0].mA = inX.mWords[0].mA / inY.mWords[0].mA;
        outRemainder.mWords[0].mA = inX.mWords[0].mA % inY.mWords[0].mA;
        return;
    }
    vdtLogicWord *remainder = outRemainder.mWords;
    // Binary long division from the highest dividend bit down. Quotient and remainder must come in
    // as 0, since bits are only set or shifted into them. The remainder is below the divisor
    // before each step, so after doubling and adding a bit it is below twice the divisor, and one
    // subtraction restores the rule. For 7 / 2 the remainders run 1, 1, 1 and the quotient bits 0,
    // 1, 1.
    for (uint32_t position = width; position-- > 0;) {
        // remainder = remainder * 2 + the next dividend bit; a bit shifted out of the words
        // makes it larger than any divisor.
        bool overflow = (remainder[count - 1].mA >> 63) != 0;
        for (uint32_t k = count; k-- > 0;)
            remainder[k].mA = (remainder[k].mA << 1) | (k > 0 ? remainder[k - 1].mA >> 63 : 0);
        remainder[0].mA |= (inX.mWords[position / 64].mA >> (position % 64)) & 1;
        if (overflow || sCompareUnsigned(remainder, inY.mWords, count) >= 0) {
            // When a bit was shifted out, the words hold the remainder less 2^(64 count). The
            // subtraction wraps by the same amount, so the stored difference is still right.
            sAdd(remainder, remainder, inY.mWords, count, true);
            outQuotient.mWords[position / 64].mA |= 1ULL << (position % 64);
        }
    }
}

// The known value of the element at a position (X and Z as 0).
bool sBit(const V &inOwner, uint32_t inPosition) {
    return bitAt(inOwner.mWords, inPosition) == eLog1;
}

// Both operands of a binary operator at its working width, as packed words: an owner of that
// width read in place, others fitted into words of this object (up to 64 elements) or into
// blocks of their own. A signed working width extends them by their sign.
class T_Operands {
public:
    // The initializer list sets the width and signedness before the constructor's body calls fit,
    // which reads both.
    uint32_t mWidth;
    bool mSigned;
    // These point into the operand itself, into mSmallX and mSmallY, or into the blocks below. The
    // operands must therefore outlive this object, and the object must stay where it was built.
    const vdtLogicWord *mX;
    const vdtLogicWord *mY;

    T_Operands(const V &inA, const V &inB, uint32_t inWidth, bool inSigned)
        : mWidth(inWidth), mSigned(inSigned) {
        mX = fit(inA, mSmallX, mWideX);
        mY = fit(inB, mSmallY, mWideY);
    }
    uint32_t count() const { return wordsFor(mWidth); }
    // Tests whole words without a mask, relying on clear bits above the width. One X or Z in
    // either operand is enough, which is the rule for arithmetic and ordering; the bitwise
    // operators and equality look at single elements instead.
    bool unknown() const {
        for (uint32_t k = 0; k < count(); k++)
            if ((mX[k].mB | mY[k].mB) != 0)
                return true;
        return false;
    }

private:
    vdtLogicWord mSmallX;
    vdtLogicWord mSmallY;
    std::unique_ptr<vdtLogicWord[]> mWideX;
    std::unique_ptr<vdtLogicWord[]> mWideY;

    const vdtLogicWord *fit(const V &inVector, vdtLogicWord &ioSmall,
                            std::unique_ptr<vdtLogicWord[]> &ioWide) {
        // Reading in place needs both conditions: a vector with a source does not keep its
        // elements in its own words, and another width would need extending.
        if (inVector.mSource == nullptr && inVector.mWidth == mWidth)
            return inVector.mWords;
        if (mWidth <= 64) {
            ioSmall =
                vlogrt::fitWord(vlogrt::smallWord(inVector), inVector.mWidth, mWidth, mSigned);
            return &ioSmall;
        }
        // The block belongs to the unique_ptr and is freed with this object, so the returned
        // pointer is good for as long as the T_Operands lives.
        ioWide.reset(vlogrt::allocate<vdtLogicWord>(count()));
        V scratch;
        vlogrt::fitWords(inVector.mReadWords(scratch), inVector.mWidth, ioWide.get(), mWidth,
                         mSigned);
        return ioWide.get();
    }
};

// Whether some element of the vector carries a strength of its own.
bool sHasStrengths(const V &inVector) {
    // For a vector with a source the answer comes from the source's whole array, so it can be yes
    // even if the selected elements have nothing special. That costs a slower path but loses no
    // strength.
    return (inVector.mSource ? inVector.mSource->mStrengths : inVector.mStrengths) != nullptr;
}

// A result of at most 64 elements.
V sWordResult(uint32_t inWidth, bool inSigned, vdtLogicWord inWord) {
    // Writes the inline word directly, which is why the width may not exceed 64. The mask lets
    // callers pass words with stray high bits, such as the all-ones fill of sShift.
    V result = V::smSized(inWidth, inSigned);
    result.mInline = {inWord.mA & topMask(inWidth), inWord.mB & topMask(inWidth)};
    return result;
}

// Vectors of at most 64 known elements are the usual operands of generated code: they are
// computed on as plain numbers.
struct T_Plain {
    // The value holds just the vector's own elements, not yet extended. Extension waits for
    // extended, because whether to use the sign depends on the other operand as well.
    uint64_t mValue = 0;
    uint32_t mWidth = 0;
    bool mSigned = false;

    // The value extended to a width of at most 64.
    uint64_t extended(uint32_t inWidth, bool inSignExtend) const {
        return vlogrt::fitWord({mValue, 0}, mWidth, inWidth, inSignExtend).mA;
    }
};

// Gives false for more than 64 elements or for an X or Z. outPlain is then untouched or holds the
// a plane of a partly unknown value, so callers must not use it after a false result.
bool sPlain(const V &inVector, T_Plain &outPlain) {
    if (inVector.mWidth > 64)
        return false;
    vdtLogicWord word = vlogrt::smallWord(inVector);
    outPlain = {word.mA, inVector.mWidth, inVector.mSigned};
    return word.mB == 0;
}

// Both operands plain.
bool sPlain(const V &inA, const V &inB, T_Plain &outA, T_Plain &outB) {
    return sPlain(inA, outA) && sPlain(inB, outB);
}

// The sum or difference of numbers of the width plus one, with the element that carries kept
// only when the value needs it.
V sSumResult(uint64_t inSum, uint32_t inWidth, bool inSigned) {
    // The true result fits in inWidth + 1 elements. Unsigned 3-element 7 + 1 gives 1000: the top
    // bit is set, so the result has 4 elements. Signed 3 + 1 gives 0100: the top bit differs from
    // the one below, which would read as the sign if the result were cut to 3, so it also grows.
    // Signed 1 + 1 gives 0010 and stays at 3.
    uint64_t sum = inSum & topMask(inWidth + 1);
    bool top = (sum >> inWidth) & 1;
    bool grows = inSigned ? inWidth > 0 && top != ((sum >> (inWidth - 1)) & 1) : top;
    return sWordResult(grows ? inWidth + 1 : inWidth, inSigned, {sum, 0});
}

V sAddOrSubtract(const V &inA, const V &inB, bool inSubtract) {
    bool isSigned = sBothSigned(inA, inB);
    uint32_t width = std::max(inA.mWidth, inB.mWidth);
    // Computed one element wider: the carry (or borrow) of unsigned operands, the true sign of
    // signed ones.
    T_Plain a, b;
    // The width must be below 64 because the sum is computed with one element more, and that still
    // has to fit the word.
    if (width < 64 && sPlain(inA, inB, a, b)) {
        uint64_t x = a.extended(width + 1, isSigned);
        uint64_t y = b.extended(width + 1, isSigned);
        return sSumResult(inSubtract ? x - y : x + y, width, isSigned);
    }
    T_Operands operands(inA, inB, width + 1, isSigned);
    // An unknown operand gives X at the plain width, without the additional element.
    if (operands.unknown())
        return sAllX(width, isSigned);
    if (width < 64) {
        uint64_t x = operands.mX[0].mA;
        uint64_t y = operands.mY[0].mA;
        return sSumResult(inSubtract ? x - y : x + y, width, isSigned);
    }
    // The same growth rule as in sSumResult, carried out on several words. The carry is read from
    // position width before the result is cut back, so the order of the steps matters.
    V result = V::smSized(width + 1, isSigned);
    sAdd(result.mWords, operands.mX, operands.mY, result.mWordCount(), inSubtract);
    sTruncate(result, width + 1);
    bool top = sBit(result, width);
    bool grows = isSigned ? width > 0 && top != sBit(result, width - 1) : top;
    if (!grows)
        sTruncate(result, width);
    return result;
}

// The operand's value at the width, and whether it was negative (then its magnitude is kept).
bool sMagnitude(V &ioValue, bool inSigned) {
    // The most negative value is its own negation, but sDivide reads it as unsigned: 4-element
    // 1000 stands for -8 and stays 1000, which is the right magnitude 8.
    if (!inSigned || ioValue.mWidth == 0 || !sBit(ioValue, ioValue.mWidth - 1))
        return false;
    sNegate(ioValue.mWords, ioValue.mWordCount());
    sTruncate(ioValue, ioValue.mWidth);
    return true;
}

// Divides magnitudes and puts the sign back afterwards. Signed -7 / 2 becomes 7 / 2 with quotient
// 3 and remainder 1, then -3 or -1. A zero divisor gives X, as does any unknown element in either
// operand.
V sDivideOrModulo(const V &inA, const V &inB, bool inModulo) {
    bool isSigned = sBothSigned(inA, inB);
    uint32_t width = std::max(inA.mWidth, inB.mWidth);
    if (inA.mHasUnknown() || inB.mHasUnknown())
        return sAllX(width, isSigned);
    // These are copies, since sMagnitude negates them in place. They are extended to the common
    // width first, so that the sign sits in the top element of both.
    V x = fitted(inA, width, isSigned);
    V y = fitted(inB, width, isSigned);
    if (sIsZero(y.mWords, y.mWordCount()))
        return sAllX(width, isSigned);
    bool negativeX = sMagnitude(x, isSigned);
    bool negativeY = sMagnitude(y, isSigned);
    V quotient = V::smSized(width, isSigned);
    V remainder = V::smSized(width, isSigned);
    sDivide(x, y, quotient, remainder);
    // Toward zero: the quotient negative when the signs differ, the remainder with the
    // dividend's sign.
    V &result = inModulo ? remainder : quotient;
    // The quotient is negated for differing signs, the remainder for a negative dividend whatever
    // the divisor's sign. Thus 7 % -2 is 1 and -7 % 2 is -1. Negating 0 leaves 0, so an exact
    // division needs no special case.
    if (inModulo ? negativeX : negativeX != negativeY) {
        sNegate(result.mWords, result.mWordCount());
        sTruncate(result, width);
    }
    return inModulo ? remainder : quotient;
}

// a < b (or a <= b) of known operands at their common width.
vdtLogic sLess(const V &inA, const V &inB, bool inOrEqual) {
    bool isSigned = sBothSigned(inA, inB);
    uint32_t width = std::max(inA.mWidth, inB.mWidth);
    T_Plain a, b;
    if (sPlain(inA, inB, a, b)) {
        // Extended to 64 elements, signed numbers compare as signed words.
        uint64_t x = a.extended(64, isSigned);
        uint64_t y = b.extended(64, isSigned);
        bool less = isSigned ? static_cast<int64_t>(x) < static_cast<int64_t>(y) : x < y;
        return less || (inOrEqual && x == y) ? vctLogic1 : vctLogic0;
    }
    T_Operands operands(inA, inB, width, isSigned);
    if (operands.unknown())
        return vctLogicX;
    int order;
    bool negativeX = isSigned && width > 0 && bitAt(operands.mX, width - 1) == eLog1;
    bool negativeY = isSigned && width > 0 && bitAt(operands.mY, width - 1) == eLog1;
    // Different signs settle the order at once. With equal signs two's complement keeps its order
    // when read as unsigned: in 4 elements -3 is 1101 and -2 is 1110, and 1101 is the smaller.
    if (negativeX != negativeY)
        order = negativeX ? -1 : 1;
    else
        order = sCompareUnsigned(operands.mX, operands.mY, operands.count());
    return order < 0 || (inOrEqual && order == 0) ? vctLogic1 : vctLogic0;
}

// The bitwise operators of the planes; each gives the words of the result.
enum T_Bitwise { BITWISE_AND, BITWISE_OR, BITWISE_XOR };

// Known short operands use the machine's operators. Otherwise each word is split into masks of
// known 0s and known 1s, and the operator is worked out on those masks, 64 elements at a time.
V sBitwise(const V &inA, const V &inB, T_Bitwise inOperator) {
    T_Plain a, b;
    if (sPlain(inA, inB, a, b)) {
        bool isSigned = sBothSigned(inA, inB);
        uint32_t width = std::max(inA.mWidth, inB.mWidth);
        uint64_t x = a.extended(width, isSigned);
        uint64_t y = b.extended(width, isSigned);
        uint64_t value = inOperator == BITWISE_AND  ? x & y
                         : inOperator == BITWISE_OR ? x | y
                                                    : x ^ y;
        return sWordResult(width, isSigned, {value, 0});
    }
    T_Operands operands(inA, inB, std::max(inA.mWidth, inB.mWidth), sBothSigned(inA, inB));
    V result = V::smSized(operands.mWidth, operands.mSigned);
    for (uint32_t k = 0; k < operands.count(); k++) {
        const vdtLogicWord &x = operands.mX[k];
        const vdtLogicWord &y = operands.mY[k];
        // An X or Z lands in neither mask, so the two act alike from here on. A known 0 can still
        // decide an AND by itself, and a known 1 an OR, whatever the other side holds.
        uint64_t zeroX = ~x.mA & ~x.mB;
        uint64_t zeroY = ~y.mA & ~y.mB;
        uint64_t oneX = x.mA & ~x.mB;
        uint64_t oneY = y.mA & ~y.mB;
        uint64_t zero;
        uint64_t one;
        switch (inOperator) {
        case BITWISE_AND:
            zero = zeroX | zeroY;
            one = oneX & oneY;
            break;
        case BITWISE_OR:
            zero = zeroX & zeroY;
            one = oneX | oneY;
            break;
        default:
            zero = (zeroX & zeroY) | (oneX & oneY);
            one = (zeroX & oneY) | (oneX & zeroY);
            break;
        }
        // An element in neither mask gets both plane bits, which is X. For 0 & X the zero mask is
        // set and the element comes out as 0; for 1 & X both masks are clear and it comes out as
        // X.
        result.mWords[k] = {~zero, ~(zero | one)};
    }
    // Above the width an XOR or OR yields known 0s, but clearing the top word here keeps the rule
    // independent of the operator.
    sTruncate(result, operands.mWidth);
    return result;
}

// The shift of a's elements by a known amount; vacated positions take the fill.
V sShift(const V &inA, const V &inB, bool inLeft, bool inArithmetic) {
    // The result has the width and signedness of the left operand; the amount affects neither. The
    // amount is read as unsigned even when its vector is signed.
    uint32_t width = inA.mWidth;
    T_Plain a, b;
    if (sPlain(inA, inB, a, b)) {
        // Just an arithmetic right shift of a signed value copies the sign; an unsigned one takes
        // 0s.
        bool fill =
            inArithmetic && !inLeft && a.mSigned && width > 0 && ((a.mValue >> (width - 1)) & 1);
        uint64_t value = fill ? ~0ULL : 0;
        // An amount of the width or more leaves nothing but fill, and the test also keeps the
        // machine shift below 64. A shift by 0 must skip the fill, since with 64 elements it would
        // shift by 64, which C++ leaves undefined. For signed 1000 shifted right by 1, 0100
        // combined with 1s from position 3 up gives 1100.
        if (b.mValue < width)
            value = inLeft ? a.mValue << b.mValue
                           : (a.mValue >> b.mValue) |
                                 (fill && b.mValue > 0 ? ~0ULL << (width - b.mValue) : 0);
        return sWordResult(width, inA.mSigned, {value, 0});
    }
    if (inB.mHasUnknown())
        return sAllX(width, inA.mSigned);
    V scratch;
    const vdtLogicWord *amountWords = inB.mReadWords(scratch);
    // The first word holds the low 64 elements of the amount. Anything set above its low 32 bits
    // or in a later word exceeds what a width can reach, so it is noted as beyond and the cast to
    // 32 bits further down loses nothing.
    uint64_t amount = inB.mWidth == 0 ? 0 : amountWords[0].mA & topMask(std::min(inB.mWidth, 64u));
    bool beyond = amount >> 32 != 0;
    for (uint32_t k = 1; k < inB.mWordCount(); k++)
        beyond = beyond || amountWords[k].mA != 0;
    V scratchA;
    const vdtLogicWord *words = inA.mReadWords(scratchA);
    // The fill is an element, not a bit: if the top element is X, the vacated positions become X.
    eLogVal fill =
        inArithmetic && !inLeft && inA.mSigned && width > 0 ? bitAt(words, width - 1) : eLog0;
    V result = V::smSized(width, inA.mSigned);
    if (beyond || amount >= width) {
        vlogrt::fillRange(result.mWords, 0, width, fill);
        return result;
    }
    uint32_t shift = static_cast<uint32_t>(amount);
    // A left shift writes the low width - shift elements from position shift upward and leaves the
    // 0s below as smSized made them. A right shift moves the high elements down and then fills the
    // top shift positions.
    if (inLeft) {
        vlogrt::placeWords(result.mWords, shift, words, width - shift);
    } else {
        vlogrt::extractWords(words, width, shift, width - shift, result.mWords);
        vlogrt::fillRange(result.mWords, width - shift, width, fill);
    }
    return result;
}

// A copy of the vector's value with canonical strengths, for the operators that compute on
// an operand in place.
V sValue(const V &inA) {
    // fitted gives an owner that may be changed freely. The signedness is set again because the
    // call is made with an unsigned extension.
    V value = fitted(inA, inA.mWidth, false);
    value.mSigned = inA.mSigned;
    delete[] value.mStrengths;
    value.mStrengths = nullptr;
    return value;
}

// Copies of the strengths of a part of a vector into a result that has an array of them.
void sPlaceStrengths(V &ioResult, uint32_t inAt, const V &inPart) {
    // Without an array in the result there is nothing to keep. Otherwise strengths are fetched
    // element by element through mGetElement, so a part with no array of its own still fills its
    // share of the result's.
    if (ioResult.mStrengths == nullptr)
        return;
    for (uint32_t position = 0; position < inPart.mWidth; position++)
        ioResult.mStrengths[inAt + position] = inPart.mGetElement(position).mStrength;
}

V sSelect(const vdtLogic &inTruth, const V &inTrue, const V &inFalse) {
    // The signedness and width come from both arms, even when one is picked. A signed 4-element
    // 1000 next to an unsigned 8-element arm becomes 00001000, not 11111000.
    bool isSigned = sBothSigned(inTrue, inFalse);
    uint32_t width = std::max(inTrue.mWidth, inFalse.mWidth);
    if (inTruth.mIs1() || inTruth.mIs0()) {
        const V &arm = inTruth.mIs1() ? inTrue : inFalse;
        // The word path would drop strengths, so an arm that has them goes through fitted instead.
        if (width <= 64 && !sHasStrengths(arm))
            return sWordResult(
                width, isSigned,
                vlogrt::fitWord(vlogrt::smallWord(arm), arm.mWidth, width, isSigned));
        V chosen = fitted(arm, width, isSigned);
        chosen.mSigned = isSigned;
        return chosen;
    }
    T_Operands operands(inTrue, inFalse, width, isSigned);
    V result = V::smSized(width, isSigned);
    for (uint32_t k = 0; k < operands.count(); k++) {
        const vdtLogicWord &x = operands.mX[k];
        const vdtLogicWord &y = operands.mY[k];
        // With an unknown condition an element survives where both arms agree in both planes;
        // elsewhere both plane bits are set, giving X. Arms 10 and 11 merge to 1X.
        uint64_t same = ~(x.mA ^ y.mA) & ~(x.mB ^ y.mB);
        result.mWords[k] = {(x.mA & same) | ~same, (x.mB & same) | ~same};
    }
    sTruncate(result, width);
    return result;
}

} // namespace

// ---- Arithmetic ----

V operator+(const V &inA, const V &inB) {
    return sAddOrSubtract(inA, inB, false);
}

V operator-(const V &inA, const V &inB) {
    return sAddOrSubtract(inA, inB, true);
}

V operator-(const V &inA) {
    if (inA.mHasUnknown())
        return sAllX(inA.mWidth, inA.mSigned);
    // Works on a copy, as the operand is const and may be a view of another vector. The width does
    // not grow, so the most negative value comes back unchanged.
    V result = sValue(inA);
    sNegate(result.mWords, result.mWordCount());
    sTruncate(result, inA.mWidth);
    return result;
}

V operator*(const V &inA, const V &inB) {
    bool isSigned = sBothSigned(inA, inB);
    // Added in 64 bits, because two 32-bit widths could wrap and slip past the limit.
    uint64_t width = static_cast<uint64_t>(inA.mWidth) + inB.mWidth;
    if (width > vlogrt::kMaxWidth)
        vlogrt::fail("unable to allocate %ld pointer array elements", static_cast<long>(width));
    uint32_t productWidth = static_cast<uint32_t>(width);
    // Two's complement modulo the sum of the widths holds the exact product, signed or not.
    T_Operands operands(inA, inB, productWidth, isSigned);
    if (operands.unknown())
        return sAllX(productWidth, isSigned);
    V result = V::smSized(productWidth, isSigned);
    // Both factors were extended to the product's width, so the dropped high part does not matter.
    // Signed 4-element -3 * 5 is 253 * 5 = 1265 in 8 elements, which modulo 256 is 241, the
    // pattern of -15.
    sMultiply(result.mWords, operands.mX, operands.mY, result.mWordCount());
    sTruncate(result, productWidth);
    return result;
}

V operator/(const V &inA, const V &inB) {
    return sDivideOrModulo(inA, inB, false);
}

V operator%(const V &inA, const V &inB) {
    return sDivideOrModulo(inA, inB, true);
}

// A negative exponent is settled by cases, since the result is a fraction except for bases 1 and
// -1. Other exponents are computed by repeated squaring at a width that grows with the exponent,
// up to a limit.
V mPwrOp(const V &inA, const V &inB) {
    // The exponent is self-determined: the base alone decides the signedness.
    bool isSigned = inA.mSigned;
    uint32_t baseWidth = inA.mWidth;
    if (inB.mHasUnknown())
        return sAllX(baseWidth, isSigned);
    V exponent = fitted(inB, inB.mWidth, false);
    // The exponent's sign is its own, whatever the base's.
    if (inB.mSigned && inB.mWidth > 0 && sBit(exponent, inB.mWidth - 1)) {
        if (inA.mHasUnknown())
            return sAllX(baseWidth, isSigned);
        V base = fitted(inA, baseWidth, false);
        V one = V::smSized(baseWidth, isSigned);
        if (baseWidth > 0)
            one.mWords[0].mA = 1;
        // 0 to a negative power would divide by 0, so the result is X.
        if (sIsZero(base.mWords, base.mWordCount()))
            return sAllX(baseWidth, isSigned);
        if (mCaseEqual(base, one).mIs1())
            return one;
        // sAllX sets both planes; clearing the b plane leaves known 1s throughout the width, the
        // pattern of -1.
        V minusOne = sAllX(baseWidth, isSigned);
        for (uint32_t k = 0; k < minusOne.mWordCount(); k++)
            minusOne.mWords[k].mB = 0;
        // Bit 0 gives the parity in two's complement too: -3 is 1101 and odd, so -1 ** -3 is -1.
        // An unsigned base of all 1s is a large number and falls through to the 0 below.
        if (inA.mSigned && mCaseEqual(base, minusOne).mIs1())
            return sBit(exponent, 0) ? minusOne : one;
        return V::smSized(baseWidth, isSigned);
    }
    // The width grows with the exponent: the base's width times the exponent, within a limit.
    uint64_t count = 0;
    bool huge = false;
    for (uint32_t k = 0; k < exponent.mWordCount(); k++)
        if (k == 0)
            count = exponent.mWords[0].mA;
        else
            huge = huge || exponent.mWords[k].mA != 0;
    uint64_t limit = std::max<uint64_t>(baseWidth, kPowerWidthLimit);
    // Dividing the limit avoids an overflow in count * baseWidth. An 8-element base to the power 3
    // gets 24 elements; to the power 1000 it gets 4096, because 1000 exceeds 4096 / 8.
    uint64_t width = count == 0                                                 ? baseWidth
                     : huge || count > limit / std::max<uint32_t>(baseWidth, 1) ? limit
                                                                                : count * baseWidth;
    uint32_t resultWidth = static_cast<uint32_t>(width);
    if (inA.mHasUnknown())
        return sAllX(resultWidth, isSigned);
    V result = V::smSized(resultWidth, isSigned);
    if (resultWidth == 0)
        return result;
    result.mWords[0].mA = 1;
    if (count == 0 && !huge)
        return result;
    // Square and multiply over every bit of the exponent, modulo 2^width.
    V base = fitted(inA, resultWidth, isSigned);
    V product = V::smSized(resultWidth, isSigned);
    // Goes from the exponent's top bit down: square, then multiply by the base if the bit is set.
    // For 5, which is 101, the result runs through base, base^2, base^4 and base^5. Leading 0s
    // just square the initial 1.
    for (uint32_t position = exponent.mWidth; position-- > 0;) {
        sMultiply(product.mWords, result.mWords, result.mWords, result.mWordCount());
        // The product was written to the spare vector because sMultiply cannot work in place.
        // After the swap the old result becomes the spare, and the next call clears it.
        std::swap(product, result);
        if (sBit(exponent, position)) {
            sMultiply(product.mWords, result.mWords, base.mWords, result.mWordCount());
            std::swap(product, result);
        }
    }
    // One cut at the end is enough: stray bits above the width never influence lower bits in a
    // multiplication.
    sTruncate(result, resultWidth);
    return result;
}

// ---- Comparison ----

vdtLogic operator<(const V &inA, const V &inB) {
    return sLess(inA, inB, false);
}

vdtLogic operator<=(const V &inA, const V &inB) {
    return sLess(inA, inB, true);
}

vdtLogic operator>(const V &inA, const V &inB) {
    // Swapping the operands turns a > b into b < a, so the treatment of signs and unknowns stays
    // in sLess.
    return sLess(inB, inA, false);
}

vdtLogic operator>=(const V &inA, const V &inB) {
    return sLess(inB, inA, true);
}

vdtLogic operator==(const V &inA, const V &inB) {
    T_Plain a, b;
    if (sPlain(inA, inB, a, b)) {
        bool isSigned = sBothSigned(inA, inB);
        uint32_t width = std::max(inA.mWidth, inB.mWidth);
        return a.extended(width, isSigned) == b.extended(width, isSigned) ? vctLogic1 : vctLogic0;
    }
    T_Operands operands(inA, inB, std::max(inA.mWidth, inB.mWidth), sBothSigned(inA, inB));
    bool unknown = false;
    for (uint32_t k = 0; k < operands.count(); k++) {
        const vdtLogicWord &x = operands.mX[k];
        const vdtLogicWord &y = operands.mY[k];
        // One pair of known, differing elements proves inequality despite X or Z elsewhere: 10X
        // against 11X is 0, while 1X against 10 stays X. An unknown is only noted, as a later word
        // may still hold such a pair.
        if (((x.mA ^ y.mA) & ~x.mB & ~y.mB) != 0)
            return vctLogic0;
        unknown = unknown || ((x.mB | y.mB) != 0);
    }
    return unknown ? vctLogicX : vctLogic1;
}

vdtLogic operator!=(const V &inA, const V &inB) {
    return !(inA == inB);
}

vdtLogic mCaseEqual(const V &inA, const V &inB) {
    return mCaseEqualXZ(inA, inB, 0);
}

vdtLogic mCaseNotEqual(const V &inA, const V &inB) {
    return ~mCaseEqual(inA, inB);
}

// Compares both planes, so the answer is 0 or 1 and never X. Mode 'x' ignores positions where
// either side has X or Z, mode 'z' those where either side has Z, and other modes ignore none. 1X
// against 10 matches under 'x' but not under 'z'.
vdtLogic mCaseEqualXZ(const V &inA, const V &inB, char inMode) {
    T_Operands operands(inA, inB, std::max(inA.mWidth, inB.mWidth), sBothSigned(inA, inB));
    for (uint32_t k = 0; k < operands.count(); k++) {
        const vdtLogicWord &x = operands.mX[k];
        const vdtLogicWord &y = operands.mY[k];
        uint64_t wild = 0;
        if (inMode == 'x')
            wild = x.mB | y.mB;
        else if (inMode == 'z')
            wild = (~x.mA & x.mB) | (~y.mA & y.mB);
        if ((((x.mA ^ y.mA) | (x.mB ^ y.mB)) & ~wild) != 0)
            return vctLogic0;
    }
    return vctLogic1;
}

// ---- Bitwise, reductions and logical operators ----

V operator~(const V &inA) {
    V scratch;
    const vdtLogicWord *words = inA.mReadWords(scratch);
    V result = V::smSized(inA.mWidth, inA.mSigned);
    for (uint32_t k = 0; k < result.mWordCount(); k++)
        result.mWords[k] = {~words[k].mA | words[k].mB, words[k].mB};
    sTruncate(result, inA.mWidth);
    return result;
}

V operator&(const V &inA, const V &inB) {
    return sBitwise(inA, inB, BITWISE_AND);
}

V operator|(const V &inA, const V &inB) {
    return sBitwise(inA, inB, BITWISE_OR);
}

V operator^(const V &inA, const V &inB) {
    return sBitwise(inA, inB, BITWISE_XOR);
}

vdtLogic mReductionAndOp(const V &inA) {
    V scratch;
    const vdtLogicWord *words = inA.mReadWords(scratch);
    bool unknown = false;
    for (uint32_t k = 0; k < inA.mWordCount(); k++) {
        // Unused bits of the top word are clear in both planes and would pass for known 0s.
        // Without the mask a 3-element 111 would reduce to 0.
        uint64_t mask = k + 1 == inA.mWordCount() ? topMask(inA.mWidth) : ~0ULL;
        // A known 0 decides the result even if an X or Z was seen earlier, so unknowns are only
        // reported after the last word.
        if ((~words[k].mA & ~words[k].mB & mask) != 0)
            return vctLogic0;
        unknown = unknown || words[k].mB != 0;
    }
    return unknown ? vctLogicX : vctLogic1;
}

vdtLogic mReductionOrOp(const V &inA) {
    return inA.mToTruth();
}

vdtLogic mReductionXorOp(const V &inA) {
    // A single unknown element leaves the parity open, so no known element can settle the result
    // as it can for AND.
    if (inA.mHasUnknown())
        return vctLogicX;
    V scratch;
    const vdtLogicWord *words = inA.mReadWords(scratch);
    int parity = 0;
    for (uint32_t k = 0; k < inA.mWordCount(); k++)
        parity ^= __builtin_parityll(words[k].mA);
    return parity ? vctLogic1 : vctLogic0;
}

vdtLogic operator!(const V &inA) {
    return !inA.mToTruth();
}

vdtLogic operator&&(const V &inA, const V &inB) {
    // An overloaded && does not short-circuit in C++: both operands are evaluated before the call.
    // The same holds for || below.
    return inA.mToTruth() & inB.mToTruth();
}

vdtLogic operator||(const V &inA, const V &inB) {
    return inA.mToTruth() | inB.mToTruth();
}

// ---- Shifts ----

V operator<<(const V &inA, const V &inB) {
    return sShift(inA, inB, true, false);
}

V operator>>(const V &inA, const V &inB) {
    // Fills with 0s even for a signed operand; mArithRightShiftOp is the one that copies the sign.
    return sShift(inA, inB, false, false);
}

V mArithLeftShiftOp(const V &inA, const V &inB) {
    // sShift ignores the arithmetic flag when shifting left, so this gives the same elements as
    // <<.
    return sShift(inA, inB, true, true);
}

V mArithRightShiftOp(const V &inA, const V &inB) {
    return sShift(inA, inB, false, true);
}

// ---- Concatenation and replication ----

V mConcatOp(const V &inX, const V &inY) {
    // inX becomes the high part and inY the low part, and the result is unsigned whatever the
    // parts are. For 10 and 011 the shift is 3 and the word becomes 10011.
    uint64_t width = static_cast<uint64_t>(inX.mWidth) + inY.mWidth;
    if (width <= 64 && !sHasStrengths(inX) && !sHasStrengths(inY)) {
        vdtLogicWord x = vlogrt::smallWord(inX);
        vdtLogicWord y = vlogrt::smallWord(inY);
        uint32_t shift = inY.mWidth;
        return sWordResult(static_cast<uint32_t>(width), false,
                           {shift < 64 ? (x.mA << shift) | y.mA : y.mA,
                            shift < 64 ? (x.mB << shift) | y.mB : y.mB});
    }
    if (width > vlogrt::kMaxWidth)
        vlogrt::fail("unable to allocate %ld pointer array elements", static_cast<long>(width));
    V result = V::smSized(static_cast<uint32_t>(width), false);
    V scratch;
    // Both parts share one scratch, so inY is placed completely before inX is read.
    vlogrt::placeWords(result.mWords, 0, inY.mReadWords(scratch), inY.mWidth);
    vlogrt::placeWords(result.mWords, inY.mWidth, inX.mReadWords(scratch), inX.mWidth);
    if (sHasStrengths(inX) || sHasStrengths(inY)) {
        // The result owns this array. It is allocated when at least one part has strengths, and
        // sPlaceStrengths then fills both ranges so that no element is left out.
        result.mStrengths = vlogrt::allocate<vdtStrength>(result.mWidth);
        sPlaceStrengths(result, 0, inY);
        sPlaceStrengths(result, inY.mWidth, inX);
    }
    return result;
}

V mConcatNOp(long inCount, const V &inX) {
    // A count of 0 or less gives an empty vector, and catches negative counts before the cast to
    // unsigned.
    if (inCount < 1)
        return V::smSized(0, false);
    uint64_t width = static_cast<uint64_t>(inCount) * inX.mWidth;
    // The count is tested on its own because the product can wrap: 2^62 copies of 4 elements would
    // give a width of 0. It also bounds the loop below when inX is empty.
    if (static_cast<uint64_t>(inCount) > vlogrt::kMaxWidth || width > vlogrt::kMaxWidth)
        vlogrt::fail("unable to allocate %ld pointer array elements", static_cast<long>(width));
    V result = V::smSized(static_cast<uint32_t>(width), false);
    V scratch;
    const vdtLogicWord *words = inX.mReadWords(scratch);
    bool strengths = sHasStrengths(inX);
    if (strengths)
        result.mStrengths = vlogrt::allocate<vdtStrength>(result.mWidth);
    for (uint32_t copy = 0; copy < static_cast<uint64_t>(inCount); copy++) {
        vlogrt::placeWords(result.mWords, copy * inX.mWidth, words, inX.mWidth);
        if (strengths)
            sPlaceStrengths(result, copy * inX.mWidth, inX);
    }
    return result;
}

// ---- Conditional ----

V mConditionalOp(const V &inCondition, const V &inTrue, const V &inFalse) {
    // The vector condition is reduced to one truth value first; if that is unknown, sSelect merges
    // the arms.
    return sSelect(inCondition.mToTruth(), inTrue, inFalse);
}

V mConditionalOp(const vdtLogic &inCondition, const V &inTrue, const V &inFalse) {
    return sSelect(inCondition, inTrue, inFalse);
}

vdtLogic mConditionalOp(const V &inCondition, const vdtLogic &inTrue, const vdtLogic &inFalse) {
    return mConditionalOp(inCondition.mToTruth(), inTrue, inFalse);
}
