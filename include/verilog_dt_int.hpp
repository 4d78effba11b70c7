/* The Verilog integer value of the run time: a signed 32-bit number. */
#ifndef VERILOG_DT_INT_HPP
#define VERILOG_DT_INT_HPP

#include "verilog_dt_basic.hpp"

/* STANDIN: only the value that logic scalars and vectors convert from; the integer family of
   operators, its conversions and its kernel values come with the integer and real values. */
class VLOGRT_EXPORT vdtInteger {
public:
    int32_t mValue;

    static const int32_t smBitLength = 32;

    vdtInteger() : mValue(0) {}
    explicit vdtInteger(long inValue) : mValue(static_cast<int32_t>(inValue)) {}
};

#endif
