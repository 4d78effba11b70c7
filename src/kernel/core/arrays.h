// Arrays of the circuit tables that grow by a fixed number of zeroed entries.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// Grows an array of plain records by inGrowth zeroed records; false, with the array unchanged,
// when memory ran out.
template <typename T> bool array_GrowRecords(T *&ioArray, int32_t &ioCapacity, int32_t inGrowth) {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved by realloc");
    size_t capacity = static_cast<size_t>(ioCapacity) + static_cast<size_t>(inGrowth);
    auto *grown = static_cast<T *>(realloc(static_cast<void *>(ioArray), capacity * sizeof(T)));
    if (grown == nullptr)
        return false;
    memset(static_cast<void *>(grown + ioCapacity), 0, static_cast<size_t>(inGrowth) * sizeof(T));
    ioArray = grown;
    ioCapacity += inGrowth;
    return true;
}

// Grows the pointer array by inGrowth null entries.
template <typename T> bool array_Grow(T **&ioArray, int32_t &ioCapacity, int32_t inGrowth) {
    return array_GrowRecords(ioArray, ioCapacity, inGrowth);
}

// A growing array of plain records with its count.
template <typename T, int32_t Growth> struct T_RecordArray {
    T *mItems;
    int32_t mCount;
    int32_t mCapacity;

    // A zeroed record at the end; null, with nothing changed, when memory ran out. Earlier
    // records may move.
    T *append() {
        if (mCount == mCapacity && !array_GrowRecords(mItems, mCapacity, Growth))
            return nullptr;
        return &mItems[mCount++];
    }
    void clear() {
        free(static_cast<void *>(mItems));
        mItems = nullptr;
        mCount = 0;
        mCapacity = 0;
    }
};
