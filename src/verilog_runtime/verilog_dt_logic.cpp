// Logic vectors: storage, views, construction, assignment, elements and conversions.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <utility>

#include "runtime.h"

using V = vdtLogicVector<vdtLogic>;

namespace {

// One step is enough, because the view constructor stores the owner itself as mSource and never
// another view.
const V &sOwner(const V &inVector) {
    return inVector.mSource ? *inVector.mSource : inVector;
}
V &sOwner(V &inVector) {
    return inVector.mSource ? *inVector.mSource : inVector;
}

// Turns a position within a vector or view into one within its owner. A reversed view with offset
// 7 maps position 2 to 5.
uint32_t sOwnerPosition(const V &inVector, uint32_t inPosition) {
    return inVector.mReversed ? inVector.mOffset - inPosition : inVector.mOffset + inPosition;
}

// Reads a view's elements out of its owner into packed words.
void sExtract(const V &inView, vdtLogicWord *outWords) {
    const V &owner = *inView.mSource;
    uint32_t count = vlogrt::wordsFor(inView.mWidth);
    if (count == 0)
        return;
    if (inView.mReversed) {
        // The words are cleared first because the loop sets just the elements of the view, and the
        // bits above its width must be 0.
        std::fill(outWords, outWords + count, vdtLogicWord{0, 0});
        for (uint32_t position = 0; position < inView.mWidth; position++)
            vlogrt::setBitAt(outWords, position,
                             vlogrt::bitAt(owner.mWords, inView.mOffset - position));
        return;
    }
    vlogrt::extractWords(owner.mWords, owner.mWidth, inView.mOffset, inView.mWidth, outWords);
}

// Writes packed words into the elements a view covers in its owner.
void sDeposit(const V &inView, const vdtLogicWord *inWords) {
    V &owner = *inView.mSource;
    if (!inView.mReversed) {
        vlogrt::placeWords(owner.mWords, inView.mOffset, inWords, inView.mWidth);
        return;
    }
    // A reversed view cannot be copied by shifting whole words, so its elements go one at a time.
    // Strengths are not touched here; mWriteWords sees to them.
    for (uint32_t position = 0; position < inView.mWidth; position++)
        vlogrt::setBitAt(owner.mWords, inView.mOffset - position, vlogrt::bitAt(inWords, position));
}

} // namespace

// ---- Construction ----

V::vdtLogicVector(bool inSigned, long inLeft, long inRight) : vdtLogicVector() {
    // A sized vector keeps its range when assigned to, while an unsized one takes over the range
    // of the first value it is given.
    mUnsized = false;
    mSigned = inSigned;
    // The range must be set first, since it checks the bounds and supplies the width to allocate.
    mSetRange(inLeft, inRight);
    mAllocate(mWidth);
    vlogrt::fillRange(mWords, 0, mWidth, eLogX);
}

V::vdtLogicVector(bool inSigned, long inLeft, long inRight, const vdtLogic &inFill)
    : vdtLogicVector() {
    mUnsized = false;
    mSigned = inSigned;
    mSetRange(inLeft, inRight);
    mAllocate(mWidth);
    vlogrt::fillRange(mWords, 0, mWidth, inFill.mValue);
    // The strength array exists only when some element may differ from the strength its value
    // implies. A null mStrengths means that all are canonical.
    if (inFill.mStrength != vlogrt::canonicalStrength(inFill.mValue)) {
        mStrengths = vlogrt::allocate<vdtStrength>(mWidth);
        std::fill(mStrengths, mStrengths + mWidth, inFill.mStrength);
    }
}

V::vdtLogicVector(bool inSigned, long inLeft, long inRight, const V &inSource) : vdtLogicVector() {
    mUnsized = false;
    mSigned = inSigned;
    mSetRange(inLeft, inRight);
    if (inSource.mWidth != mWidth)
        vlogrt::fail("construction of array of length %ld from array of length %ld",
                     static_cast<long>(mWidth), static_cast<long>(inSource.mWidth));
    mAllocate(mWidth);
    // mReadWords hands out the source's own words, or unpacks a view into the scratch vector, so
    // views and owners are copied alike.
    V scratch;
    memcpy(mWords, inSource.mReadWords(scratch), mWordCount() * sizeof(vdtLogicWord));
    mCopyStrengthsFrom(inSource, mWidth);
}

