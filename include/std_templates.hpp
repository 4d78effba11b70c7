// The array classes of compiled VHDL code and the macros of resumable processes. Every generated
// unit includes this header (through std_standard.hpp); the whole implementation is here.
//
// An array object owns its elements, or is a view (slice or alias) of another array's elements.
// Elements are kept in left-to-right order: position 0 is the element at the left bound. All
// operations, assignment included, are const members over mutable fields, because generated
// code passes arrays by const reference. Failures are reported through KORVA_VHDL_Error and the
// operation goes on with a clamped bound or index.
#ifndef STD_TEMPLATES_HPP
#define STD_TEMPLATES_HPP

#include <stdint.h>
#include <string.h>

#include <functional>
#include <new>
#include <type_traits>

#include "korva/messages.h"
#include "korva/z3av.h"
#include "korva_enum.h"

// The resume point of a generated process or procedure: the address of a label, kept in a
// void * member (labels as values, a GNU extension: generated units build as gnu++).
#define GET_LABEL(s, l) ((s) = &&l)
#define GOTO(s) goto *(s)

// One call per dimension of a VHDL array type: the name denotes the template instance itself.
// The export specifier matters only where instances must be exported by hand.
#define DefineCharArray(NAME, ELEMENT, RANGE, EXPORT)                                              \
    typedef STD::VHDL_CharArray<ELEMENT, RANGE> NAME
#define DefineScalarArray(NAME, ELEMENT, RANGE, EXPORT)                                            \
    typedef STD::VHDL_ScalarArray<ELEMENT, RANGE> NAME
#define DefineRecordArray(NAME, ELEMENT, RANGE, EXPORT)                                            \
    typedef STD::VHDL_RecordArray<ELEMENT, RANGE> NAME
#define DefineArrayArray(NAME, ELEMENT, RANGE, EXPORT)                                             \
    typedef STD::VHDL_ArrayArray<ELEMENT, RANGE> NAME

