// Logic scalars, their strengths, named events and the run time's exception: tables, kernel
// value conversions and texts.
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "korva/messages.h"
#include "runtime.h"
#include "verilog_dt_int.hpp"
#include "verilog_dt_real.hpp"

vdtError::~vdtError() = default;

// ---- Strengths ----

const char *const vdtStrength::smStrengthMnemonics[8] = {"Hi", "Sm", "Me", "We",
                                                         "La", "Pu", "St", "Su"};

char vdtStrength::mGetLevelChar() const {
    if (mMin > mMax) {
        vlogrt::internalError("strength range with mMin > mMax");
        return 'X';
    }
    if (mMin >= 0) {
        if (mMin != Z3AV_STRENGTH_HIZ1)
            return '1';
        return mMax != Z3AV_STRENGTH_HIZ1 ? 'H' : 'Z';
    }
    if (mMin == Z3AV_STRENGTH_HIZ0)
        return mMax != Z3AV_STRENGTH_HIZ0 && mMax != Z3AV_STRENGTH_HIZ1 ? 'X' : 'Z';
    if (mMax >= Z3AV_STRENGTH_HIZ1)
        return 'X';
    return mMax == Z3AV_STRENGTH_HIZ0 ? 'L' : '0';
}

const char *vdtStrength::mGetStr() const {
    return vlogrt::keepText(vlogrt::strengthText(*this));
}

std::string vlogrt::strengthText(const vdtStrength &inStrength) {
    // Levels beyond the eight the kernel defines are read as the nearest of them.
    auto level = [](int inLevel) { return std::min(std::max(abs(inLevel), 1), 8) - 1; };
    int low = level(inStrength.mMin);
    int high = level(inStrength.mMax);
    char letter = inStrength.mGetLevelChar();
    if (letter == 'H')
        return std::string(vdtStrength::smStrengthMnemonics[high]) + 'H';
    if (letter == 'L')
        return std::string(vdtStrength::smStrengthMnemonics[low]) + 'L';
    if (low != high)
        return std::to_string(low) + std::to_string(high) + letter;
    return std::string(vdtStrength::smStrengthMnemonics[low]) + letter;
}

// ---- Logic scalars: tables ----

const eLogVal vdtLogic::smDefault = eLogX;
const int32_t vdtLogic::smBitLength = 1;

const eLogVal vdtLogic::smAndTable[4][4] = {{eLog0, eLog0, eLog0, eLog0},
                                            {eLog0, eLog1, eLogX, eLogX},
                                            {eLog0, eLogX, eLogX, eLogX},
                                            {eLog0, eLogX, eLogX, eLogX}};
const eLogVal vdtLogic::smOrTable[4][4] = {{eLog0, eLog1, eLogX, eLogX},
                                           {eLog1, eLog1, eLog1, eLog1},
                                           {eLogX, eLog1, eLogX, eLogX},
                                           {eLogX, eLog1, eLogX, eLogX}};
const eLogVal vdtLogic::smXorTable[4][4] = {{eLog0, eLog1, eLogX, eLogX},
                                            {eLog1, eLog0, eLogX, eLogX},
                                            {eLogX, eLogX, eLogX, eLogX},
                                            {eLogX, eLogX, eLogX, eLogX}};
// Equal values stay, Z included, as simulators merge the two values of an unknown condition.
const eLogVal vdtLogic::smCondAmbiguousTable[4][4] = {{eLog0, eLogX, eLogX, eLogX},
                                                      {eLogX, eLog1, eLogX, eLogX},
                                                      {eLogX, eLogX, eLogX, eLogX},
                                                      {eLogX, eLogX, eLogX, eLogZ}};
const eLogVal vdtLogic::smNotTable[4] = {eLog1, eLog0, eLogX, eLogX};
const char vdtLogic::smLogicToChar[5] = "01xz";
const int16_t vdtLogic::smTransitionTable[4][4] = {
    {13, 0, 6, 2}, {1, 13, 9, 5}, {7, 8, 13, 10}, {3, 4, 11, 13}};

// Character codes 0, 1 and 2 stand for 0, 1 and Z as '0', '1' and 'z' do.
// clang-format off
const eLogVal vdtLogic::smCharToLogic[128] = {
    eLog0, eLog1, eLogZ, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLog0, eLog1, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogZ, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX, eLogX,
    eLogX, eLogX, eLogZ, eLogX, eLogX, eLogX, eLogX, eLogX,
};
// clang-format on