V::vdtLogicVector(bool inSigned, long inLeft, long inRight, const char *inBits) : vdtLogicVector() {
    mUnsized = false;
    mSigned = inSigned;
    mSetRange(inLeft, inRight);
    size_t length = strlen(inBits);
    if (length < mWidth)
        vlogrt::fail("construction of array of length %ld from too short string \"%s\"",
                     static_cast<long>(mWidth), inBits);
    if (length > mWidth)
        vlogrt::fail("construction of array of length %ld from too long string \"%s\"",
                     static_cast<long>(mWidth), inBits);
    mAllocate(mWidth);
    // The first character is the leftmost and most significant element, so it goes to the highest
    // position.
    for (uint32_t i = 0; i < mWidth; i++)
        vlogrt::setBitAt(mWords, mWidth - 1 - i, vdtLogic(inBits[i]).mValue);
}

V::vdtLogicVector(const char *inText, bool inIsString) : vdtLogicVector() {
    mUnsized = false;
    size_t length = strlen(inText);
    if (!inIsString) {
        // An empty bit string has no elements, as a replication by zero.
        if (length == 0) {
            // The range -1 down to 0 marks a vector of width 0.
            mLeft = -1;
            mAllocate(0);
            return;
        }
        mSetRange(static_cast<long>(length) - 1, 0);
        mAllocate(static_cast<uint32_t>(length));
        for (uint32_t i = 0; i < mWidth; i++)
            vlogrt::setBitAt(mWords, mWidth - 1 - i, vdtLogic(inText[i]).mValue);
        return;
    }
    // The empty string is the NUL character.
    size_t characters = std::max<size_t>(length, 1);
    mSetRange(static_cast<long>(8 * characters) - 1, 0);
    mAllocate(mWidth);
    for (size_t i = 0; i < length; i++) {
        uint64_t code = static_cast<unsigned char>(inText[i]);
        uint32_t position = static_cast<uint32_t>(8 * (length - 1 - i));
        // The last character takes the lowest eight elements: AB becomes hexadecimal 4142. A
        // character never straddles two words, as 64 is a multiple of 8.
        mWords[position / 64].mA |= code << (position % 64);
    }
}

V::vdtLogicVector(const V &inSource) : vdtLogicVector() {
    mCopyFrom(inSource);
    mUnsized = inSource.mUnsized;
}

V::vdtLogicVector(V &&inSource) : vdtLogicVector() {
    // A view's words belong to its owner and cannot be taken, so the elements are copied.
    if (inSource.mSource != nullptr) {
        // A view moved is read into a value of its own.
        mUnsized = false;
        mSigned = inSource.mSigned;
        mLeft = inSource.mLeft;
        mRight = inSource.mRight;
        mAllocate(inSource.mWidth);
        sExtract(inSource, mWords);
        mCopyStrengthsFrom(inSource, mWidth);
        return;
    }
    mUnsized = inSource.mUnsized;
    mSigned = inSource.mSigned;
    mLeft = inSource.mLeft;
    mRight = inSource.mRight;
    mWidth = inSource.mWidth;
    // Inline words must be copied by value; taking the pointer would leave this vector pointing
    // into the source.
    if (inSource.mWords == &inSource.mInline)
        mInline = inSource.mInline;
    else
        mWords = inSource.mWords;
    mStrengths = inSource.mStrengths;
    // The source is left as an unsized single X that owns no heap block, so the block taken over
    // is freed only once.
    inSource.mWords = &inSource.mInline;
    inSource.mStrengths = nullptr;
    inSource.mWidth = 1;
    inSource.mLeft = inSource.mRight = 0;
    inSource.mUnsized = true;
    inSource.mInline = {1, 1};
}

