/* The Verilog real value of the run time and every operator with a real operand. The other
   operand of such an operator (a real, an integer, a logic scalar or a vector, or a signal of
   one) is read as a real: an integer exactly, a scalar as 1.0 for a 1 and 0.0 otherwise, a vector
   as its whole value (X and Z elements as 0, signed vectors in two's complement). */
#ifndef VERILOG_DT_REAL_HPP
#define VERILOG_DT_REAL_HPP

#include <math.h>

#include <type_traits>

#include "verilog_dt_int.hpp"
#include "verilog_dt_templates.hpp"

class VLOGRT_EXPORT vdtReal {
public:
    double mValue;

    static const int32_t smBitLength = 32;

    vdtReal() : mValue(0.0) {}
    explicit vdtReal(double inValue) : mValue(inValue) {}
    explicit vdtReal(long inValue) : mValue(static_cast<double>(inValue)) {}
    explicit vdtReal(int inValue) : mValue(inValue) {}
    /* LOG and STRENGTH: 1.0 for a 1; INT and REAL: the value. */
    explicit vdtReal(const s_Z3AVValue &inValue);
    explicit vdtReal(const vdtInteger &inValue) : mValue(inValue.mValue) {}
    explicit vdtReal(const vdtLogic &inValue) : mValue(inValue.mIs1() ? 1.0 : 0.0) {}
    explicit vdtReal(const vdtLogicVector<vdtLogic> &inValue) : mValue(inValue.mToDouble()) {}

    bool mToBool() const { return mValue != 0.0; }
    /* Rounded half away from zero, then the low 32 bits. */
    int32_t mToLong() const { return vdtInteger(mValue).mValue; }
    /* Rounded, then the low 64 bits. */
    int64_t mToInt64() const;
    double mToDouble() const { return mValue; }
    char mToChar() const { return static_cast<char>(vdtInteger(mValue, TRUNC).mValue); }
    bool mIsDense() const { return false; }

    s_Z3AVValue mToZ3AVValue() const {
        s_Z3AVValue value = {};
        value.mZ3AVType = Z3AV_REAL;
        value._Z3AV_REAL = mValue;
        return value;
    }
    /* INT (truncated toward zero) and REAL; any other kind throws vdtError. */
    void mGetValue(s_Z3AVValue *ioValue) const;
    /* The number formats show the rounded value as an integer's padded text; Z3AV_STR is %g. */
    const char *mGetStr(int16_t inFormat, bool inPadded = true) const;
    unsigned long mGetStringValue(char *outText, unsigned long inSize) const;

    bool mIsUpdating(const vdtReal &inValue) const { return mValue != inValue.mValue; }
    bool mIsUpdating(const vdtInteger &inValue) const { return mIsUpdating(vdtReal(inValue)); }
    bool mIsUpdating(const vdtLogic &inValue) const { return mIsUpdating(vdtReal(inValue)); }
    bool mIsUpdating(const vdtLogicVector<vdtLogic> &inValue) const {
        return mIsUpdating(vdtReal(inValue));
    }
    void mAssign() { mValue = 0.0; }
    void mAssign(const vdtReal &inValue) { mValue = inValue.mValue; }
    void mAssign(const vdtInteger &inValue) { *this = vdtReal(inValue); }
    void mAssign(const vdtLogic &inValue) { *this = vdtReal(inValue); }
    void mAssign(const vdtLogicVector<vdtLogic> &inValue) { *this = vdtReal(inValue); }
};

typedef vdtReal vdtRealTime;

inline vdtInteger::vdtInteger(const vdtReal &inValue) : vdtInteger(inValue.mValue) {}

/* Throws vdtError "<operator> operator is not allowed for real expressions". */
[[noreturn]] VLOGRT_EXPORT void vbtRefuseRealOperator(const char *inOperator);
/* Throws vdtError "Mathematic error: division by zero". */
[[noreturn]] VLOGRT_EXPORT void vbtDivisionByZero();