const vdtLogic vctLogic0(eLog0, Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG0);
const vdtLogic vctLogic1(eLog1, Z3AV_STRENGTH_STRONG1, Z3AV_STRENGTH_STRONG1);
const vdtLogic vctLogicX(eLogX, Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG1);
const vdtLogic vctLogicZ(eLogZ, Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1);
const vdtLogic vctLogicL(eLog0, Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_HIZ0);
const vdtLogic vctLogicH(eLog1, Z3AV_STRENGTH_HIZ1, Z3AV_STRENGTH_STRONG1);

// ---- Logic scalars: construction and conversion ----

vdtLogic::vdtLogic(char inValue) {
    switch (inValue) {
    case '0':
        mValue = eLog0;
        break;
    case '1':
        mValue = eLog1;
        break;
    case 'x':
    case 'X':
        mValue = eLogX;
        break;
    case 'z':
    case 'Z':
        mValue = eLogZ;
        break;
    default:
        KORVA_VERILOG_Warning("LOGIC value: unable to assign %c\n", inValue);
        mValue = eLogX;
        break;
    }
    mSetStrengthFromValue();
}

vdtLogic::vdtLogic(const s_Z3AVValue &inValue) : mValue(eLogX) {
    switch (inValue.mZ3AVType) {
    case Z3AV_LOG:
        mValue = mZ3AVToElogVal(inValue._Z3AV_LOG);
        break;
    case Z3AV_INT:
        mValue = inValue._Z3AV_INT == 1 ? eLog1 : eLog0;
        break;
    case Z3AV_REAL:
        mValue = RoundReal(inValue._Z3AV_REAL) == 1.0 ? eLog1 : eLog0;
        break;
    case Z3AV_STRENGTH:
        mValue = mZ3AVToElogVal(inValue._Z3AV_STRENGTHLEVEL);
        mStrength.mSet(static_cast<T_Z3AVStrengthValue>(inValue._Z3AV_STRENGTHMIN),
                       static_cast<T_Z3AVStrengthValue>(inValue._Z3AV_STRENGTHMAX));
        return;
    default:
        vlogrt::internalError("logic value made from a kernel value of an unknown kind");
        break;
    }
    mSetStrengthFromValue();
}

vdtLogic::vdtLogic(const vdtInteger &inValue) : mValue((inValue.mValue & 1) ? eLog1 : eLog0) {
    mSetStrengthFromValue();
}

vdtLogic::vdtLogic(const vdtReal &inValue)
    : mValue(RoundReal(inValue.mValue) != 0.0 ? eLog1 : eLog0) {
    mSetStrengthFromValue();
}

vdtLogic::vdtLogic(const vdtLogicVector<vdtLogic> &inValue)
    : mValue(inValue.LENGTH() > 0 ? inValue.mGetElement(0).mValue : eLogX) {
    mSetStrengthFromValue();
}

int32_t vdtLogic::mToZ3AVCode() const {
    static const int32_t codes[4] = {Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_X, Z3AV_LOGIC_Z};
    return codes[mValue];
}

eLogVal vdtLogic::mZ3AVToElogVal(long inCode) {
    switch (inCode) {
    case Z3AV_LOGIC_0:
    case Z3AV_LOGIC_L:
        return eLog0;
    case Z3AV_LOGIC_1:
    case Z3AV_LOGIC_H:
        return eLog1;
    case Z3AV_LOGIC_Z:
        return eLogZ;
    default:
        return eLogX;
    }
}

s_Z3AVValue vdtLogic::mToZ3AVValue() const {
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_STRENGTH;
    value._Z3AV_STRENGTHLEVEL = mToZ3AVCode();
    value._Z3AV_STRENGTHMIN = mStrength.mMin;
    value._Z3AV_STRENGTHMAX = mStrength.mMax;
    return value;
}

void vdtLogic::mGetValue(s_Z3AVValue *ioValue) const {
    switch (ioValue->mZ3AVType) {
    case Z3AV_LOG:
        ioValue->_Z3AV_LOG = mToZ3AVCode();
        break;
    case Z3AV_INT:
        ioValue->_Z3AV_INT = mToLong();
        break;
    case Z3AV_REAL:
        ioValue->_Z3AV_REAL = mToDouble();
        break;
    case Z3AV_STRENGTH:
        *ioValue = mToZ3AVValue();
        break;
    default:
        throw vdtError("unable to get object value (invalid type format)");
    }
}