// Makes a view that shares the source's elements. Without inIsSlice it covers the whole source
// under new indices of the same length; with it, the indices pick a part of the source's range.
// The owner must outlive the view.
V::vdtLogicVector(long inLeft, long inRight, V &inSource, bool inIsSlice) : vdtLogicVector() {
    mUnsized = false;
    mSigned = inSource.mSigned;
    if (!inIsSlice) {
        mSetRange(inLeft, inRight);
        if (mWidth != inSource.mWidth)
            vlogrt::fail("view of length %ld on a vector of length %ld", static_cast<long>(mWidth),
                         static_cast<long>(inSource.mWidth));
        mOffset = inSource.mOffset;
        mReversed = inSource.mReversed;
    } else {
        // Positions count from the least significant element, and a negative one means that the
        // index lies outside the source.
        int32_t left = inSource.mPositionOf(inLeft);
        int32_t right = inSource.mPositionOf(inRight);
        if (left < 0 || right < 0)
            vlogrt::fail("part-select [%ld:%ld] outside the range [%ld:%ld]", inLeft, inRight,
                         static_cast<long>(inSource.mLeft), static_cast<long>(inSource.mRight));
        mSetRange(inLeft, inRight);
        // Position 0 of the view is the source's position of the right index.
        mOffset = sOwnerPosition(inSource, static_cast<uint32_t>(right));
        // On a source [7:0] the slice [5:2] has offset 2 and runs forwards, while [2:5] has offset
        // 5 and runs backwards. A slice that runs backwards on a reversed source runs forwards in
        // the owner.
        mReversed = inSource.mReversed != (left < right);
    }
    // Going straight to the owner keeps a view of a view to a single step of indirection. A view
    // has no words of its own.
    mSource = &sOwner(inSource);
    mWords = nullptr;
}

V::vdtLogicVector(const vdtLogic &inScalar, bool inSigned) : vdtLogicVector() {
    mUnsized = false;
    mSigned = inSigned;
    // Each element has one bit in each of two planes, A and B: 0 is 0 and 0, 1 is 1 and 0, X is 1
    // and 1, and Z is 0 and 1. A set B bit thus marks an unknown.
    mInline = {vlogrt::kPlaneA[inScalar.mValue], vlogrt::kPlaneB[inScalar.mValue]};
    if (inScalar.mStrength != vlogrt::canonicalStrength(inScalar.mValue)) {
        mStrengths = vlogrt::allocate<vdtStrength>(1);
        mStrengths[0] = inScalar.mStrength;
    }
}

V::vdtLogicVector(const vdtInteger &inInteger, bool inSigned) : vdtLogicVector() {
    mUnsized = false;
    mSigned = inSigned;
    mLeft = 31;
    mWidth = 32;
    // The cast to unsigned keeps a negative integer from filling the bits above element 31.
    mInline = {static_cast<uint32_t>(inInteger.mValue), 0};
}

// Picks the narrowest signed width that holds the value: 5 takes 4 elements (0101), -8 takes 4
// (1000), and 0 and -1 take one.
V::vdtLogicVector(long inValue) : vdtLogicVector() {
    mUnsized = false;
    mSigned = true;
    // Negating after adding 1 avoids overflow for the lowest long and gives the number of bits
    // needed next to the sign.
    uint64_t magnitude = static_cast<uint64_t>(inValue < 0 ? -(inValue + 1) : inValue);
    uint32_t width = 1;
    if (magnitude != 0)
        width = 64 - static_cast<uint32_t>(__builtin_clzll(magnitude)) + 1;
    mLeft = static_cast<int32_t>(width) - 1;
    mWidth = width;
    mInline = {static_cast<uint64_t>(inValue) & vlogrt::topMask(width), 0};
}

V::vdtLogicVector(const V &inSource, bool inSigned) : vdtLogicVector(inSource) {
    mSigned = inSigned;
}

void V::mAllocate(uint32_t inWidth) {
    // The width changes only once the words are there.
    uint32_t count = vlogrt::wordsFor(inWidth);
    // Earlier storage is not freed here, so a vector that already holds some must go through
    // mRelease first. Up to 64 elements live inline without a heap block.
    mWords = &mInline;
    mInline = {0, 0};
    if (count > 1)
        mWords = vlogrt::allocate<vdtLogicWord>(count);
    mWidth = inWidth;
}

void V::mRelease() {
    // A view owns neither words nor strengths, so there is nothing to free.
    if (mSource != nullptr)
        return;
    if (mWords != &mInline)
        delete[] mWords;
    delete[] mStrengths;
    // Pointing back to the inline word makes a second release harmless.
    mWords = &mInline;
    mStrengths = nullptr;
}

void V::mSetRange(long inLeft, long inRight) {
    uint64_t width = static_cast<uint64_t>(inLeft > inRight ? inLeft - inRight : inRight - inLeft);
    width += 1;
    // Everything is checked before the members change, because the range is kept in 32-bit fields.
    if (inLeft < INT32_MIN || inLeft > INT32_MAX || inRight < INT32_MIN || inRight > INT32_MAX ||
        width > vlogrt::kMaxWidth)
        vlogrt::fail("unable to allocate %ld pointer array elements", static_cast<long>(width));
    mLeft = static_cast<int32_t>(inLeft);
    mRight = static_cast<int32_t>(inRight);
    mWidth = static_cast<uint32_t>(width);
}

