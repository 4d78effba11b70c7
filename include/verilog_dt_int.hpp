/* The Verilog integer value of the run time, a two-state signed 32-bit number, and the operators
   of two integers. Arithmetic wraps modulo 2^32. An integer meeting a logic scalar or a vector
   goes to the vector operators (an integer converts to a signed 32-element vector); one meeting
   a real goes to the real operators (verilog_dt_real). */
#ifndef VERILOG_DT_INT_HPP
#define VERILOG_DT_INT_HPP

#include "verilog_dt_basic.hpp"

/* The second argument of the integer's construction from a real: $rtoi truncates. */
enum vdtRounding { TRUNC = 0, ROUND = 1 };

class VLOGRT_EXPORT vdtInteger {
public:
    int32_t mValue;

    static const int32_t smBitLength = 32;

    vdtInteger() : mValue(0) {}
    /* The low 32 bits of the number. */
    explicit vdtInteger(long inValue)
        : mValue(static_cast<int32_t>(static_cast<uint32_t>(inValue))) {}
    explicit vdtInteger(int inValue) : mValue(inValue) {}
    /* Rounded half away from zero, or truncated; the low 32 bits of the whole number. */
    explicit vdtInteger(double inValue, bool inRound = true);
    /* LOG and STRENGTH: 1 for a 1; INT: the value; REAL: rounded. */
    explicit vdtInteger(const s_Z3AVValue &inValue);
    explicit vdtInteger(const vdtLogic &inValue) : mValue(inValue.mIs1() ? 1 : 0) {}
    explicit vdtInteger(const vdtReal &inValue);
    /* The vector's 32 least significant elements. */
    explicit vdtInteger(const vdtLogicVector<vdtLogic> &inValue);

    bool mToBool() const { return mValue != 0; }
    char mToChar() const { return static_cast<char>(mValue); }
    double mToDouble() const { return mValue; }
    int32_t mToLong() const { return mValue; }
    int64_t mToInt64() const { return mValue; }
    bool mIsDense() const { return true; }

    s_Z3AVValue mToZ3AVValue() const {
        s_Z3AVValue value = {};
        value.mZ3AVType = Z3AV_INT;
        value._Z3AV_INT = mValue;
        return value;
    }
    /* INT and REAL; any other kind throws vdtError. */
    void mGetValue(s_Z3AVValue *ioValue) const;
    /* %b always shows the 32 digits; %o, %d and %h pad to 11, 11 and 8 characters unless
       unpadded; Z3AV_STR is the character of the low byte. */
    const char *mGetStr(int16_t inFormat, bool inPadded = true) const;
    unsigned long mGetStringValue(char *outText, unsigned long inSize) const;

    bool mIsUpdating(const vdtInteger &inValue) const { return mValue != inValue.mValue; }
    bool mIsUpdating(const vdtLogic &inValue) const { return mIsUpdating(vdtInteger(inValue)); }
    bool mIsUpdating(const vdtReal &inValue) const { return mIsUpdating(vdtInteger(inValue)); }
    bool mIsUpdating(const vdtLogicVector<vdtLogic> &inValue) const {
        return mIsUpdating(vdtInteger(inValue));
    }
    void mAssign() { mValue = 0; }
    void mAssign(const vdtInteger &inValue) { mValue = inValue.mValue; }
    void mAssign(const vdtLogic &inValue) { *this = vdtInteger(inValue); }
    void mAssign(const vdtReal &inValue) { *this = vdtInteger(inValue); }
    void mAssign(const vdtLogicVector<vdtLogic> &inValue) { *this = vdtInteger(inValue); }
};

/* $time, $stime and $realtime: time values are integers and reals here. */
typedef vdtInteger vdtTime;
typedef vdtInteger vdtSTime;

/* ---- Two integers ---- */

namespace vlogrt_detail {
inline vdtInteger sWrapped(uint32_t inValue) {
    return vdtInteger(static_cast<int>(static_cast<int32_t>(inValue)));
}
inline uint32_t sBits(const vdtInteger &inValue) {
    return static_cast<uint32_t>(inValue.mValue);
}
inline vdtLogic sTruth(bool inValue) {
    return inValue ? vctLogic1 : vctLogic0;
}
} // namespace vlogrt_detail