namespace STD {

// Enables a member for integral arguments only, so that 7, 7L and a long take one overload and
// never compete with a double or an element-class form.
template <typename I>
using VHDL_IfIntegral = typename std::enable_if<std::is_integral<I>::value, int>::type;

template <class T, class R> class VHDL_BaseArray {
public:
    typedef T Element;

    mutable T_Z3AVSigIndex mIndex;
    mutable T *mArray;

protected:
    mutable int32_t mLeft;
    mutable int32_t mRight;
    mutable unsigned mAscending : 1;
    mutable unsigned mSlice : 1;
    mutable unsigned mAlias : 1;
    mutable unsigned mDense : 1;

public:
    // A null range without storage.
    VHDL_BaseArray()
        : mIndex(-1), mArray(nullptr), mLeft(INT32_MAX), mRight(INT32_MIN), mAscending(1),
          mSlice(0), mAlias(0), mDense(0) {}
    VHDL_BaseArray(long inLeft, long inRight, bool inAscending) : VHDL_BaseArray() {
        allocate(inLeft, inRight, inAscending);
    }
    VHDL_BaseArray(long inLeft, long inRight, bool inAscending, const T &inValue)
        : VHDL_BaseArray(inLeft, inRight, inAscending) {
        *this = inValue;
    }
    VHDL_BaseArray(long inLeft, long inRight, bool inAscending, const VHDL_BaseArray &inX)
        : VHDL_BaseArray(inLeft, inRight, inAscending) {
        if (LENGTH() != inX.LENGTH())
            KORVA_VHDL_Error("construction of array of length %ld from array of length %ld\n",
                             static_cast<long>(LENGTH()), static_cast<long>(inX.LENGTH()));
        CopyFrom(inX);
    }
    // A slice (inSlice) or an alias of inBase over the given range: it shares inBase's
    // elements. A slice with the direction of its base addresses the base's elements by the
    // base's indexes; an alias sees them in storage order under its own bounds.
    VHDL_BaseArray(long inLeft, long inRight, bool inAscending, const VHDL_BaseArray &inBase,
                   bool inSlice)
        : mIndex(inBase.mIndex), mArray(nullptr), mAscending(inAscending), mSlice(inSlice),
          mAlias(!inSlice), mDense(0) {
        StoreBounds(inLeft, inRight, inAscending);
        if (IsNullRange() || inBase.mArray == nullptr)
            return;
        // A view that would reach beyond its base's elements gets none.
        const int64_t start = !inSlice            ? 0
                              : inBase.mAscending ? inLeft - inBase.mLeft
                                                  : inBase.mLeft - inLeft;
        if (start < 0 || start + LENGTH() > inBase.LENGTH()) {
            KORVA_VHDL_Error("%s (%ld, %ld) out of array bounds [%ld, %ld]\n",
                             inSlice ? "slice" : "alias", inLeft, inRight,
                             static_cast<long>(inBase.mLeft), static_cast<long>(inBase.mRight));
            return;
        }
        mArray = inBase.mArray + start;
    }
    // A view whose storage generated code sets itself. The flag must be a bool, so that an
    // integral element value never lands here.
    template <typename B, typename std::enable_if<std::is_same<B, bool>::value, int>::type = 0>
    VHDL_BaseArray(long inLeft, long inRight, bool inAscending, B inSlice)
        : mIndex(-1), mArray(nullptr), mAscending(inAscending), mSlice(inSlice), mAlias(!inSlice),
          mDense(0) {
        StoreBounds(inLeft, inRight, inAscending);
    }
    // A deep copy: a copy of a view owns new storage.
    VHDL_BaseArray(const VHDL_BaseArray &inX)
        : VHDL_BaseArray(inX.mLeft, inX.mRight, inX.mAscending) {
        CopyFrom(inX);
    }
    ~VHDL_BaseArray() {
        if (IsOwner())
            delete[] mArray;
        mArray = nullptr;
    }

    // Sets the bounds and direction of an array without storage and creates its elements.
    void allocate(long inLeft, long inRight, bool inAscending) const {
        mAscending = inAscending;
        Allocate(inLeft, inRight);
    }

    // The element of VHDL index inIndex; an index outside the bounds reaches the element at the
    // nearer end after a report.
    T &operator[](long inIndex) const {
        if (IsNullRange()) {
            KORVA_VHDL_Error("index %ld out of null range bounds [%ld, %ld]\n", inIndex,
                             static_cast<long>(mLeft), static_cast<long>(mRight));
            return Dummy();
        }
        int64_t position;
        if (mAscending) {
            position = static_cast<int64_t>(inIndex) - mLeft;
            if (inIndex < mLeft || inIndex > mRight) {
                position = inIndex < mLeft ? 0 : static_cast<int64_t>(mRight) - mLeft;
                KORVA_VHDL_Error(
                    "index %ld out of ascending bounds [%ld, %ld] (using %ld instead)\n", inIndex,
                    static_cast<long>(mLeft), static_cast<long>(mRight),
                    static_cast<long>(position));
            }
        } else {
            position = static_cast<int64_t>(mLeft) - inIndex;
            if (inIndex > mLeft || inIndex < mRight) {
                position = inIndex > mLeft ? 0 : static_cast<int64_t>(mLeft) - mRight;
                KORVA_VHDL_Error(
                    "index %ld out of descending bounds [%ld, %ld] (using %ld instead)\n", inIndex,
                    static_cast<long>(mLeft), static_cast<long>(mRight),
                    static_cast<long>(position));
            }
        }
        // A failed allocation leaves a range without storage; its report was made then.
        return mArray != nullptr ? mArray[position] : Dummy();
    }

    // Copies the elements of another array position by position; an empty owner first takes
    // the source's bounds and direction. Lengths that differ are reported and the shorter
    // length is copied.
    const VHDL_BaseArray &operator=(const VHDL_BaseArray &inX) const {
        if (&inX == this || inX.mArray == mArray)
            return *this;
        if (LENGTH() == 0 && IsOwner()) {
            mAscending = inX.mAscending;
            mLeft = inX.mLeft;
            mRight = inX.mRight;
            allocate();
        } else if (LENGTH() != inX.LENGTH()) {
            KORVA_VHDL_Error("assignement to array of length %ld from array of length %ld\n",
                             static_cast<long>(LENGTH()), static_cast<long>(inX.LENGTH()));
        }
        CopyFrom(inX);
        return *this;
    }
    const VHDL_BaseArray &operator=(const T &inValue) const {
        if (mArray != nullptr)
            for (int64_t p = 0, n = LENGTH(); p < n; p++)
                mArray[p] = inValue;
        return *this;
    }

    // Equal lengths and equal elements position by position; bounds play no part.
    bool operator==(const VHDL_BaseArray &inX) const {
        const int64_t length = LENGTH();
        if (length != inX.LENGTH())
            return false;
        if (length > 0 && (mArray == nullptr || inX.mArray == nullptr))
            return mArray == inX.mArray;
        for (int64_t p = 0; p < length; p++)
            if (mArray[p] != inX.mArray[p])
                return false;
        return true;
    }
    bool operator!=(const VHDL_BaseArray &inX) const { return !(*this == inX); }

    // Range attributes; the dimension matters to arrays of arrays only.
    int32_t LEFT(long = 1) const { return mLeft; }
    int32_t RIGHT(long = 1) const { return mRight; }
    int32_t HIGH(long = 1) const { return mLeft > mRight ? mLeft : mRight; }
    int32_t LOW(long = 1) const { return mLeft < mRight ? mLeft : mRight; }
    int64_t LENGTH(long = 1) const {
        if (IsNullRange())
            return 0;
        const int64_t distance = static_cast<int64_t>(mRight) - mLeft;
        return (distance < 0 ? -distance : distance) + 1;
    }
    bool ASCENDING(long = 1) const { return mAscending; }
    bool IsDense() const { return mDense; }

    // Signal attributes over the elements; times in femtoseconds, LAST_EVENT_REAL in seconds.
    bool EVENT() const {
        for (int64_t p = 0, n = StoredLength(); p < n; p++)
            if (mArray[p].EVENT())
                return true;
        return false;
    }
    bool STABLE(long inT) const { return NowFs() - inT > GetTimeLastEventTime(); }
    bool QUIET(long inT) const { return NowFs() - inT > GetTimeLastActive(); }
    double LAST_EVENT_TIME() const { return NowFs() - GetTimeLastEventTime(); }
    double LAST_EVENT_REAL() const {
        return KORVA_ACTIVE_SOLVER_SIMULATION_TIME - GetTimeLastEventReal();
    }
    double LAST_ACTIVE() const { return NowFs() - GetTimeLastActive(); }

    // The value as text: dense elements (bits, characters) side by side, others as a
    // parenthesised list. Returns the characters written, the terminator excluded.
    unsigned long GetValue(char *outString, unsigned long inSize) const {
        if (outString == nullptr || inSize < 2)
            return 0;
        const int64_t length = StoredLength();
        const bool list = !(length > 0 ? mArray[0].IsDense() : T().IsDense());
        unsigned long remaining = inSize;
        char *end = outString;
        auto put = [&](char inCharacter) {
            if (remaining > 1) {
                *end++ = inCharacter;
                remaining--;
            }
        };
        if (list)
            put('(');
        for (int64_t p = 0; p < length; p++) {
            if (list && p > 0)
                put(',');
            const unsigned long written = mArray[p].GetValue(end, remaining);
            end += written;
            remaining -= written;
        }
        if (list)
            put(')');
        if (remaining >= 1)
            *end = '\0';
        else
            outString[inSize - 1] = '\0';
        return inSize - remaining;
    }

protected:
    bool IsNullRange() const { return mAscending ? mRight < mLeft : mLeft < mRight; }
    bool IsOwner() const { return !mSlice && !mAlias; }

    // Creates the storage of an owner whose bounds and direction are set.
    void allocate() const { Allocate(mLeft, mRight); }

    // The most recent event or activity among the elements, as a time since 0.
    double GetTimeLastEventTime() const {
        return Latest(NowFs(), [](const T &inElement) { return inElement.LAST_EVENT_TIME(); });
    }
    double GetTimeLastActive() const {
        return Latest(NowFs(), [](const T &inElement) { return inElement.LAST_ACTIVE(); });
    }
    double GetTimeLastEventReal() const {
        return Latest(KORVA_ACTIVE_SOLVER_SIMULATION_TIME,
                      [](const T &inElement) { return inElement.LAST_EVENT_REAL(); });
    }

    // An array of class A with these bounds whose elements hold the last values of these.
    template <class A> A MakeLastValue() const {
        A result(mLeft, mRight, mAscending);
        if (result.mArray != nullptr && mArray != nullptr)
            for (int64_t p = 0, n = LENGTH(); p < n; p++)
                result.mArray[p] = mArray[p].LAST_VALUE();
        return result;
    }

private:
    static double NowFs() { return KORVA_ACTIVE_SOLVER_SIMULATION_TIME * 1e15; }

    int64_t StoredLength() const { return mArray != nullptr ? LENGTH() : 0; }

    template <typename F> double Latest(double inNow, F inSince) const {
        double latest = 0.0;
        for (int64_t p = 0, n = StoredLength(); p < n; p++) {
            const double when = inNow - inSince(mArray[p]);
            if (when > latest)
                latest = when;
        }
        return latest;
    }

    // What element access gives when there is no element: a default element of the class,
    // made afresh at every use.
    static T &Dummy() {
        static T dummy;
        dummy.~T();
        new (&dummy) T();
        return dummy;
    }

    // Stores bounds that fit 32 bits. Only a null range can hold a bound beyond them (the
    // bounds of a non-null range were checked against the index subtype); it stays null.
    void StoreBounds(int64_t inLeft, int64_t inRight, bool inAscending) const {
        auto fit = [](int64_t inBound) {
            return static_cast<int32_t>(inBound < INT32_MIN   ? INT32_MIN
                                        : inBound > INT32_MAX ? INT32_MAX
                                                              : inBound);
        };
        mLeft = fit(inLeft);
        mRight = fit(inRight);
        const bool null = inAscending ? inRight < inLeft : inLeft < inRight;
        if (null && !IsNullRange()) {
            if (inAscending) {
                mLeft = mLeft == INT32_MIN ? INT32_MIN + 1 : mLeft;
                mRight = mLeft - 1;
            } else {
                mLeft = mLeft == INT32_MAX ? INT32_MAX - 1 : mLeft;
                mRight = mLeft + 1;
            }
        }
    }

    // Checks the bounds against the index subtype (clamping them after a report), stores them
    // and creates LENGTH default elements; a null range gets no storage and no check. A view
    // takes the bounds only, and an owner's earlier elements are dropped.
    void Allocate(int64_t inLeft, int64_t inRight) const {
        const bool ascending = mAscending;
        if (!IsOwner()) {
            StoreBounds(inLeft, inRight, ascending);
            return;
        }
        delete[] mArray;
        mArray = nullptr;
        if (ascending ? inRight < inLeft : inLeft < inRight) {
            StoreBounds(inLeft, inRight, ascending);
            return;
        }
        const int64_t rangeLeft = R::LEFT(), rangeRight = R::RIGHT();
        const int64_t low = rangeLeft < rangeRight ? rangeLeft : rangeRight;
        const int64_t high = rangeLeft < rangeRight ? rangeRight : rangeLeft;
        if (inLeft < low || inLeft > high) {
            KORVA_VHDL_Error("left bound (%ld) out of range [%ld, %ld]\n",
                             static_cast<long>(inLeft), static_cast<long>(rangeLeft),
                             static_cast<long>(rangeRight));
            inLeft = ascending ? low : high;
        }
        if (inRight < low || inRight > high) {
            KORVA_VHDL_Error("right bound (%ld) out of range [%ld, %ld]\n",
                             static_cast<long>(inRight), static_cast<long>(rangeLeft),
                             static_cast<long>(rangeRight));
            inRight = ascending ? high : low;
        }
        StoreBounds(inLeft, inRight, ascending);
        const int64_t length = LENGTH();
        if (length == 0)
            return;
        mArray = new (std::nothrow) T[static_cast<size_t>(length)];
        if (mArray == nullptr)
            KORVA_VHDL_Error("unable to allocate %ld array elements\n", static_cast<long>(length));
    }

    // Copies the shorter length of the two, element by element in the direction that leaves
    // overlapping views of one storage with the source's old value.
    void CopyFrom(const VHDL_BaseArray &inX) const {
        if (mArray == nullptr || inX.mArray == nullptr || mArray == inX.mArray)
            return;
        const int64_t count = LENGTH() < inX.LENGTH() ? LENGTH() : inX.LENGTH();
        if (std::less<const T *>()(inX.mArray, mArray)) {
            for (int64_t p = count; p-- > 0;)
                mArray[p] = inX.mArray[p];
        } else {
            for (int64_t p = 0; p < count; p++)
                mArray[p] = inX.mArray[p];
        }
    }
};

// Arrays of scalar elements: ordering, filling with an integral value and 'LAST_VALUE.
template <class T, class R> class VHDL_ScalarArray : public VHDL_BaseArray<T, R> {
    typedef VHDL_BaseArray<T, R> Base;

public:
    using Base::Base;
    VHDL_ScalarArray() {}
    VHDL_ScalarArray(const VHDL_ScalarArray &inX) : Base(inX) {}

    const VHDL_ScalarArray &operator=(const VHDL_ScalarArray &inX) const {
        Base::operator=(inX);
        return *this;
    }
    const VHDL_ScalarArray &operator=(const T &inValue) const {
        Base::operator=(inValue);
        return *this;
    }
    // Every element takes the value through its own assignment (a position number for an
    // enumeration).
    template <typename I, VHDL_IfIntegral<I> = 0>
    const VHDL_ScalarArray &operator=(I inValue) const {
        if (this->mArray != nullptr)
            for (int64_t p = 0, n = this->LENGTH(); p < n; p++)
                this->mArray[p] = inValue;
        return *this;
    }
    bool operator==(const VHDL_ScalarArray &inX) const { return Base::operator==(inX); }
    bool operator!=(const VHDL_ScalarArray &inX) const { return !Base::operator==(inX); }

    // The lexicographic order of VHDL over the element values, left to right; a shorter array
    // that is a prefix of a longer one is the smaller.
    bool operator<(const VHDL_ScalarArray &inX) const { return Compare(inX) < 0; }
    bool operator<=(const VHDL_ScalarArray &inX) const { return Compare(inX) <= 0; }
    bool operator>(const VHDL_ScalarArray &inX) const { return Compare(inX) > 0; }
    bool operator>=(const VHDL_ScalarArray &inX) const { return Compare(inX) >= 0; }

    VHDL_ScalarArray LAST_VALUE() const { return this->template MakeLastValue<VHDL_ScalarArray>(); }

protected:
    int Compare(const VHDL_ScalarArray &inX) const {
        const int64_t length = this->mArray != nullptr ? this->LENGTH() : 0;
        const int64_t other = inX.mArray != nullptr ? inX.LENGTH() : 0;
        for (int64_t p = 0; p < length && p < other; p++) {
            if (this->mArray[p] < inX.mArray[p])
                return -1;
            if (inX.mArray[p] < this->mArray[p])
                return 1;
        }
        return length < other ? -1 : length > other ? 1 : 0;
    }
};

// Arrays of an enumeration with character literals (STRING, BIT_VECTOR, STD_ULOGIC_VECTOR...):
// construction from, assignment from and comparison with C strings besides the scalar forms.
template <class T, class R> class VHDL_CharArray : public VHDL_ScalarArray<T, R> {
    typedef VHDL_ScalarArray<T, R> Base;

public:
    using Base::Base;
    VHDL_CharArray() {}
    VHDL_CharArray(const VHDL_CharArray &inX) : Base(inX) {}
    // The characters of inString over the index subtype from its left bound, in its direction.
    // A null pointer gives a null array.
    VHDL_CharArray(const char *inString) {
        if (inString == nullptr)
            inString = "";
        const int64_t length = static_cast<int64_t>(strlen(inString));
        const int64_t left = R::LEFT();
        if (length == 0 || R::ASCENDING())
            this->allocate(left, left + length - 1, true);
        else
            this->allocate(left, left - length + 1, false);
        Fill(inString, true);
    }
    VHDL_CharArray(long inLeft, long inRight, bool inAscending, const char *inString)
        : Base(inLeft, inRight, inAscending) {
        if (inString == nullptr) {
            KORVA_VHDL_Error("construction of array of length %ld from null string\n",
                             static_cast<long>(this->LENGTH()));
            return;
        }
        Fill(inString, true);
    }

    const VHDL_CharArray &operator=(const VHDL_CharArray &inX) const {
        Base::operator=(inX);
        return *this;
    }
    const VHDL_CharArray &operator=(const T &inValue) const {
        Base::operator=(inValue);
        return *this;
    }
    template <typename I, VHDL_IfIntegral<I> = 0> const VHDL_CharArray &operator=(I inValue) const {
        Base::operator=(inValue);
        return *this;
    }
    // Overwrites the existing elements from the left; the bounds never change.
    const VHDL_CharArray &operator=(const char *inString) const {
        Fill(inString != nullptr ? inString : "", false);
        return *this;
    }

    bool operator==(const VHDL_CharArray &inX) const { return Base::operator==(inX); }
    bool operator!=(const VHDL_CharArray &inX) const { return !Base::operator==(inX); }
    // Element values against the character codes of the text, position by position (for
    // STRING a text comparison; other character types hold position numbers).
    bool operator==(const char *inString) const {
        if (inString == nullptr)
            inString = "";
        const int64_t length = this->LENGTH();
        if (length != static_cast<int64_t>(strlen(inString)))
            return false;
        for (int64_t p = 0; p < length; p++)
            if (this->mArray == nullptr ||
                static_cast<long>(this->mArray[p]) !=
                    static_cast<long>(static_cast<unsigned char>(inString[p])))
                return false;
        return true;
    }
    bool operator!=(const char *inString) const { return !(*this == inString); }

    VHDL_CharArray LAST_VALUE() const { return this->template MakeLastValue<VHDL_CharArray>(); }

private:
    // Assigns the characters of inString to the elements from the left, each through the
    // element's assignment from char, and reports a text shorter or longer than the array (of
    // a construction or of an assignment).
    void Fill(const char *inString, bool inConstruction) const {
        const int64_t length = this->LENGTH();
        for (int64_t p = 0; p < length; p++) {
            if (inString[p] == '\0') {
                KORVA_VHDL_Error(
                    inConstruction
                        ? "construction of array of length %ld from too short string \"%s\"\n"
                        : "assignement to array of length %ld of too short string \"%s\"\n",
                    static_cast<long>(length), inString);
                return;
            }
            if (this->mArray != nullptr)
                this->mArray[p] = inString[p];
        }
        if (inString[length] != '\0')
            KORVA_VHDL_Error(
                inConstruction ? "construction of array of length %ld from too long string \"%s\"\n"
                               : "assignement to array of length %ld of too long string \"%s\"\n",
                static_cast<long>(length), inString);
    }
};

// Arrays of arrays, also the form of every outer dimension of a multi-dimensional array. The
// inner arrays start as null ranges without storage and take their bounds when first assigned.
template <class T, class R> class VHDL_ArrayArray : public VHDL_BaseArray<T, R> {
    typedef VHDL_BaseArray<T, R> Base;

public:
    using Base::Base;
    VHDL_ArrayArray() {}
    VHDL_ArrayArray(const VHDL_ArrayArray &inX) : Base(inX) {}
    // A view of inBase; the element value plays no part.
    VHDL_ArrayArray(long inLeft, long inRight, bool inAscending, const T &,
                    const VHDL_ArrayArray &inBase, bool inSlice)
        : Base(inLeft, inRight, inAscending, inBase, inSlice) {}

    const VHDL_ArrayArray &operator=(const VHDL_ArrayArray &inX) const {
        Base::operator=(inX);
        return *this;
    }
    const VHDL_ArrayArray &operator=(const T &inValue) const {
        Base::operator=(inValue);
        return *this;
    }
    bool operator==(const VHDL_ArrayArray &inX) const { return Base::operator==(inX); }
    bool operator!=(const VHDL_ArrayArray &inX) const { return !Base::operator==(inX); }

    // Dimension 1 is this array's own index range; the others are answered by the first
    // element (a default inner array when there is none).
    int32_t LEFT(long inDimension = 1) const {
        return inDimension == 1 ? Base::LEFT() : Inner().LEFT(inDimension - 1);
    }
    int32_t RIGHT(long inDimension = 1) const {
        return inDimension == 1 ? Base::RIGHT() : Inner().RIGHT(inDimension - 1);
    }
    int32_t HIGH(long inDimension = 1) const {
        return inDimension == 1 ? Base::HIGH() : Inner().HIGH(inDimension - 1);
    }
    int32_t LOW(long inDimension = 1) const {
        return inDimension == 1 ? Base::LOW() : Inner().LOW(inDimension - 1);
    }
    int64_t LENGTH(long inDimension = 1) const {
        return inDimension == 1 ? Base::LENGTH() : Inner().LENGTH(inDimension - 1);
    }
    bool ASCENDING(long inDimension = 1) const {
        return inDimension == 1 ? Base::ASCENDING() : Inner().ASCENDING(inDimension - 1);
    }

    VHDL_ArrayArray LAST_VALUE() const { return this->template MakeLastValue<VHDL_ArrayArray>(); }

private:
    const T &Inner() const {
        static const T none;
        return this->mArray != nullptr ? this->mArray[0] : none;
    }
};

// Arrays of records (generated record classes).
template <class T, class R> class VHDL_RecordArray : public VHDL_BaseArray<T, R> {
    typedef VHDL_BaseArray<T, R> Base;

public:
    using Base::Base;
    VHDL_RecordArray() {}
    VHDL_RecordArray(const VHDL_RecordArray &inX) : Base(inX) {}

    const VHDL_RecordArray &operator=(const VHDL_RecordArray &inX) const {
        Base::operator=(inX);
        return *this;
    }
    const VHDL_RecordArray &operator=(const T &inValue) const {
        Base::operator=(inValue);
        return *this;
    }
    bool operator==(const VHDL_RecordArray &inX) const { return Base::operator==(inX); }
    bool operator!=(const VHDL_RecordArray &inX) const { return !Base::operator==(inX); }

    VHDL_RecordArray LAST_VALUE() const { return this->template MakeLastValue<VHDL_RecordArray>(); }
};

// One operand of a concatenation: an array, or a single element.
template <class A> class VHDL_ConcatOperand {
public:
    typedef typename A::Element T;
    VHDL_ConcatOperand(const A &inArray) : mArray(&inArray), mElement(nullptr) {}
    VHDL_ConcatOperand(const T &inElement) : mArray(nullptr), mElement(&inElement) {}

    int64_t Length() const { return mArray != nullptr ? mArray->LENGTH() : 1; }
    // The element at position p, counted from the left end.
    const T &At(int64_t p) const {
        if (mArray == nullptr)
            return *mElement;
        return (*mArray)[static_cast<long>(mArray->ASCENDING() ? mArray->LEFT() + p
                                                               : mArray->LEFT() - p)];
    }

private:
    const A *mArray;
    const T *mElement;
};

// The left operand's elements then the right one's, in a new ascending array from the index
// subtype's left bound, whatever the operands' bounds and directions.
template <class A, class R>
A VHDL_Concatenate(const VHDL_ConcatOperand<A> &inLeft, const VHDL_ConcatOperand<A> &inRight) {
    const int64_t n = inLeft.Length(), m = inRight.Length();
    const int64_t left = R::LEFT();
    A result(static_cast<long>(left), static_cast<long>(left + n + m - 1), true);
    for (int64_t p = 0; p < n; p++)
        result[static_cast<long>(left + p)] = inLeft.At(p);
    for (int64_t q = 0; q < m; q++)
        result[static_cast<long>(left + n + q)] = inRight.At(q);
    return result;
}

// Concatenations of character arrays; an element operand is its value (a position number, a
// character code) and is stored through the element's assignment from long.
template <class T, class R>
VHDL_CharArray<T, R> VHDL_CharArrayConcat(const VHDL_CharArray<T, R> &inLeft,
                                          const VHDL_CharArray<T, R> &inRight) {
    typedef VHDL_CharArray<T, R> A;
    return VHDL_Concatenate<A, R>(VHDL_ConcatOperand<A>(inLeft), VHDL_ConcatOperand<A>(inRight));
}
template <class T, class R>
VHDL_CharArray<T, R> VHDL_CharArrayConcat(const VHDL_CharArray<T, R> &inLeft, long inRight) {
    typedef VHDL_CharArray<T, R> A;
    T element;
    element = inRight;
    return VHDL_Concatenate<A, R>(VHDL_ConcatOperand<A>(inLeft), VHDL_ConcatOperand<A>(element));
}
template <class T, class R>
VHDL_CharArray<T, R> VHDL_CharArrayConcat(long inLeft, const VHDL_CharArray<T, R> &inRight) {
    typedef VHDL_CharArray<T, R> A;
    T element;
    element = inLeft;
    return VHDL_Concatenate<A, R>(VHDL_ConcatOperand<A>(element), VHDL_ConcatOperand<A>(inRight));
}
template <class T, class R> VHDL_CharArray<T, R> VHDL_CharArrayConcat(long inLeft, long inRight) {
    typedef VHDL_CharArray<T, R> A;
    T left, right;
    left = inLeft;
    right = inRight;
    return VHDL_Concatenate<A, R>(VHDL_ConcatOperand<A>(left), VHDL_ConcatOperand<A>(right));
}

// The concatenations whose element operands are element objects, for the arrays of scalar,
// record and array elements: array & array, array & element, element & array, element &
// element.
#define STD_DEFINE_ELEMENT_CONCAT(NAME, ARRAY)                                                     \
    template <class T, class R>                                                                    \
    ARRAY<T, R> NAME(const ARRAY<T, R> &inLeft, const ARRAY<T, R> &inRight) {                      \
        return VHDL_Concatenate<ARRAY<T, R>, R>(inLeft, inRight);                                  \
    }                                                                                              \
    template <class T, class R> ARRAY<T, R> NAME(const ARRAY<T, R> &inLeft, const T &inRight) {    \
        return VHDL_Concatenate<ARRAY<T, R>, R>(inLeft, inRight);                                  \
    }                                                                                              \
    template <class T, class R> ARRAY<T, R> NAME(const T &inLeft, const ARRAY<T, R> &inRight) {    \
        return VHDL_Concatenate<ARRAY<T, R>, R>(inLeft, inRight);                                  \
    }                                                                                              \
    template <class T, class R> ARRAY<T, R> NAME(const T &inLeft, const T &inRight) {              \
        return VHDL_Concatenate<ARRAY<T, R>, R>(inLeft, inRight);                                  \
    }
STD_DEFINE_ELEMENT_CONCAT(VHDL_ScalarArrayConcat, VHDL_ScalarArray)
STD_DEFINE_ELEMENT_CONCAT(VHDL_RecordArrayConcat, VHDL_RecordArray)
STD_DEFINE_ELEMENT_CONCAT(VHDL_ArrayArrayConcat, VHDL_ArrayArray)
#undef STD_DEFINE_ELEMENT_CONCAT

} // namespace STD

#endif