namespace vlogrt_detail {

/* The operand classes of the run time, signals of them included. */
template <class A>
constexpr bool kIsOperand =
    std::is_base_of_v<vdtReal, A> || std::is_base_of_v<vdtInteger, A> ||
    std::is_base_of_v<vdtLogic, A> || std::is_base_of_v<vdtLogicVector<vdtLogic>, A>;

/* Two operands of which at least one is a real: the real operators. */
template <class A, class B>
using tRealMix = std::enable_if_t<kIsOperand<A> && kIsOperand<B> &&
                                  (std::is_base_of_v<vdtReal, A> || std::is_base_of_v<vdtReal, B>)>;
template <class A> using tReal = std::enable_if_t<std::is_base_of_v<vdtReal, A>>;

inline double sReal(const vdtReal &inValue) {
    return inValue.mValue;
}
inline double sReal(const vdtInteger &inValue) {
    return inValue.mValue;
}
inline double sReal(const vdtLogic &inValue) {
    return inValue.mIs1() ? 1.0 : 0.0;
}
inline double sReal(const vdtLogicVector<vdtLogic> &inValue) {
    return inValue.mToDouble();
}

/* The truth value of an operand: a real or an integer is true when it is not zero, a scalar or
   vector by its elements (1 when one is 1, X when none is but one is X or Z, else 0). */
inline vdtLogic sTruthOf(const vdtReal &inValue) {
    return sTruth(inValue.mValue != 0.0);
}
inline vdtLogic sTruthOf(const vdtInteger &inValue) {
    return sTruth(inValue.mValue != 0);
}
inline vdtLogic sTruthOf(const vdtLogic &inValue) {
    return inValue.mIs1() ? vctLogic1 : inValue.mIs0() ? vctLogic0 : vctLogicX;
}
inline vdtLogic sTruthOf(const vdtLogicVector<vdtLogic> &inValue) {
    return inValue.mToTruth();
}

} // namespace vlogrt_detail

/* ---- Arithmetic ---- */

