// What the kernel's hooks of the run time's signals share.
#pragma once

#include <stdint.h>

#include "korva/z3av.h"

namespace STD {

// The print hook of a signal object of class C: its GetValue into the kernel's buffer.
template <class C> int16_t PrintSignal(T_Z3AVHandle inSignal, char *outString, int32_t inSize) {
    const auto *object = static_cast<const C *>(inSignal);
    if (object == nullptr || inSize <= 0)
        return 0;
    const unsigned long written = object->GetValue(outString, static_cast<unsigned long>(inSize));
    return static_cast<int16_t>(written > INT16_MAX ? INT16_MAX : written);
}

} // namespace STD