const char *vdtLogic::mGetStr(int16_t inFormat, bool) const {
    switch (inFormat) {
    case Z3AV_BIN_STR:
    case Z3AV_OCT_STR:
    case Z3AV_DEC_STR:
    case Z3AV_HEX_STR:
    case Z3AV_STR:
        return vlogrt::keepText(std::string(1, mToChar()));
    case Z3AV_STRENGTH_STR:
        return mStrength.mGetStr();
    default:
        throw vdtError("unable to get string value (invalid type format)");
    }
}

unsigned long vdtLogic::mGetStringValue(char *outText, unsigned long inSize) const {
    if (outText == nullptr || inSize < 2)
        return 0;
    outText[0] = mToChar();
    outText[1] = '\0';
    return 1;
}

vdtLogic vdtLogic::mDriveStrength(T_Z3AVStrengthValue inStrength0,
                                  T_Z3AVStrengthValue inStrength1) const {
    vdtLogic driven(*this);
    switch (mValue) {
    case eLog0:
        driven.mStrength.mSet(inStrength0, inStrength0);
        break;
    case eLog1:
        driven.mStrength.mSet(inStrength1, inStrength1);
        break;
    case eLogX:
        driven.mStrength.mSet(inStrength0, inStrength1);
        break;
    case eLogZ:
        driven.mStrength.mSet(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1);
        break;
    }
    driven.mSetValueFromStrength();
    return driven;
}

void vdtLogic::mSetValueFromStrength() {
    if (mStrength.mMin < Z3AV_STRENGTH_HIZ0)
        mValue = mStrength.mMax > Z3AV_STRENGTH_HIZ1 ? eLogX : eLog0;
    else if (mStrength.mMin > Z3AV_STRENGTH_HIZ1 || mStrength.mMax > Z3AV_STRENGTH_HIZ1)
        mValue = eLog1;
    else
        mValue = eLogZ;
}

vdtLogic mCaseEqualXZ(const vdtLogic &inA, const vdtLogic &inB, char inMode) {
    bool match;
    if (inMode == 'x')
        match = !inA.mIs01() || !inB.mIs01() || inA.mValue == inB.mValue;
    else if (inMode == 'z')
        match = inA.mIsZ() || inB.mIsZ() || inA.mValue == inB.mValue;
    else
        match = inA.mValue == inB.mValue;
    return vdtLogic(match ? eLog1 : eLog0);
}

// ---- Named events ----

vdtEvent::vdtEvent(const s_Z3AVValue &inValue) : mValue(false) {
    if (inValue.mZ3AVType == Z3AV_LOG &&
        (inValue._Z3AV_LOG == Z3AV_LOGIC_1 || inValue._Z3AV_LOG == Z3AV_LOGIC_0))
        mValue = inValue._Z3AV_LOG == Z3AV_LOGIC_1;
    else
        vlogrt::internalError("event made from a kernel value that is not a logic 0 or 1");
}

s_Z3AVValue vdtEvent::mToZ3AVValue() const {
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_LOG;
    value._Z3AV_LOG = mValue ? Z3AV_LOGIC_1 : Z3AV_LOGIC_0;
    return value;
}

void vdtEvent::mGetValue(s_Z3AVValue *ioValue) const {
    switch (ioValue->mZ3AVType) {
    case Z3AV_BIN_STR:
    case Z3AV_OCT_STR:
    case Z3AV_DEC_STR:
    case Z3AV_HEX_STR:
    case -3:
    case Z3AV_STR:
        WriteStrBuf("%s", "");
        ioValue->_Z3AV_STR = GetStrBuf();
        break;
    case Z3AV_INT:
        ioValue->_Z3AV_INT = mValue ? 1 : 0;
        break;
    case Z3AV_REAL:
        ioValue->_Z3AV_REAL = mValue ? 1.0 : 0.0;
        break;
    default:
        throw vdtError("unable to get object value (invalid type format)");
    }
}

unsigned long vdtEvent::mGetStringValue(char *outText, unsigned long inSize) const {
    if (outText == nullptr || inSize < 2)
        return 0;
    if (inSize > 12)
        return static_cast<unsigned long>(snprintf(outText, inSize, "%d", mValue ? 1 : 0));
    outText[0] = '+';
    outText[1] = '\0';
    return 1;
}