// Expects a fresh or released vector and makes it an owner with the source's range and sign, even
// when the source is a view.
void V::mCopyFrom(const V &inSource) {
    mSigned = inSource.mSigned;
    mLeft = inSource.mLeft;
    mRight = inSource.mRight;
    mAllocate(inSource.mWidth);
    V scratch;
    memcpy(mWords, inSource.mReadWords(scratch), mWordCount() * sizeof(vdtLogicWord));
    mCopyStrengthsFrom(inSource, mWidth);
}

// Elements from inCount upwards get the strength their value implies, so the words must be in
// place before this call. No earlier strength array is freed here.
void V::mCopyStrengthsFrom(const V &inSource, uint32_t inCount) {
    const V &owner = sOwner(inSource);
    if (owner.mStrengths == nullptr)
        return;
    mStrengths = vlogrt::allocate<vdtStrength>(mWidth);
    for (uint32_t position = 0; position < mWidth; position++)
        mStrengths[position] = position < inCount
                                   ? owner.mStrengths[sOwnerPosition(inSource, position)]
                                   : vlogrt::canonicalStrength(vlogrt::bitAt(mWords, position));
}

// ---- Assignment ----

V &V::operator=(const V &inSource) {
    if (this == &inSource)
        return *this;
    // An unsized vector takes on width, range and sign from its first assignment and is sized from
    // then on.
    if (mUnsized) {
        mRelease();
        mCopyFrom(inSource);
        mUnsized = false;
        return *this;
    }
    mAssignFitted(inSource);
    return *this;
}

V &V::operator=(V &&inSource) {
    if (this == &inSource)
        return *this;
    // An owner takes over another owner's heap block when it would copy every element anyway.
    bool steal = mSource == nullptr && inSource.mSource == nullptr &&
                 inSource.mWords != &inSource.mInline && (mUnsized || inSource.mWidth == mWidth);
    // The cast picks the copying assignment; without it this function would call itself.
    if (!steal)
        return *this = static_cast<const V &>(inSource);
    // A sized target has the same width here and keeps its own indices and sign; only the storage
    // changes hands.
    if (mUnsized) {
        mLeft = inSource.mLeft;
        mRight = inSource.mRight;
        mSigned = inSource.mSigned;
        mUnsized = false;
    }
    mRelease();
    mWidth = inSource.mWidth;
    mStrengths = inSource.mStrengths;
    inSource.mStrengths = nullptr;
    mWords = inSource.mWords;
    inSource.mWords = &inSource.mInline;
    inSource.mWidth = 1;
    inSource.mLeft = inSource.mRight = 0;
    inSource.mUnsized = true;
    inSource.mInline = {1, 1};
    return *this;
}

V &V::operator=(const vdtLogic &inValue) {
    return *this = V(inValue);
}

void V::mAssign() {
    V unknown = smSized(mWidth, mSigned);
    vlogrt::fillRange(unknown.mWords, 0, mWidth, eLogX);
    // Writing through mWriteWords makes this work for views too and drops the strengths of the
    // elements covered.
    mWriteWords(unknown.mWords);
}

void V::mAssignFitted(const V &inSource) {
    // When both sides fit in one word and neither has strengths, a single fitted word does the
    // whole job.
    if (mSource == nullptr && mWidth <= 64 && inSource.mWidth <= 64 && mStrengths == nullptr &&
        sOwner(inSource).mStrengths == nullptr) {
        mWords[0] =
            vlogrt::fitWord(vlogrt::smallWord(inSource), inSource.mWidth, mWidth, inSource.mSigned);
        return;
    }
    if (sOwner(inSource).mStrengths != nullptr) {
        V fitted = vlogrt::fitted(inSource, mWidth, inSource.mSigned);
        // The words go first because writing them resets the strengths; the loop then sets each
        // element with its own strength.
        mWriteWords(fitted.mWords);
        for (uint32_t position = 0; position < mWidth; position++)
            mSetElement(position, fitted.mGetElement(position));
        return;
    }
    V scratch;
    // A source that is a view onto this vector is unpacked into scratch here, so writing the words
    // below cannot disturb it.
    const vdtLogicWord *words = inSource.mReadWords(scratch);
    if (mSource == nullptr) {
        vlogrt::fitWords(words, inSource.mWidth, mWords, mWidth, inSource.mSigned);
        delete[] mStrengths;
        mStrengths = nullptr;
        return;
    }
    // A view's elements sit inside its owner's words, so the value is fitted separately and then
    // deposited.
    V fitted = smSized(mWidth, false);
    vlogrt::fitWords(words, inSource.mWidth, fitted.mWords, mWidth, inSource.mSigned);
    mWriteWords(fitted.mWords);
}