inline vdtInteger operator+(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sWrapped(vlogrt_detail::sBits(inA) + vlogrt_detail::sBits(inB));
}
inline vdtInteger operator-(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sWrapped(vlogrt_detail::sBits(inA) - vlogrt_detail::sBits(inB));
}
inline vdtInteger operator*(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sWrapped(vlogrt_detail::sBits(inA) * vlogrt_detail::sBits(inB));
}
inline vdtInteger operator-(const vdtInteger &inA) {
    return vlogrt_detail::sWrapped(0u - vlogrt_detail::sBits(inA));
}
/* Quotient toward zero, remainder with the dividend's sign; the most negative integer divided
   by -1 wraps to itself (remainder 0). A zero divisor throws "Mathematic error: division by
   zero". */
VLOGRT_EXPORT vdtInteger operator/(const vdtInteger &inA, const vdtInteger &inB);
VLOGRT_EXPORT vdtInteger operator%(const vdtInteger &inA, const vdtInteger &inB);
/* Exact modulo 2^32; a negative exponent gives 1 for the base 1, +-1 for -1, 0 for any other
   base but 0, which throws the division error. */
VLOGRT_EXPORT vdtInteger mPwrOp(const vdtInteger &inA, const vdtInteger &inB);

inline vdtInteger operator~(const vdtInteger &inA) {
    return vlogrt_detail::sWrapped(~vlogrt_detail::sBits(inA));
}
inline vdtInteger operator&(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sWrapped(vlogrt_detail::sBits(inA) & vlogrt_detail::sBits(inB));
}
inline vdtInteger operator|(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sWrapped(vlogrt_detail::sBits(inA) | vlogrt_detail::sBits(inB));
}
inline vdtInteger operator^(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sWrapped(vlogrt_detail::sBits(inA) ^ vlogrt_detail::sBits(inB));
}

inline vdtLogic operator<(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue < inB.mValue);
}
inline vdtLogic operator<=(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue <= inB.mValue);
}
inline vdtLogic operator>(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue > inB.mValue);
}
inline vdtLogic operator>=(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue >= inB.mValue);
}
inline vdtLogic operator==(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue == inB.mValue);
}
inline vdtLogic operator!=(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue != inB.mValue);
}
/* Integers hold no X or Z: case equality is equality, in every mode. */
inline vdtLogic mCaseEqual(const vdtInteger &inA, const vdtInteger &inB) {
    return inA == inB;
}
inline vdtLogic mCaseNotEqual(const vdtInteger &inA, const vdtInteger &inB) {
    return inA != inB;
}
inline vdtLogic mCaseEqualXZ(const vdtInteger &inA, const vdtInteger &inB, char) {
    return inA == inB;
}

inline vdtLogic operator!(const vdtInteger &inA) {
    return vlogrt_detail::sTruth(inA.mValue == 0);
}
inline vdtLogic operator&&(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue != 0 && inB.mValue != 0);
}
inline vdtLogic operator||(const vdtInteger &inA, const vdtInteger &inB) {
    return vlogrt_detail::sTruth(inA.mValue != 0 || inB.mValue != 0);
}

/* Reductions over the 32 bits. */
inline vdtLogic mReductionAndOp(const vdtInteger &inA) {
    return vlogrt_detail::sTruth(inA.mValue == -1);
}
inline vdtLogic mReductionOrOp(const vdtInteger &inA) {
    return vlogrt_detail::sTruth(inA.mValue != 0);
}
inline vdtLogic mReductionXorOp(const vdtInteger &inA) {
    return vlogrt_detail::sTruth(__builtin_parity(vlogrt_detail::sBits(inA)) != 0);
}
inline vdtLogic mReductionNandOp(const vdtInteger &inA) {
    return ~mReductionAndOp(inA);
}
inline vdtLogic mReductionNorOp(const vdtInteger &inA) {
    return ~mReductionOrOp(inA);
}
inline vdtLogic mReductionXnorOp(const vdtInteger &inA) {
    return ~mReductionXorOp(inA);
}

/* An integer condition selects by non-zero and never merges. */
inline vdtInteger mConditionalOp(const vdtInteger &inCondition, const vdtInteger &inTrue,
                                 const vdtInteger &inFalse) {
    return inCondition.mValue != 0 ? inTrue : inFalse;
}
inline vdtLogic mConditionalOp(const vdtInteger &inCondition, const vdtLogic &inTrue,
                               const vdtLogic &inFalse) {
    return inCondition.mValue != 0 ? inTrue : inFalse;
}

#endif
