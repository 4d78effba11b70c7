/*
 * Converts single elements of a typed port buffer to and from double, choosing the stored type by
 * the data type code and leaving index and buffer bounds to the caller.
 */
#include "hosts/simulink/port_elements.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hosts/simulink/sfun_host.h"

namespace {

// The index counts elements, not bytes. The types used here have at most 32 integer bits or are
// floating point, so a double holds their values exactly.
template <typename T> double readAs(const void *inBuffer, size_t inIndex) {
    return static_cast<double>(static_cast<const T *>(inBuffer)[inIndex]);
}

// For int8, 300.7 becomes 300 and then 127, and -3.9 becomes -3. Clamping must come before the
// cast, as converting an out-of-range double to an integer is undefined. NaN needs its own test
// because std::clamp would pass it through.
template <typename T> void writeClamped(void *ioBuffer, size_t inIndex, double inValue) {
    const double low = static_cast<double>(std::numeric_limits<T>::lowest());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    const double value = std::isnan(inValue) ? 0.0 : std::clamp(std::trunc(inValue), low, high);
    static_cast<T *>(ioBuffer)[inIndex] = static_cast<T>(value);
}

} // namespace

double elements_Read(const void *inBuffer, int32_t inDataType, size_t inIndex) {
    switch (inDataType) {
    case SFUN_DOUBLE:
        return readAs<double>(inBuffer, inIndex);
    case SFUN_SINGLE:
        return readAs<float>(inBuffer, inIndex);
    case SFUN_INT8:
        return readAs<int8_t>(inBuffer, inIndex);
    case SFUN_UINT8:
    // Booleans are stored as one byte and read unnormalized: a byte of 2 reads as 2.0.
    case SFUN_BOOLEAN:
        return readAs<uint8_t>(inBuffer, inIndex);
    case SFUN_INT16:
        return readAs<int16_t>(inBuffer, inIndex);
    case SFUN_UINT16:
        return readAs<uint16_t>(inBuffer, inIndex);
    case SFUN_INT32:
        return readAs<int32_t>(inBuffer, inIndex);
    case SFUN_UINT32:
        return readAs<uint32_t>(inBuffer, inIndex);
    default:
        // An unlisted type reads as 0.0 without touching the buffer, so callers cannot tell it
        // from a stored zero.
        return 0.0;
    }
}

void elements_Write(void *ioBuffer, int32_t inDataType, size_t inIndex, double inValue) {
    switch (inDataType) {
    case SFUN_DOUBLE:
        static_cast<double *>(ioBuffer)[inIndex] = inValue;
        break;
    case SFUN_SINGLE:
        static_cast<float *>(ioBuffer)[inIndex] = static_cast<float>(inValue);
        break;
    case SFUN_INT8:
        writeClamped<int8_t>(ioBuffer, inIndex, inValue);
        break;
    case SFUN_UINT8:
        writeClamped<uint8_t>(ioBuffer, inIndex, inValue);
        break;
    case SFUN_INT16:
        writeClamped<int16_t>(ioBuffer, inIndex, inValue);
        break;
    case SFUN_UINT16:
        writeClamped<uint16_t>(ioBuffer, inIndex, inValue);
        break;
    case SFUN_INT32:
        writeClamped<int32_t>(ioBuffer, inIndex, inValue);
        break;
    case SFUN_UINT32:
        writeClamped<uint32_t>(ioBuffer, inIndex, inValue);
        break;
    case SFUN_BOOLEAN:
        // Truncates first, so 0.7 and -0.4 store 0 while -1.0 stores 1. NaN compares unequal to
        // 0.0 and would store 1 without the second test.
        static_cast<uint8_t *>(ioBuffer)[inIndex] =
            std::trunc(inValue) != 0.0 && !std::isnan(inValue);
        break;
    default:
        break;
    }
}
