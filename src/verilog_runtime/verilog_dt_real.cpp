// Reals: their conversions, kernel values and texts, and the failures of the real operators.
#include <math.h>
#include <stdio.h>

#include "runtime.h"
#include "verilog_dt_real.hpp"

// Turns a double into the integers, kernel values and texts the runtime asks for, and raises the
// errors of operations reals do not have. mToInt64 rounds first, whereas mGetValue asks for TRUNC,
// so 2.7 becomes 3 in one and 2 in the other.
vdtReal::vdtReal(const s_Z3AVValue &inValue) : mValue(vlogrt::numberOf(inValue, "real")) {}

int64_t vdtReal::mToInt64() const {
    return static_cast<int64_t>(vlogrt::lowBitsOfWhole(RoundReal(mValue), 64));
}

void vdtReal::mGetValue(s_Z3AVValue *ioValue) const {
    switch (ioValue->mZ3AVType) {
    case Z3AV_INT:
        ioValue->_Z3AV_INT = vdtInteger(mValue, TRUNC).mValue;
        break;
    case Z3AV_REAL:
        ioValue->_Z3AV_REAL = mValue;
        break;
    default:
        throw vdtError("unable to get object value (invalid type format)");
    }
}

const char *vdtReal::mGetStr(int16_t inFormat, bool) const {
    switch (inFormat) {
    case Z3AV_BIN_STR:
    case Z3AV_OCT_STR:
    case Z3AV_DEC_STR:
    case Z3AV_HEX_STR:
        // The digits are those of an integer made from the real, and padding is on whatever the
        // caller asked for.
        return vdtInteger(mValue).mGetStr(inFormat, true);
    case Z3AV_STR: {
        char text[64];
        snprintf(text, sizeof text, "%g", mValue);
        return vlogrt::keepText(text);
    }
    default:
        throw vdtError("unable to get object value (invalid type format)");
    }
}

unsigned long vdtReal::mGetStringValue(char *outText, unsigned long inSize) const {
    // The longest finite %g text, such as -1.79769e+308, has 13 characters, so 64 leave ample
    // room.
    char text[64];
    snprintf(text, sizeof text, "%g", mValue);
    return vlogrt::valueText(outText, inSize, 30, text);
}

void vbtRefuseRealOperator(const char *inOperator) {
    vlogrt::fail("%s operator is not allowed for real expressions", inOperator);
}

void vbtDivisionByZero() {
    throw vdtError("Mathematic error: division by zero");
}
