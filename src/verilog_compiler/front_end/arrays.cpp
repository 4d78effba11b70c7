// Growable arrays.
#include "verilog_compiler/front_end/arrays.h"

#include <cstdio>
#include <cstring>

#include "verilog_compiler/front_end/strings.h"

namespace {

// inCount elements of inSize bytes, refusing a size that does not fit in memory at all.
void *arrays_Allocate(size_t inCount, size_t inSize) {
    // Dividing the limit tests the product without computing it, as the product itself could wrap
    // to a small size and pass.
    if (inSize != 0 && inCount > SIZE_MAX / inSize)
        V2K_OutOfMemory();
    return V2K_Malloc(inCount * inSize);
}

} // namespace

// The capacity is at least 2, so doubling it in set makes progress from the start.
V2K_PtrArray::V2K_PtrArray(size_t inCapacity)
    : mElements(nullptr), mCapacity(inCapacity > 2 ? inCapacity : 2) {
    mElements = static_cast<void **>(arrays_Allocate(mCapacity, sizeof(void *)));
}

V2K_PtrArray::~V2K_PtrArray() {
    V2K_Free(mElements);
}

// Stores at any index, growing the array when needed, and returns the index plus one. An element
// replaced this way is not freed.
size_t V2K_PtrArray::set(void *inElement, size_t inIndex) {
    if (inIndex >= mCapacity) {
        size_t capacity = mCapacity <= SIZE_MAX / 2 ? 2 * mCapacity : SIZE_MAX;
        // Doubling may not reach a distant index: from capacity 2, index 2 gives 4, but index 9
        // gives 10.
        if (capacity <= inIndex)
            capacity = inIndex + 1;
        auto **elements = static_cast<void **>(arrays_Allocate(capacity, sizeof(void *)));
        memcpy(elements, mElements, mCount * sizeof(void *));
        V2K_Free(mElements);
        mElements = elements;
        mCapacity = capacity;
    }
    // Slots skipped over stay empty rather than undefined.
    for (size_t i = mCount; i < inIndex; i++)
        mElements[i] = nullptr;
    mElements[inIndex] = inElement;
    if (mCount < inIndex + 1)
        mCount = inIndex + 1;
    return inIndex + 1;
}

// Closes the gap and keeps the order; the removed elements are not freed, and the capacity stays.
void V2K_PtrArray::remove(size_t inIndex, size_t inCount) {
    if (mCount == 0 || inIndex >= mCount)
        return;
    // A count past the end is cut to what is there: of 5 elements, removing 10 from index 3
    // removes 2. Subtracting avoids the overflow that adding index and count could cause.
    if (inCount > mCount - inIndex)
        inCount = mCount - inIndex;
    memmove(mElements + inIndex, mElements + inIndex + inCount,
            (mCount - inIndex - inCount) * sizeof(void *));
    mCount -= inCount;
}

// mTop is the index of the top element and is negative while the stack is empty.
void V2K_Stack::push(void *inElement) {
    mTop++;
    mElements.set(inElement, static_cast<size_t>(mTop));
}

// Null means an empty stack, but also a null that was pushed.
void *V2K_Stack::pop() {
    if (mTop < 0)
        return nullptr;
    void *element = mElements.at(static_cast<size_t>(mTop));
    mTop--;
    // Keeps the array's count in step with mTop, one more than the top index.
    mElements.remove(static_cast<size_t>(mTop + 1), 1);
    return element;
}

void *V2K_Stack::top() const {
    return at(mTop);
}

void *V2K_Stack::at(int32_t inIndex) const {
    return inIndex >= 0 && inIndex <= mTop ? mElements.at(static_cast<size_t>(inIndex)) : nullptr;
}

V2K_FileNameTable::~V2K_FileNameTable() {
    for (size_t i = 0; i < mNames.count(); i++)
        V2K_Free(mNames.at(i));
}

// A name already present, compared exactly, gives its old index. Otherwise the table stores its
// own copy, which the destructor frees.
int32_t V2K_FileNameTable::add(const char *inName) {
    for (size_t i = 0; i < mNames.count(); i++)
        if (strcmp(static_cast<const char *>(mNames.at(i)), inName) == 0)
            return static_cast<int32_t>(i);
    return static_cast<int32_t>(mNames.append(V2K_StrDup(inName)) - 1);
}

const char *V2K_FileNameTable::name(int32_t inIndex) const {
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mNames.count())
        return nullptr;
    return static_cast<const char *>(mNames.at(static_cast<size_t>(inIndex)));
}

V2K_ByteArray::V2K_ByteArray(size_t inElementSize, size_t inCapacity)
    : mElementSize(inElementSize) {
    if (inCapacity > 0)
        grow(inCapacity);
}

V2K_ByteArray::~V2K_ByteArray() {
    V2K_Free(mData);
}

// Grows to at least the needed number of elements. The whole old capacity is copied, not just the
// elements counted as used, and the new part is zeroed, so unused slots read as zero.
void V2K_ByteArray::grow(size_t inNeeded) {
    size_t capacity = mCapacity <= SIZE_MAX / 2 ? 2 * mCapacity : SIZE_MAX;
    if (capacity < inNeeded)
        capacity = inNeeded;
    auto *data = static_cast<char *>(arrays_Allocate(capacity, mElementSize));
    if (mData != nullptr)
        memcpy(data, mData, mCapacity * mElementSize);
    memset(data + mCapacity * mElementSize, 0, (capacity - mCapacity) * mElementSize);
    V2K_Free(mData);
    mData = data;
    mCapacity = capacity;
}

// Only prints; the caller decides how to go on.
void V2K_ByteArray::reportError(int inCode, int32_t inIndex) const {
    fputs("array: ", stderr);
    switch (inCode) {
    case ERROR_INSERT:
        fprintf(stderr, "insert of %d\n", mInsertion);
        break;
    case ERROR_FETCH:
        fprintf(stderr, "fetch index %d not in [0,%d]\n", inIndex, mCount - 1);
        break;
    case ERROR_APPEND:
        fputs("append undefined for arrays of different sizes\n", stderr);
        break;
    case ERROR_JOIN:
        fputs("join not defined for arrays of different sizes\n", stderr);
        break;
    case ERROR_SIZE:
        // For this code the sign of mInsertion chooses between the two messages.
        fputs(mInsertion < 0 ? "object size mismatch\n"
                             : "nested insert, append, or free operations\n",
              stderr);
        break;
    default:
        fputs("unknown error\n", stderr);
        break;
    }
}