template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtReal operator+(const A &inA, const B &inB) {
    return vdtReal(vlogrt_detail::sReal(inA) + vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtReal operator-(const A &inA, const B &inB) {
    return vdtReal(vlogrt_detail::sReal(inA) - vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtReal operator*(const A &inA, const B &inB) {
    return vdtReal(vlogrt_detail::sReal(inA) * vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtReal operator/(const A &inA, const B &inB) {
    double divisor = vlogrt_detail::sReal(inB);
    if (divisor == 0.0)
        vbtDivisionByZero();
    return vdtReal(vlogrt_detail::sReal(inA) / divisor);
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtReal mPwrOp(const A &inA, const B &inB) {
    return vdtReal(pow(vlogrt_detail::sReal(inA), vlogrt_detail::sReal(inB)));
}
template <class A, class = vlogrt_detail::tReal<A>> vdtReal operator-(const A &inA) {
    return vdtReal(0.0 - inA.mValue);
}

/* ---- Relations ---- */

template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator<(const A &inA, const B &inB) {
    return vlogrt_detail::sTruth(vlogrt_detail::sReal(inA) < vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator<=(const A &inA, const B &inB) {
    return vlogrt_detail::sTruth(vlogrt_detail::sReal(inA) <= vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator>(const A &inA, const B &inB) {
    return vlogrt_detail::sTruth(vlogrt_detail::sReal(inA) > vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator>=(const A &inA, const B &inB) {
    return vlogrt_detail::sTruth(vlogrt_detail::sReal(inA) >= vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator==(const A &inA, const B &inB) {
    return vlogrt_detail::sTruth(vlogrt_detail::sReal(inA) == vlogrt_detail::sReal(inB));
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator!=(const A &inA, const B &inB) {
    return vlogrt_detail::sTruth(vlogrt_detail::sReal(inA) != vlogrt_detail::sReal(inB));
}

/* ---- Logical operators: a real is true when it is not 0.0 ---- */

template <class A, class = vlogrt_detail::tReal<A>> vdtLogic operator!(const A &inA) {
    return vlogrt_detail::sTruth(inA.mValue == 0.0);
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator&&(const A &inA, const B &inB) {
    return vlogrt_detail::sTruthOf(inA) & vlogrt_detail::sTruthOf(inB);
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic operator||(const A &inA, const B &inB) {
    return vlogrt_detail::sTruthOf(inA) | vlogrt_detail::sTruthOf(inB);
}

/* ---- Operators a real operand refuses: each throws ---- */

template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtReal operator%(const A &, const B &) {
    vbtRefuseRealOperator("%");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic mCaseEqual(const A &, const B &) {
    vbtRefuseRealOperator("===");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic mCaseNotEqual(const A &, const B &) {
    vbtRefuseRealOperator("!==");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogic mCaseEqualXZ(const A &, const B &, char) {
    vbtRefuseRealOperator("===");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogicVector<vdtLogic> operator~(const A &) {
    vbtRefuseRealOperator("~");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> operator&(const A &, const B &) {
    vbtRefuseRealOperator("&");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> operator|(const A &, const B &) {
    vbtRefuseRealOperator("|");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> operator^(const A &, const B &) {
    vbtRefuseRealOperator("^");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> operator<<(const A &, const B &) {
    vbtRefuseRealOperator("<<");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> operator>>(const A &, const B &) {
    vbtRefuseRealOperator(">>");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> mArithLeftShiftOp(const A &, const B &) {
    vbtRefuseRealOperator("<<<");
}
template <class A, class B, class = vlogrt_detail::tRealMix<A, B>>
vdtLogicVector<vdtLogic> mArithRightShiftOp(const A &, const B &) {
    vbtRefuseRealOperator(">>>");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogic mReductionAndOp(const A &) {
    vbtRefuseRealOperator("&");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogic mReductionNandOp(const A &) {
    vbtRefuseRealOperator("~&");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogic mReductionOrOp(const A &) {
    vbtRefuseRealOperator("|");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogic mReductionNorOp(const A &) {
    vbtRefuseRealOperator("~|");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogic mReductionXorOp(const A &) {
    vbtRefuseRealOperator("^");
}
template <class A, class = vlogrt_detail::tReal<A>> vdtLogic mReductionXnorOp(const A &) {
    vbtRefuseRealOperator("~^");
}

/* ---- The conditional operator ---- */

/* Arms of which one is a real give a real: a condition that is true selects the first, false
   the second; an unknown condition (X or Z without a 1) gives 0.0. */
template <class C, class A, class B, class = vlogrt_detail::tRealMix<A, B>,
          class = std::enable_if_t<vlogrt_detail::kIsOperand<C>>>
vdtReal mConditionalOp(const C &inCondition, const A &inTrue, const B &inFalse) {
    vdtLogic truth = vlogrt_detail::sTruthOf(inCondition);
    if (truth.mIs1())
        return vdtReal(vlogrt_detail::sReal(inTrue));
    return vdtReal(truth.mIs0() ? vlogrt_detail::sReal(inFalse) : 0.0);
}
/* A real condition selects by non-zero and never merges. */
template <class C, class = vlogrt_detail::tReal<C>>
vdtInteger mConditionalOp(const C &inCondition, const vdtInteger &inTrue,
                          const vdtInteger &inFalse) {
    return inCondition.mValue != 0.0 ? inTrue : inFalse;
}
template <class C, class = vlogrt_detail::tReal<C>>
vdtLogic mConditionalOp(const C &inCondition, const vdtLogic &inTrue, const vdtLogic &inFalse) {
    return inCondition.mValue != 0.0 ? inTrue : inFalse;
}
template <class C, class = vlogrt_detail::tReal<C>>
vdtLogicVector<vdtLogic> mConditionalOp(const C &inCondition,
                                        const vdtLogicVector<vdtLogic> &inTrue,
                                        const vdtLogicVector<vdtLogic> &inFalse) {
    return inCondition.mValue != 0.0 ? inTrue : inFalse;
}

#endif
