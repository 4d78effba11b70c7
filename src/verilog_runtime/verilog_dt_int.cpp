// Integers: their conversions, kernel values and texts, and the operators of two integers that
// can fail.
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "runtime.h"
#include "verilog_dt_real.hpp"

// Reduces a whole number modulo 2^inBits as two's complement does, so 2^32 + 5 with 32 bits ends
// up as 5 once the caller narrows it. Infinities and NaN give 0.
uint64_t vlogrt::lowBitsOfWhole(double inWhole, int inBits) {
    if (!isfinite(inWhole))
        return 0;
    // The cast is defined only for values that fit int64_t. This path returns all 64 bits and
    // leaves the cut to the caller.
    if (fabs(inWhole) < 0x1p63)
        return static_cast<uint64_t>(static_cast<int64_t>(inWhole));
    // Beyond 2^63 a double is a multiple of 2^11: the remainder and its complement are exact.
    double modulus = ldexp(1.0, inBits);
    // fmod keeps the sign of its first operand, so a negative remainder is moved up into the range
    // from 0 to the modulus.
    double low = fmod(inWhole, modulus);
    if (low < 0.0)
        low += modulus;
    return low < modulus ? static_cast<uint64_t>(low) : 0;
}

// ---- Integers ----

vdtInteger::vdtInteger(double inValue, bool inRound)
    : mValue(static_cast<int32_t>(
          vlogrt::lowBitsOfWhole(inRound ? RoundReal(inValue) : TruncReal(inValue), 32))) {}

vdtInteger::vdtInteger(const s_Z3AVValue &inValue)
    : vdtInteger(vlogrt::numberOf(inValue, "integer")) {}

// Only a plain logic 1 counts as 1: X, Z and the weak codes read as 0. The class name serves the
// error message alone.
double vlogrt::numberOf(const s_Z3AVValue &inValue, const char *inClass) {
    switch (inValue.mZ3AVType) {
    case Z3AV_INT:
        return inValue._Z3AV_INT;
    case Z3AV_REAL:
        return inValue._Z3AV_REAL;
    case Z3AV_LOG:
        return inValue._Z3AV_LOG == Z3AV_LOGIC_1 ? 1.0 : 0.0;
    case Z3AV_STRENGTH:
        return inValue._Z3AV_STRENGTHLEVEL == Z3AV_LOGIC_1 ? 1.0 : 0.0;
    default:
        internalError(
            (std::string(inClass) + " made from a kernel value of an unknown kind").c_str());
        return 0.0;
    }
}

vdtInteger::vdtInteger(const vdtLogicVector<vdtLogic> &inValue) : mValue(inValue.mToLong()) {}

void vdtInteger::mGetValue(s_Z3AVValue *ioValue) const {
    switch (ioValue->mZ3AVType) {
    case Z3AV_INT:
        ioValue->_Z3AV_INT = mValue;
        break;
    case Z3AV_REAL:
        ioValue->_Z3AV_REAL = mValue;
        break;
    default:
        throw vdtError("unable to get object value (invalid type format)");
    }
}

namespace {

// A number's text kept until vbtFinalize.
__attribute__((format(printf, 1, 2))) const char *sKept(const char *inFormat, ...) {
    // The longest text the formats below produce is 11 characters, so 64 bytes leave ample room.
    char text[64];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    return vlogrt::keepText(text);
}

} // namespace

const char *vdtInteger::mGetStr(int16_t inFormat, bool inPadded) const {
    unsigned bits = static_cast<uint32_t>(mValue);
    switch (inFormat) {
    case Z3AV_BIN_STR:
    case Z3AV_STR:
        // The 32-element vector's text, as a reg holding the same bits shows it.
        return vdtLogicVector<vdtLogic>(*this, false).mGetStr(inFormat, inPadded);
    case Z3AV_OCT_STR:
        // The padded widths fit any 32-bit value: 11 octal digits, 8 hexadecimal digits, or 11
        // decimal places for -2147483648 with its sign.
        return sKept(inPadded ? "%011o" : "%o", bits);
    case Z3AV_DEC_STR:
        return sKept(inPadded ? "%11d" : "%d", mValue);
    case Z3AV_HEX_STR:
        return sKept(inPadded ? "%08x" : "%x", bits);
    default:
        throw vdtError("unable to get format string");
    }
}

unsigned long vdtInteger::mGetStringValue(char *outText, unsigned long inSize) const {
    return vlogrt::valueText(outText, inSize, 12, std::to_string(mValue).c_str());
}

// A buffer of at most inRoom bytes gets a plus sign instead of a cut-off number. For integers the
// room is 12, so even a short number needs 13 bytes. The result counts characters without the NUL,
// and 0 means nothing was written.
unsigned long vlogrt::valueText(char *outText, unsigned long inSize, unsigned long inRoom,
                                const char *inText) {
    if (outText == nullptr || inSize < 2)
        return 0;
    if (inSize > inRoom)
        return static_cast<unsigned long>(snprintf(outText, inSize, "%s", inText));
    outText[0] = '+';
    outText[1] = '\0';
    return 1;
}

vdtInteger operator/(const vdtInteger &inA, const vdtInteger &inB) {
    // The code after this check relies on vbtDivisionByZero not returning.
    if (inB.mValue == 0)
        vbtDivisionByZero();
    // The one quotient that does not fit wraps, where the processor would trap.
    if (inA.mValue == INT32_MIN && inB.mValue == -1)
        return inA;
    return vdtInteger(inA.mValue / inB.mValue);
}

vdtInteger operator%(const vdtInteger &inA, const vdtInteger &inB) {
    if (inB.mValue == 0)
        vbtDivisionByZero();
    // Every remainder by -1 is 0. Answering here also avoids INT32_MIN % -1, whose quotient does
    // not fit.
    if (inB.mValue == -1)
        return vdtInteger(0);
    return vdtInteger(inA.mValue % inB.mValue);
}

vdtInteger mPwrOp(const vdtInteger &inA, const vdtInteger &inB) {
    // A negative exponent asks for a reciprocal, which truncates to 0 except for the bases 1 and
    // -1; for -1 the parity of the exponent gives the sign.
    if (inB.mValue < 0) {
        switch (inA.mValue) {
        case 0:
            vbtDivisionByZero();
        case 1:
            return vdtInteger(1);
        case -1:
            return vdtInteger((inB.mValue & 1) != 0 ? -1 : 1);
        default:
            return vdtInteger(0);
        }
    }
    // Squares and multiplies in unsigned arithmetic, where overflow wraps. For 3 to the power 5,
    // bits 0 and 2 of the exponent are set, so the result takes 3 and then 81 to reach 243. An
    // exponent of 0 gives 1, even for base 0.
    uint32_t result = 1;
    uint32_t base = static_cast<uint32_t>(inA.mValue);
    for (uint32_t exponent = static_cast<uint32_t>(inB.mValue); exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0)
            result *= base;
        base *= base;
    }
    return vdtInteger(static_cast<int>(static_cast<int32_t>(result)));
}
