/* The Verilog real value of the run time: a double. */
#ifndef VERILOG_DT_REAL_HPP
#define VERILOG_DT_REAL_HPP

#include "verilog_dt_basic.hpp"

/* STANDIN: only the value that logic scalars convert from; the real family of operators, its
   conversions and its kernel values come with the integer and real values. */
class VLOGRT_EXPORT vdtReal {
public:
    double mValue;

    static const int32_t smBitLength = 32;

    vdtReal() : mValue(0.0) {}
    explicit vdtReal(double inValue) : mValue(inValue) {}
};

#endif