// ---- Elements ----

vdtLogic V::mGetStoredElement(uint32_t inPosition) const {
    // A position out of range is reported and read as X; a write out of range is reported and
    // dropped.
    if (inPosition >= mWidth) {
        vlogrt::internalError("element read beyond the end of a vector");
        return vctLogicX;
    }
    const V &owner = sOwner(*this);
    uint32_t position = sOwnerPosition(*this, inPosition);
    eLogVal value = vlogrt::bitAt(owner.mWords, position);
    vdtStrength strength =
        owner.mStrengths != nullptr ? owner.mStrengths[position] : vlogrt::canonicalStrength(value);
    return vdtLogic(value, strength.mMin, strength.mMax);
}

void V::mSetElement(uint32_t inPosition, const vdtLogic &inValue) {
    if (inPosition >= mWidth) {
        vlogrt::internalError("element written beyond the end of a vector");
        return;
    }
    V &owner = sOwner(*this);
    uint32_t position = sOwnerPosition(*this, inPosition);
    // The value is stored before any strength array is made, because that array is filled from the
    // words.
    vlogrt::setBitAt(owner.mWords, position, inValue.mValue);
    bool canonical = inValue.mStrength == vlogrt::canonicalStrength(inValue.mValue);
    // As long as every strength is canonical, the array is not allocated.
    if (owner.mStrengths == nullptr && canonical)
        return;
    if (owner.mStrengths == nullptr) {
        owner.mStrengths = vlogrt::allocate<vdtStrength>(owner.mWidth);
        for (uint32_t i = 0; i < owner.mWidth; i++)
            owner.mStrengths[i] = vlogrt::canonicalStrength(vlogrt::bitAt(owner.mWords, i));
    }
    owner.mStrengths[position] = inValue.mStrength;
}

// ---- Storage ----

const vdtLogicWord *V::mReadWords(V &ioScratch) const {
    // The pointer refers either to this vector's own words or to the scratch vector, so it must
    // not be used after either is gone or changed.
    if (mSource == nullptr)
        return mWords;
    // A short view is unpacked straight into the scratch's inline word, without setting the
    // scratch's width.
    if (mWidth <= 64) {
        sExtract(*this, &ioScratch.mInline);
        return &ioScratch.mInline;
    }
    ioScratch = smSized(mWidth, mSigned);
    sExtract(*this, ioScratch.mWords);
    return ioScratch.mWords;
}

void V::mWriteWords(const vdtLogicWord *inWords) {
    if (mWidth == 0)
        return;
    V &owner = sOwner(*this);
    if (mSource == nullptr) {
        uint32_t count = mWordCount();
        memcpy(mWords, inWords, count * sizeof(vdtLogicWord));
        // The bits above the width stay 0; whole-word tests such as mHasUnknown and
        // smGetTransition rely on it.
        mWords[count - 1].mA &= vlogrt::topMask(mWidth);
        mWords[count - 1].mB &= vlogrt::topMask(mWidth);
        delete[] mStrengths;
        mStrengths = nullptr;
        return;
    }
    sDeposit(*this, inWords);
    if (owner.mStrengths != nullptr)
        for (uint32_t position = 0; position < mWidth; position++) {
            // Only the elements under the view fall back to canonical strengths; the owner's
            // others keep theirs.
            uint32_t at = sOwnerPosition(*this, position);
            owner.mStrengths[at] = vlogrt::canonicalStrength(vlogrt::bitAt(owner.mWords, at));
        }
}

// ---- Conversions ----

namespace {

// The value of the least significant elements (X and Z as 0), sign-extended from the vector's
// width when signed and narrower than the count.
uint64_t sLowBits(const V &inVector, uint32_t inCount) {
    if (inVector.mWidth == 0)
        return 0;
    V scratch;
    const vdtLogicWord &word = inVector.mReadWords(scratch)[0];
    uint64_t value = word.mA & ~word.mB;
    // A signed 4-element 1010 reads as -6. An X or Z in the sign position counts as 0, so nothing
    // is extended then.
    if (inVector.mWidth < inCount && inVector.mSigned && ((value >> (inVector.mWidth - 1)) & 1))
        value |= ~0ULL << inVector.mWidth;
    // The whole lowest word is returned, not cut to inCount, so a caller that wants 32 elements
    // narrows it itself.
    return value;
}

} // namespace

