/* The Verilog run time's basic values and services: four-state logic scalars with their
   strengths, named events, the run time's exception, time scales and $timeformat, the string
   buffers and display string table, and the life-cycle calls every compiled unit makes.
   Generated units reach it through mixcomp.hpp; the library vlogrt defines what is not inline. */
#ifndef VERILOG_DT_BASIC_HPP
#define VERILOG_DT_BASIC_HPP

#include <stdint.h>

#include "korva/z3av.h"

/* Marks what libvlogrt.so publishes; everything else in it stays hidden. */
#define VLOGRT_EXPORT __attribute__((visibility("default")))

class vdtInteger;
class vdtReal;
class vdtLogic;
template <class T> class vdtLogicVector;

/* ---- Rounding and conversions of time ---- */

/* Nearest integer, halves away from zero; and the integer part. */
VLOGRT_EXPORT double RoundReal(double inValue);
VLOGRT_EXPORT double TruncReal(double inValue);

/* A time in module units, rounded to the module's precision, in seconds; and back. Units and
   precisions are indexes u meaning 10^-u seconds. */
VLOGRT_EXPORT double vbtScaleToSec(double inValue, double inUnit, double inPrecision);
VLOGRT_EXPORT double vbtScaleFromSec(double inSeconds, double inUnit, double inPrecision);

/* The time unit and precision of a module, as indexes 0 (1 s) to 15 (1 fs). */
class VLOGRT_EXPORT vbtTimeScale {
public:
    int16_t mUnit;
    int16_t mPrecision;

    static int16_t smDefaultUnit;
    static int16_t smDefaultPrecision;
    static const char *const smTimeUnitStringTable[16];

    vbtTimeScale() : mUnit(smDefaultUnit), mPrecision(smDefaultPrecision) {}
    vbtTimeScale(int16_t inUnit, int16_t inPrecision) : mUnit(inUnit), mPrecision(inPrecision) {}

    int16_t mGetUnit() const { return mUnit; }
    int16_t mGetPrecision() const { return mPrecision; }

    /* A count of this scale's units in units of the index given, and the reverse; the double
       forms round to this scale's precision first. */
    double mScaleTo(long inValue, int16_t inUnit) const;
    double mScaleFrom(long inValue, int16_t inUnit) const;
    double mScaleTo(double inValue, int16_t inUnit) const;
    double mScaleFrom(double inValue, int16_t inUnit) const;

    void mPrint(const char *inName) const;
};

/* The $timeformat settings of the process and the %t text of a time. */
class VLOGRT_EXPORT vbtTimeFormat {
public:
    static int32_t smUnit;
    static int32_t smPrecision;
    static int32_t smMinFieldWidth;
    static char smSuffix[21];

    /* Throws vdtError when an argument is out of range; what was stored before it stays. */
    static void smSet(long inUnit, long inPrecision, const char *inSuffix, long inMinFieldWidth);
    /* The time, counted in units of the index given, in the format's unit. The field width
       counts the suffix. */
    static const char *smGetStr(int64_t inTime, int16_t inUnit);
    static const char *smGetStr(double inTime, int16_t inUnit);
};

/* ---- String buffers and the display string table ---- */

