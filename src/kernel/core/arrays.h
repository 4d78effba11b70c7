// Pointer arrays of the circuit tables that grow by a fixed number of zeroed entries.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Grows the array by inGrowth null entries; false, with the array unchanged, when memory ran
// out.
template <typename T> bool array_Grow(T **&ioArray, int32_t &ioCapacity, int32_t inGrowth) {
    size_t capacity = static_cast<size_t>(ioCapacity) + static_cast<size_t>(inGrowth);
    auto *grown = static_cast<T **>(realloc(ioArray, capacity * sizeof(T *)));
    if (grown == nullptr)
        return false;
    memset(grown + ioCapacity, 0, static_cast<size_t>(inGrowth) * sizeof(T *));
    ioArray = grown;
    ioCapacity += inGrowth;
    return true;
}