int32_t V::mToLong(char *outAmbiguity) const {
    if (outAmbiguity != nullptr) {
        V scratch;
        const vdtLogicWord *words = mReadWords(scratch);
        // Reports the lowest unknown element as X or Z; with none, the caller's character stays as
        // it was.
        for (uint32_t k = 0; k < mWordCount(); k++)
            if (words[k].mB != 0) {
                uint32_t position = 64 * k + static_cast<uint32_t>(__builtin_ctzll(words[k].mB));
                *outAmbiguity = vlogrt::bitAt(words, position) == eLogX ? 'X' : 'Z';
                break;
            }
    }
    return static_cast<int32_t>(static_cast<uint32_t>(sLowBits(*this, 32)));
}

int64_t V::mToInt64() const {
    return static_cast<int64_t>(sLowBits(*this, 64));
}

double V::mToDouble() const {
    // The whole value, X and Z read as 0 and a signed vector as two's complement.
    if (mWidth <= 64)
        return mSigned ? static_cast<double>(static_cast<int64_t>(sLowBits(*this, 64)))
                       : static_cast<double>(sLowBits(*this, 64));
    V scratch;
    const vdtLogicWord *words = mReadWords(scratch);
    V known = smSized(mWidth, false);
    for (uint32_t k = 0; k < mWordCount(); k++)
        known.mWords[k].mA = words[k].mA & ~words[k].mB;
    bool negative = mSigned && vlogrt::bitAt(known.mWords, mWidth - 1) == eLog1;
    if (negative)
        known = -known;
    // The 64 elements below the most significant 1 decide the double; any 1 further down can
    // only break a tie, so it is kept as the lowest of them.
    uint32_t top = 0;
    // Searches down from the highest word for the most significant 1. A value of zero leaves top
    // at 0 and takes the short way out below.
    for (uint32_t k = known.mWordCount(); k-- > 0;)
        if (known.mWords[k].mA != 0) {
            top = 64 * k + 63 - static_cast<uint32_t>(__builtin_clzll(known.mWords[k].mA));
            break;
        }
    if (top < 64)
        return (negative ? -1.0 : 1.0) * static_cast<double>(known.mWords[0].mA);
    // With the top 1 at element 100, cut is 37: elements 37 to 100 become the 64-bit number, which
    // is scaled by 2^37 at the end.
    uint32_t cut = top - 63;
    vdtLogicWord leading;
    vlogrt::extractWords(known.mWords, mWidth, cut, 64, &leading);
    // Looks for a 1 below the cut within its own word; the loop then covers the words beneath it.
    bool below = (known.mWords[cut / 64].mA & ((1ULL << (cut % 64)) - 1)) != 0;
    for (uint32_t k = 0; k < cut / 64 && !below; k++)
        below = known.mWords[k].mA != 0;
    double magnitude =
        ldexp(static_cast<double>(leading.mA | (below ? 1 : 0)), static_cast<int>(cut));
    return negative ? -magnitude : magnitude;
}

bool V::mToBool() const {
    V scratch;
    const vdtLogicWord *words = mReadWords(scratch);
    for (uint32_t k = 0; k < mWordCount(); k++)
        if ((words[k].mA & ~words[k].mB) != 0)
            return true;
    return false;
}

bool V::mHasUnknown() const {
    V scratch;
    const vdtLogicWord *words = mReadWords(scratch);
    for (uint32_t k = 0; k < mWordCount(); k++)
        if (words[k].mB != 0)
            return true;
    return false;
}

vdtLogic V::mToTruth() const {
    // One known 1 settles the matter despite unknowns: 1x is true, 0x is X, and 00 is false.
    if (mToBool())
        return vctLogic1;
    return mHasUnknown() ? vctLogicX : vctLogic0;
}

// ---- The kernel and delays ----