/* printf into the process-wide write buffer, from its start or appended to its text. */
VLOGRT_EXPORT void WriteStrBuf(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
VLOGRT_EXPORT void CatStrBuf(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
VLOGRT_EXPORT char *GetStrBuf();
VLOGRT_EXPORT unsigned long GetSizeStrBuf();

/* The formatted text interned until vbtFinalize; null without a table or when too long. */
VLOGRT_EXPORT const char *vbtHashDisp(const char *inFormat, ...)
    __attribute__((format(printf, 1, 2)));

/* ---- Life cycle: every unit of a run calls these with the run's stamp ---- */

VLOGRT_EXPORT int16_t vbtElaborate(long inStamp);
VLOGRT_EXPORT int16_t vbtInitialize(long inStamp);
VLOGRT_EXPORT int16_t vbtFinalize();

/* ---- The exception of the run time ---- */

/* The text is not copied: it often lies in the write buffer, so a handler uses it at once. */
class VLOGRT_EXPORT vdtError {
public:
    const char *mMessage;

    vdtError(const char *inMessage = nullptr) : mMessage(inMessage) {}
    /* Out of line, so that its type information lives in the library alone and units that
       are loaded locally catch what the library throws. */
    virtual ~vdtError();
};

/* ---- Strengths ---- */

/* A strength range: its 0-most and 1-most ends (negative levels drive 0). */
class VLOGRT_EXPORT vdtStrength {
public:
    T_Z3AVStrengthValue mMin;
    T_Z3AVStrengthValue mMax;

    static const char *const smStrengthMnemonics[8];

    constexpr vdtStrength() : mMin(Z3AV_STRENGTH_STRONG0), mMax(Z3AV_STRENGTH_STRONG1) {}
    constexpr vdtStrength(T_Z3AVStrengthValue inMin, T_Z3AVStrengthValue inMax)
        : mMin(inMin), mMax(inMax) {}

    void mSet(T_Z3AVStrengthValue inMin, T_Z3AVStrengthValue inMax) {
        mMin = inMin;
        mMax = inMax;
    }
    bool mIsAmbiguous() const { return mMin != mMax; }
    bool operator==(const vdtStrength &inOther) const {
        return mMin == inOther.mMin && mMax == inOther.mMax;
    }
    bool operator!=(const vdtStrength &inOther) const { return !(*this == inOther); }

    /* '0', '1', 'X', 'Z', 'L' or 'H'. */
    char mGetLevelChar() const;
    /* The text %v shows: St0, HiZ, PuH, 65X... */
    const char *mGetStr() const;
};

/* ---- Logic scalars ---- */

enum eLogVal : int32_t { eLog0 = 0, eLog1 = 1, eLogX = 2, eLogZ = 3 };

class VLOGRT_EXPORT vdtLogic {
public:
    eLogVal mValue;
    vdtStrength mStrength;

    static const eLogVal smDefault;
    static const int32_t smBitLength;
    /* Rows are this operand, columns the other, both in the order 0, 1, X, Z. */
    static const eLogVal smAndTable[4][4];
    static const eLogVal smOrTable[4][4];
    static const eLogVal smXorTable[4][4];
    static const eLogVal smCondAmbiguousTable[4][4];
    static const eLogVal smNotTable[4];
    static const char smLogicToChar[5];
    static const eLogVal smCharToLogic[128];
    /* Row the old value, column the new one; 13 is no change. */
    static const int16_t smTransitionTable[4][4];

    vdtLogic(eLogVal inValue = eLogX) : mValue(inValue) { mSetStrengthFromValue(); }
    explicit vdtLogic(bool inValue) : mValue(inValue ? eLog1 : eLog0) { mSetStrengthFromValue(); }
    explicit vdtLogic(long inValue) : mValue(inValue >= 1 ? eLog1 : eLog0) {
        mSetStrengthFromValue();
    }
    explicit vdtLogic(int inValue) : vdtLogic(static_cast<long>(inValue)) {}
    /* '0', '1', 'x', 'X', 'z', 'Z'; anything else warns and gives X. */
    explicit vdtLogic(char inValue);
    explicit vdtLogic(const s_Z3AVValue &inValue);
    vdtLogic(T_Z3AVStrengthValue inMin, T_Z3AVStrengthValue inMax) : mStrength(inMin, inMax) {
        mSetValueFromStrength();
    }
    constexpr vdtLogic(eLogVal inValue, T_Z3AVStrengthValue inMin, T_Z3AVStrengthValue inMax)
        : mValue(inValue), mStrength(inMin, inMax) {}
    /* Bit 0 of the integer; the rounded real non-zero; the least significant element. */
    explicit vdtLogic(const vdtInteger &inValue);
    explicit vdtLogic(const vdtReal &inValue);
    explicit vdtLogic(const vdtLogicVector<vdtLogic> &inValue);

    vdtLogic &operator=(char inValue) { return *this = vdtLogic(inValue); }

    bool mIs0() const { return mValue == eLog0; }
    bool mIs1() const { return mValue == eLog1; }
    bool mIsX() const { return mValue == eLogX; }
    bool mIsZ() const { return mValue == eLogZ; }
    bool mIs01() const { return mValue == eLog0 || mValue == eLog1; }
    bool mIsAmbiguous() const { return mStrength.mIsAmbiguous(); }
    bool mIsDense() const { return true; }

    char mToChar() const { return smLogicToChar[mValue]; }
    bool mToBool() const { return mValue == eLog1; }
    int32_t mToLong() const { return mValue == eLog1 ? 1 : 0; }
    int64_t mToInt64() const { return mValue == eLog1 ? 1 : 0; }
    double mToDouble() const { return mValue == eLog1 ? 1.0 : 0.0; }

    /* The kernel's logic code of the value (2 '0', 3 '1', 1 X, 4 Z) and back. */
    int32_t mToZ3AVCode() const;
    static eLogVal mZ3AVToElogVal(long inCode);
    s_Z3AVValue mToZ3AVValue() const;
    /* Fills the value for the kind it carries; throws for a kind a scalar cannot give. */
    void mGetValue(s_Z3AVValue *ioValue) const;
    /* One letter for the number formats, the strength text for Z3AV_STRENGTH_STR. */
    const char *mGetStr(int16_t inFormat, bool inPadded = true) const;
    const char *mGetStr() const { return mGetStr(Z3AV_STR); }
    unsigned long mGetStringValue(char *outText, unsigned long inSize) const;

    int16_t mGetTransition(const vdtLogic &inNew) const {
        return smTransitionTable[mValue][inNew.mValue];
    }
    static int16_t smGetTransition(const vdtLogic &inOld, const vdtLogic &inNew) {
        return smTransitionTable[inOld.mValue][inNew.mValue];
    }

    /* The value driven with the strengths given: a 0 driven with HIZ0 becomes Z. */
    vdtLogic mDriveStrength(T_Z3AVStrengthValue inStrength0, T_Z3AVStrengthValue inStrength1) const;
    void mSetValueFromStrength();
    void mSetStrengthFromValue() {
        switch (mValue) {
        case eLog0:
            mStrength.mSet(Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG0);
            break;
        case eLog1:
            mStrength.mSet(Z3AV_STRENGTH_STRONG1, Z3AV_STRENGTH_STRONG1);
            break;
        case eLogX:
            mStrength.mSet(Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG1);
            break;
        default:
            mStrength.mSet(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1);
            break;
        }
    }

    bool mIsUpdating(const vdtLogic &inValue) const {
        return mValue != inValue.mValue || mStrength != inValue.mStrength;
    }
    bool mIsUpdating(const vdtInteger &inValue) const { return mIsUpdating(vdtLogic(inValue)); }
    bool mIsUpdating(const vdtReal &inValue) const { return mIsUpdating(vdtLogic(inValue)); }
    bool mIsUpdating(const vdtLogicVector<vdtLogic> &inValue) const {
        return mIsUpdating(vdtLogic(inValue));
    }
    void mAssign() { *this = vdtLogic(eLogX); }
    void mAssign(const vdtLogic &inValue) { *this = inValue; }
    void mAssign(const vdtInteger &inValue) { *this = vdtLogic(inValue); }
    void mAssign(const vdtReal &inValue) { *this = vdtLogic(inValue); }
    void mAssign(const vdtLogicVector<vdtLogic> &inValue) { *this = vdtLogic(inValue); }

    /* Operators give canonical strengths. The logical ones read a 1 as true, a 0 as false and
       X or Z as unknown, as IEEE 1364 does (1 && Z is X). */
    vdtLogic operator!() const { return vdtLogic(smNotTable[mValue]); }
    vdtLogic operator~() const { return vdtLogic(smNotTable[mValue]); }
    vdtLogic operator&(const vdtLogic &inOther) const {
        return vdtLogic(smAndTable[mValue][inOther.mValue]);
    }
    vdtLogic operator|(const vdtLogic &inOther) const {
        return vdtLogic(smOrTable[mValue][inOther.mValue]);
    }
    vdtLogic operator^(const vdtLogic &inOther) const {
        return vdtLogic(smXorTable[mValue][inOther.mValue]);
    }
    vdtLogic &operator&=(const vdtLogic &inOther) { return *this = *this & inOther; }
    vdtLogic &operator|=(const vdtLogic &inOther) { return *this = *this | inOther; }
    vdtLogic &operator^=(const vdtLogic &inOther) { return *this = *this ^ inOther; }
    vdtLogic operator&&(const vdtLogic &inOther) const { return *this & inOther; }
    vdtLogic operator||(const vdtLogic &inOther) const { return *this | inOther; }
    vdtLogic operator==(const vdtLogic &inOther) const {
        if (!mIs01() || !inOther.mIs01())
            return vdtLogic(eLogX);
        return vdtLogic(mValue == inOther.mValue ? eLog1 : eLog0);
    }
    vdtLogic operator!=(const vdtLogic &inOther) const { return !(*this == inOther); }
    vdtLogic operator<(const vdtLogic &inOther) const {
        if (!mIs01() || !inOther.mIs01())
            return vdtLogic(eLogX);
        return vdtLogic(mValue < inOther.mValue ? eLog1 : eLog0);
    }
    vdtLogic operator>(const vdtLogic &inOther) const { return inOther < *this; }
    vdtLogic operator<=(const vdtLogic &inOther) const {
        if (!mIs01() || !inOther.mIs01())
            return vdtLogic(eLogX);
        return vdtLogic(mValue <= inOther.mValue ? eLog1 : eLog0);
    }
    vdtLogic operator>=(const vdtLogic &inOther) const { return inOther <= *this; }

    static vdtLogic smGetCondAmbiguous(const vdtLogic &inA, const vdtLogic &inB) {
        return vdtLogic(smCondAmbiguousTable[inA.mValue][inB.mValue]);
    }

    /* ---- Resolution of the drivers of a net, as the kernel calls it ---- */

    /* Each merges a driver's STRENGTH value into the value resolved so far and returns 1. A
       wire keeps the stronger of two values and joins ambiguous ranges; wand and wor combine
       equal unambiguous strengths by their tables (rows the resolved level, columns the
       driver's, both in the order X, 0, 1, Z) and otherwise resolve as a wire; tri0, tri1,
       supply0 and supply1 then merge their net's own pull or supply driver. */
    static int16_t smSolveWireTri(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static int16_t smSolveUnambiguousWandTriand(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static int16_t smSolveUnambiguousWorTrior(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static int16_t smSolveTri0(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static int16_t smSolveTri1(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static int16_t smSolveSupply0(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static int16_t smSolveSupply1(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver);
    static const Z3AVLogicValue smSolveWandTriandTable[4][4];
    static const Z3AVLogicValue smSolveWorTriorTable[4][4];
};

/* The logic constants, each with its listed strength pair. */
VLOGRT_EXPORT extern const vdtLogic vctLogic0;
VLOGRT_EXPORT extern const vdtLogic vctLogic1;
VLOGRT_EXPORT extern const vdtLogic vctLogicX;
VLOGRT_EXPORT extern const vdtLogic vctLogicZ;
VLOGRT_EXPORT extern const vdtLogic vctLogicL;
VLOGRT_EXPORT extern const vdtLogic vctLogicH;

/* Case equality of scalars: mode 'x' matches X and Z as wildcards, 'z' matches Z, anything else
   compares the four values. */
inline vdtLogic mCaseEqual(const vdtLogic &inA, const vdtLogic &inB) {
    return vdtLogic(inA.mValue == inB.mValue ? eLog1 : eLog0);
}
inline vdtLogic mCaseNotEqual(const vdtLogic &inA, const vdtLogic &inB) {
    return vdtLogic(inA.mValue != inB.mValue ? eLog1 : eLog0);
}
VLOGRT_EXPORT vdtLogic mCaseEqualXZ(const vdtLogic &inA, const vdtLogic &inB, char inMode);

/* The reductions of a scalar: the scalar read as a one-bit vector. */
inline vdtLogic mReductionAndOp(const vdtLogic &inA) {
    return inA & inA;
}
inline vdtLogic mReductionOrOp(const vdtLogic &inA) {
    return inA | inA;
}
inline vdtLogic mReductionXorOp(const vdtLogic &inA) {
    return inA ^ vctLogic0;
}
inline vdtLogic mReductionNandOp(const vdtLogic &inA) {
    return ~(inA & inA);
}
inline vdtLogic mReductionNorOp(const vdtLogic &inA) {
    return ~(inA | inA);
}
inline vdtLogic mReductionXnorOp(const vdtLogic &inA) {
    return ~(inA ^ vctLogic0);
}

/* A condition 1 selects the first value, 0 the second (strengths kept); X or Z merges them
   bit by bit. */
inline vdtLogic mConditionalOp(const vdtLogic &inCondition, const vdtLogic &inTrue,
                               const vdtLogic &inFalse) {
    if (inCondition.mIs1())
        return inTrue;
    if (inCondition.mIs0())
        return inFalse;
    return vdtLogic::smGetCondAmbiguous(inTrue, inFalse);
}

/* ---- Named events ---- */

class VLOGRT_EXPORT vdtEvent {
public:
    bool mValue;

    vdtEvent() : mValue(false) {}
    explicit vdtEvent(bool inValue) : mValue(inValue) {}
    explicit vdtEvent(const s_Z3AVValue &inValue);

    s_Z3AVValue mToZ3AVValue() const;
    void mGetValue(s_Z3AVValue *ioValue) const;
    unsigned long mGetStringValue(char *outText, unsigned long inSize) const;

    bool mIsUpdating(const vdtEvent &inValue) const { return mValue != inValue.mValue; }
    void mAssign() { mValue = false; }
    void mAssign(const vdtEvent &inValue) { mValue = inValue.mValue; }
    void mAssign(const vdtLogic &) {}
    /* A trigger toggles the flag, and the change wakes the processes waiting on the event. */
    vdtEvent mTrigger() const { return vdtEvent(!mValue); }
};

#endif
