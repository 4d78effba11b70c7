// What the printed values of the run time's classes and the kernel's hooks of its signals
// share.
#pragma once

#include <stdint.h>
#include <string.h>

#include "korva/z3av.h"

namespace STD {

// "+" for a value too long for the buffer.
inline unsigned long printPlus(char *outString, unsigned long inSize) {
    if (outString == nullptr || inSize < 2)
        return 0;
    outString[0] = '+';
    outString[1] = '\0';
    return 1;
}

// A printed value under the rule of the value classes: the whole text when it fits with its
// terminator, else "+" when that fits, else nothing.
inline unsigned long printText(const char *inText, char *outString, unsigned long inSize) {
    if (outString == nullptr)
        return 0;
    const unsigned long length = strlen(inText);
    if (inSize > length) {
        memcpy(outString, inText, length + 1);
        return length;
    }
    return printPlus(outString, inSize);
}

// The print hook of a signal object of class C: its GetValue into the kernel's buffer.
template <class C> int16_t PrintSignal(T_Z3AVHandle inSignal, char *outString, int32_t inSize) {
    const auto *object = static_cast<const C *>(inSignal);
    if (object == nullptr || inSize <= 0)
        return 0;
    const unsigned long written = object->GetValue(outString, static_cast<unsigned long>(inSize));
    return static_cast<int16_t>(written > INT16_MAX ? INT16_MAX : written);
}

} // namespace STD