void V::mGetValue(s_Z3AVValue *ioValue) const {
    switch (ioValue->mZ3AVType) {
    case Z3AV_INT:
        ioValue->_Z3AV_INT = mToLong();
        break;
    case Z3AV_REAL:
        ioValue->_Z3AV_REAL = mToDouble();
        break;
    case Z3AV_LOG:
    case Z3AV_STRENGTH:
        // A scalar form takes the least significant element alone.
        vdtLogic(*this).mGetValue(ioValue);
        break;
    case Z3AV_BIN_STR:
    case Z3AV_OCT_STR:
    case Z3AV_DEC_STR:
    case Z3AV_HEX_STR:
    case Z3AV_STRENGTH_STR:
    case Z3AV_STR:
        ioValue->_Z3AV_STR = const_cast<char *>(mGetStr(ioValue->mZ3AVType));
        break;
    default:
        throw vdtError("unable to get object value (invalid type format)");
    }
}

unsigned long V::mGetStringValue(char *outText, unsigned long inSize) const {
    if (outText == nullptr || inSize < 2)
        return 0;
    // One character per element plus the NUL must fit, or a plus sign is written instead. The text
    // starts with the most significant element.
    if (inSize <= mWidth) {
        strcpy(outText, "+");
        return 1;
    }
    for (uint32_t i = 0; i < mWidth; i++)
        outText[i] = mGetElement(mWidth - 1 - i).mToChar();
    outText[mWidth] = '\0';
    return mWidth;
}

bool V::mIsUpdating(const V &inValue) const {
    // The new value is fitted just as an assignment would fit it, so the comparison is made
    // element by element at this vector's width.
    V fitted = vlogrt::fitted(inValue, mWidth, inValue.mSigned);
    for (uint32_t position = 0; position < mWidth; position++)
        if (mGetElement(position).mIsUpdating(fitted.mGetElement(position)))
            return true;
    return false;
}

// Gives one transition index for the whole vector, to be used for choosing a delay. The new value
// counts as Z if all elements are Z, else X if any is unknown, else 1 if any is 1, else 0.
int16_t V::smGetTransition(const V &inOld, const V &inNew) {
    V fitted = vlogrt::fitted(inNew, inOld.mWidth, inNew.mSigned);
    V scratch;
    const vdtLogicWord *old = inOld.mReadWords(scratch);
    bool same = true;
    bool unknown = false;
    bool allZ = fitted.mWidth > 0;
    bool nonZero = false;
    for (uint32_t k = 0; k < fitted.mWordCount(); k++) {
        const vdtLogicWord &word = fitted.mWords[k];
        uint64_t mask = k + 1 == fitted.mWordCount() ? vlogrt::topMask(fitted.mWidth) : ~0ULL;
        same = same && word.mA == old[k].mA && word.mB == old[k].mB;
        unknown = unknown || word.mB != 0;
        // Z has its B bit set and its A bit clear, and the mask leaves out the unused bits of the
        // last word.
        allZ = allZ && (word.mB & ~word.mA) == mask;
        nonZero = nonZero || word.mA != 0;
    }
    if (same)
        return 13;
    eLogVal to = allZ ? eLogZ : unknown ? eLogX : nonZero ? eLog1 : eLog0;
    // Once something has changed, the old value no longer matters: the start is taken as 1 for a
    // change to 0 and as 0 otherwise. Going from 0011 to 0001 thus counts as a rise, index 0, and
    // to 0000 as a fall, index 1.
    return vdtLogic::smGetTransition(vdtLogic(to == eLog0 ? eLog1 : eLog0), vdtLogic(to));
}

// ---- Fitting ----

