// Growable arrays of the compiler: pointers, a stack of pointers, the table of source file
// names, and arrays of fixed-size elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "verilog_compiler/front_end/allocation.h"

class V2K_PtrArray : public V2K_Allocated {
public:
    explicit V2K_PtrArray(size_t inCapacity = 2);
    // Frees the storage, not the elements.
    ~V2K_PtrArray();
    V2K_PtrArray(const V2K_PtrArray &) = delete;
    V2K_PtrArray &operator=(const V2K_PtrArray &) = delete;

    size_t count() const { return mCount; }
    size_t capacity() const { return mCapacity; }
    // Unchecked: callers stay below the count.
    void *at(size_t inIndex) const { return mElements[inIndex]; }
    void **elements() const { return mElements; }
    // Grows when the index is at or beyond the capacity; the count becomes at least index + 1.
    // Gives index + 1.
    size_t set(void *inElement, size_t inIndex);
    size_t append(void *inElement) { return set(inElement, mCount); }
    // Removes inCount elements at inIndex, shifting the rest down.
    void remove(size_t inIndex, size_t inCount);
    void clear() { mCount = 0; }

private:
    void **mElements;
    size_t mCount = 0;
    size_t mCapacity;
};

class V2K_Stack : public V2K_Allocated {
public:
    void push(void *inElement);
    // The top element, or null when empty.
    void *pop();
    void *top() const;
    // Element i when 0 <= i <= top, else null.
    void *at(int32_t inIndex) const;
    int32_t size() const { return mTop + 1; }

private:
    V2K_PtrArray mElements{2};
    int32_t mTop = -1;
};

// Every source file name by index; a name's index is its position.
class V2K_FileNameTable : public V2K_Allocated {
public:
    V2K_FileNameTable() = default;
    ~V2K_FileNameTable();
    V2K_FileNameTable(const V2K_FileNameTable &) = delete;
    V2K_FileNameTable &operator=(const V2K_FileNameTable &) = delete;

    // The index of the first equal name, or a copy appended at a new index.
    int32_t add(const char *inName);
    // The name, or null when the index is not below the count.
    const char *name(int32_t inIndex) const;
    int32_t count() const { return static_cast<int32_t>(mNames.count()); }

private:
    V2K_PtrArray mNames{5};
};

// An array of elements of one size with an insertion under way or none. The errors it reports
// name what went wrong with it on standard error.
class V2K_ByteArray : public V2K_Allocated {
public:
    enum Error {
        ERROR_INSERT = 0,
        ERROR_FETCH = 1,
        ERROR_APPEND = 2,
        ERROR_JOIN = 3,
        ERROR_SIZE = 4,
    };

    explicit V2K_ByteArray(size_t inElementSize, size_t inCapacity = 0);
    ~V2K_ByteArray();
    V2K_ByteArray(const V2K_ByteArray &) = delete;
    V2K_ByteArray &operator=(const V2K_ByteArray &) = delete;

    // Capacity max(2 x capacity, needed) in elements; the added part is zero-filled.
    void grow(size_t inNeeded);
    // inIndex is the index a failed fetch asked for.
    void reportError(int inCode, int32_t inIndex = 0) const;

    char *data() const { return mData; }
    int32_t count() const { return mCount; }
    void setCount(int32_t inCount) { mCount = inCount; }
    size_t capacity() const { return mCapacity; }
    size_t elementSize() const { return mElementSize; }
    int32_t insertion() const { return mInsertion; }
    void setInsertion(int32_t inIndex) { mInsertion = inIndex; }

private:
    char *mData = nullptr;
    int32_t mCount = 0;
    size_t mCapacity = 0;
    size_t mElementSize;
    int32_t mInsertion = -1;
};
