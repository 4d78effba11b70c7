// The elements of a port buffer, stored at their data type's width: what the block and its
// hosts read and write in them.
#pragma once

#include <cstddef>
#include <cstdint>

// An element as a double; integer types give their value exactly.
double elements_Read(const void *inBuffer, int32_t inDataType, size_t inIndex);
// Writes an element: a real as it is (a single narrowed), an integer truncated toward zero and
// held within its type's range (0 for what is not a number), a boolean 1 for any value but 0.
// A type of the model's own is left alone.
void elements_Write(void *ioBuffer, int32_t inDataType, size_t inIndex, double inValue);