namespace vlogrt {

// For views of at most 64 elements, since sExtract would write a longer one past this single word.
vdtLogicWord viewWord(const V &inView) {
    vdtLogicWord word = {0, 0};
    sExtract(inView, &word);
    return word;
}

void placeWords(vdtLogicWord *ioWords, uint32_t inAt, const vdtLogicWord *inWords,
                uint32_t inWidth) {
    uint32_t count = wordsFor(inWidth);
    for (uint32_t k = 0; k < count; k++) {
        uint64_t mask = k + 1 == count ? topMask(inWidth) : ~0ULL;
        uint64_t a = inWords[k].mA & mask;
        uint64_t b = inWords[k].mB & mask;
        uint32_t position = inAt + 64 * k;
        uint32_t shift = position % 64;
        vdtLogicWord &low = ioWords[position / 64];
        low.mA = (low.mA & ~(mask << shift)) | (a << shift);
        low.mB = (low.mB & ~(mask << shift)) | (b << shift);
        // The rest of a word spills into the next one: 8 elements placed at 60 put four in each.
        // The test for a zero shift avoids a shift by 64, which is undefined, and the second test
        // avoids touching a word past the end.
        if (shift != 0 && (mask >> (64 - shift)) != 0) {
            vdtLogicWord &high = ioWords[position / 64 + 1];
            high.mA = (high.mA & ~(mask >> (64 - shift))) | (a >> (64 - shift));
            high.mB = (high.mB & ~(mask >> (64 - shift))) | (b >> (64 - shift));
        }
    }
}

void extractWords(const vdtLogicWord *inWords, uint32_t inWidth, uint32_t inFrom, uint32_t inCount,
                  vdtLogicWord *outWords) {
    uint32_t count = wordsFor(inCount);
    if (count == 0)
        return;
    uint32_t first = inFrom / 64;
    uint32_t shift = inFrom % 64;
    uint32_t available = wordsFor(inWidth);
    for (uint32_t k = 0; k < count; k++) {
        const vdtLogicWord &low = inWords[first + k];
        vdtLogicWord word = {low.mA >> shift, low.mB >> shift};
        // The upper part comes from the next word, which is read only if the source has it.
        if (shift != 0 && first + k + 1 < available) {
            const vdtLogicWord &high = inWords[first + k + 1];
            word.mA |= high.mA << (64 - shift);
            word.mB |= high.mB << (64 - shift);
        }
        outWords[k] = word;
    }
    // Neighbouring elements may have come along in the last word and are cleared.
    outWords[count - 1].mA &= topMask(inCount);
    outWords[count - 1].mB &= topMask(inCount);
}

void fitWords(const vdtLogicWord *inWords, uint32_t inWidth, vdtLogicWord *outWords,
              uint32_t inFittedWidth, bool inSignExtend) {
    uint32_t kept = std::min(inWidth, inFittedWidth);
    uint32_t count = wordsFor(inFittedWidth);
    uint32_t keptCount = wordsFor(kept);
    memcpy(outWords, inWords, keptCount * sizeof(vdtLogicWord));
    std::fill(outWords + keptCount, outWords + count, vdtLogicWord{0, 0});
    if (kept == 0)
        return;
    outWords[keptCount - 1].mA &= topMask(kept);
    outWords[keptCount - 1].mB &= topMask(kept);
    // The top element is repeated as it stands, so a signed vector that starts with X or Z extends
    // with X or Z.
    if (inSignExtend && inFittedWidth > kept)
        fillRange(outWords, kept, inFittedWidth, bitAt(inWords, kept - 1));
}

// Fills the positions from inFrom up to but not including inTo, at most one word per turn: from 60
// to 70 it sets four elements and then six.
void fillRange(vdtLogicWord *ioWords, uint32_t inFrom, uint32_t inTo, eLogVal inValue) {
    for (uint32_t position = inFrom; position < inTo;) {
        uint32_t shift = position % 64;
        uint32_t count = std::min(64 - shift, inTo - position);
        // A full word needs its own mask, since shifting by 64 is undefined.
        uint64_t mask = (count == 64 ? ~0ULL : ((1ULL << count) - 1)) << shift;
        vdtLogicWord &word = ioWords[position / 64];
        word.mA = (word.mA & ~mask) | (kPlaneA[inValue] ? mask : 0);
        word.mB = (word.mB & ~mask) | (kPlaneB[inValue] ? mask : 0);
        position += count;
    }
}

// Returns an owned copy at the new width, with the sign of the source and, if it has any, its
// strengths.
V fitted(const V &inVector, uint32_t inWidth, bool inSignExtend) {
    V result = V::smSized(inWidth, inVector.mSigned);
    uint32_t kept = std::min(inWidth, inVector.mWidth);
    V scratch;
    fitWords(inVector.mReadWords(scratch), inVector.mWidth, result.mWords, inWidth, inSignExtend);
    const V &owner = sOwner(inVector);
    if (owner.mStrengths != nullptr) {
        result.mStrengths = vlogrt::allocate<vdtStrength>(inWidth);
        for (uint32_t position = 0; position < inWidth; position++) {
            // Elements added by sign extension take the strength of the top element, just as they
            // repeat its value; elements added as 0 get the canonical strength of a 0.
            uint32_t from = position < kept ? position : kept - 1;
            result.mStrengths[position] = position < kept || (inSignExtend && kept > 0)
                                              ? owner.mStrengths[sOwnerPosition(inVector, from)]
                                              : canonicalStrength(eLog0);
        }
    }
    return result;
}

} // namespace vlogrt
