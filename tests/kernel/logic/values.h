// Builders of the values that tests hand to the kernel.
#pragma once

#include "korva/z3av.h"

namespace harness {

// The braces zero the whole value first, so members not set here hold no leftovers. The type tells
// which member carries the value.
inline s_Z3AVValue logValue(int32_t inCode) {
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_LOG;
    value._Z3AV_LOG = inCode;
    return value;
}

inline s_Z3AVValue intValue(int32_t inNumber) {
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_INT;
    value._Z3AV_INT = inNumber;
    return value;
}

// A strength needs three members; their range and order are not checked.
inline s_Z3AVValue strengthValue(int32_t inLevel, int32_t inMin, int32_t inMax) {
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_STRENGTH;
    value._Z3AV_STRENGTHLEVEL = inLevel;
    value._Z3AV_STRENGTHMIN = inMin;
    value._Z3AV_STRENGTHMAX = inMax;
    return value;
}

} // namespace harness
