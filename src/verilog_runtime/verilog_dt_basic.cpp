// Logic scalars, their strengths, named events and the run time's exception: tables, kernel
// value conversions and texts.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>

#include "korva/messages.h"
#include "runtime.h"
#include "verilog_dt_int.hpp"
#include "verilog_dt_real.hpp"

vdtError::~vdtError() = default;

// ---- Strengths ----

const char *const vdtStrength::smStrengthMnemonics[8] = {"Hi", "Sm", "Me", "We",
                                                         "La", "Pu", "St", "Su"};

// Strengths lie on a signed scale: negative for the 0 side, positive for the 1 side, with high
// impedance nearest the middle. The letter follows from where the range from mMin to mMax lies on
// it.
char vdtStrength::mGetLevelChar() const {
    if (mMin > mMax) {
        vlogrt::internalError("strength range with mMin > mMax");
        return 'X';
    }
    // The range lies wholly on the 1 side. A start above HIZ1 gives 1, a range from HIZ1 upwards
    // gives H, and HIZ1 alone gives Z.
    if (mMin >= 0) {
        if (mMin != Z3AV_STRENGTH_HIZ1)
            return '1';
        return mMax != Z3AV_STRENGTH_HIZ1 ? 'H' : 'Z';
    }
    // A range that starts at HIZ0 is Z as long as it stays within the two high impedance levels,
    // and X once it reaches a driving strength of the 1 side.
    if (mMin == Z3AV_STRENGTH_HIZ0)
        return mMax != Z3AV_STRENGTH_HIZ0 && mMax != Z3AV_STRENGTH_HIZ1 ? 'X' : 'Z';
    if (mMax >= Z3AV_STRENGTH_HIZ1)
        return 'X';
    // Here the range starts at a driving strength of the 0 side: ending at HIZ0 makes it L, ending
    // below that makes it 0.
    return mMax == Z3AV_STRENGTH_HIZ0 ? 'L' : '0';
}

// The text is built in a temporary string, so it goes through keepText to give the caller a
// pointer that outlives this call.
const char *vdtStrength::mGetStr() const {
    return vlogrt::keepText(vlogrt::strengthText(*this));
}

std::string vlogrt::strengthText(const vdtStrength &inStrength) {
    // Levels beyond the eight the kernel defines are read as the nearest of them.
    auto level = [](int inLevel) { return std::min(std::max(abs(inLevel), 1), 8) - 1; };
    // The index drops the side and counts from 0, so strong is 6 and pull is 5 on either side.
    int low = level(inStrength.mMin);
    int high = level(inStrength.mMax);
    char letter = inStrength.mGetLevelChar();
    // H and L ranges end at high impedance on one side, so the text names just the driving end:
    // vctLogicH reads StH and vctLogicL reads StL.
    if (letter == 'H')
        return std::string(vdtStrength::smStrengthMnemonics[high]) + 'H';
    if (letter == 'L')
        return std::string(vdtStrength::smStrengthMnemonics[low]) + 'L';
    // Two different strengths are written as digits, the 0 side first: from strong 0 to pull 1
    // reads 65X. Equal strengths on both sides keep the mnemonic, so vctLogicX reads StX.
    if (low != high)
        return std::to_string(low) + std::to_string(high) + letter;
    return std::string(vdtStrength::smStrengthMnemonics[low]) + letter;
}

// ---- Logic scalars: tables ----

const eLogVal vdtLogic::smDefault = eLogX;
const int32_t vdtLogic::smBitLength = 1;

// The operator tables are indexed by the two eLogVal values in the order 0, 1, X, Z. A 0 decides
// the result whatever the other operand is; Z counts as X, so 1 and Z give X.
const eLogVal vdtLogic::smAndTable[4][4] = {{eLog0, eLog0, eLog0, eLog0},
                                            {eLog0, eLog1, eLogX, eLogX},
                                            {eLog0, eLogX, eLogX, eLogX},
                                            {eLog0, eLogX, eLogX, eLogX}};
// A 1 decides the result whatever the other operand is; otherwise an X or Z on either side gives
// X.
const eLogVal vdtLogic::smOrTable[4][4] = {{eLog0, eLog1, eLogX, eLogX},
                                           {eLog1, eLog1, eLog1, eLog1},
                                           {eLogX, eLog1, eLogX, eLogX},
                                           {eLogX, eLog1, eLogX, eLogX}};
// No operand value decides an exclusive or, so one X or Z is enough to give X.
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
// The position of each character is the eLogVal it stands for; the other tables rely on the same
// order.
const char vdtLogic::smLogicToChar[5] = "01xz";
// The row is the old value and the column the new one. The entries are the transition indices that
// sKindOf in verilog_delays.cpp turns into delays: 0 to 1 is index 0, Z to X is 11, and 13 means
// no change. Index 12 does not occur, and the two tables must change together.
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
// L and H carry the plain values 0 and 1. Only their strength range, which reaches down to high
// impedance, sets them apart from vctLogic0 and vctLogic1.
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
        // An unknown character is not fatal: it is reported and read as X.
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
        // Only the number 1 gives a logic 1, so 3 gives 0 here, while the constructor from a
        // vdtInteger looks at the lowest bit and gives 1 for it.
        mValue = inValue._Z3AV_INT == 1 ? eLog1 : eLog0;
        break;
    case Z3AV_REAL:
        mValue = RoundReal(inValue._Z3AV_REAL) == 1.0 ? eLog1 : eLog0;
        break;
    case Z3AV_STRENGTH:
        mValue = mZ3AVToElogVal(inValue._Z3AV_STRENGTHLEVEL);
        mStrength.mSet(static_cast<T_Z3AVStrengthValue>(inValue._Z3AV_STRENGTHMIN),
                       static_cast<T_Z3AVStrengthValue>(inValue._Z3AV_STRENGTHMAX));
        // The kernel's strength range has been taken over as it is; going on to
        // mSetStrengthFromValue would replace it with one derived from the value.
        return;
    default:
        vlogrt::internalError("logic value made from a kernel value of an unknown kind");
        break;
    }
    mSetStrengthFromValue();
}

// Only the lowest bit counts, as when a wider value is cut to one element: 2 gives 0 and 3 gives
// 1.
vdtLogic::vdtLogic(const vdtInteger &inValue) : mValue((inValue.mValue & 1) ? eLog1 : eLog0) {
    mSetStrengthFromValue();
}

// Unlike an integer, a real gives 1 for every value that does not round to zero, so 2.0 gives 1.
vdtLogic::vdtLogic(const vdtReal &inValue)
    : mValue(RoundReal(inValue.mValue) != 0.0 ? eLog1 : eLog0) {
    mSetStrengthFromValue();
}

// Takes the value of element 0, the least significant one, or X from an empty vector. The
// element's own strength is not carried over.
vdtLogic::vdtLogic(const vdtLogicVector<vdtLogic> &inValue)
    : mValue(inValue.LENGTH() > 0 ? inValue.mGetElement(0).mValue : eLogX) {
    mSetStrengthFromValue();
}

int32_t vdtLogic::mToZ3AVCode() const {
    static const int32_t codes[4] = {Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_X, Z3AV_LOGIC_Z};
    return codes[mValue];
}

// The weak codes L and H fold into 0 and 1, and a code outside the list becomes X.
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

// The result is of the strength kind, which is the only kind the net resolution functions below
// accept.
s_Z3AVValue vdtLogic::mToZ3AVValue() const {
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_STRENGTH;
    value._Z3AV_STRENGTHLEVEL = mToZ3AVCode();
    value._Z3AV_STRENGTHMIN = mStrength.mMin;
    value._Z3AV_STRENGTHMAX = mStrength.mMax;
    return value;
}

// The caller chooses the form by setting mZ3AVType beforehand. For a strength the whole structure
// is rewritten, otherwise just the matching field. Forms not listed throw.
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

// A scalar is one character in every radix, so padding changes nothing and the second parameter is
// left unnamed.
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

// Returns the number of characters written without the closing NUL. With no room for one character
// and the NUL, nothing is written and the result is 0.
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
    // A Z does not drive, so the requested strengths are ignored.
    case eLogZ:
        driven.mStrength.mSet(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1);
        break;
    }
    // The value must follow the new range, because a side may be driven with high impedance: a 1
    // driven with HIZ1 becomes Z.
    driven.mSetValueFromStrength();
    return driven;
}

// Reads the value back from the range: driving strengths on both sides make X, on the 0 side alone
// 0, on the 1 side alone 1, and a range within HIZ0 to HIZ1 makes Z. sSetRange keeps the same rule
// for kernel values.
void vdtLogic::mSetValueFromStrength() {
    if (mStrength.mMin < Z3AV_STRENGTH_HIZ0)
        mValue = mStrength.mMax > Z3AV_STRENGTH_HIZ1 ? eLogX : eLog0;
    else if (mStrength.mMin > Z3AV_STRENGTH_HIZ1 || mStrength.mMax > Z3AV_STRENGTH_HIZ1)
        mValue = eLog1;
    else
        mValue = eLogZ;
}

// With mode x, an X or Z on either side matches anything; with mode z, only a Z does; otherwise
// the values must be identical. Comparing X with 1 thus matches in mode x and fails in the others.
// The answer is 0 or 1, never X.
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

// ---- Resolution of net drivers ----

// clang-format off
const Z3AVLogicValue vdtLogic::smSolveWandTriandTable[4][4] = {
    {Z3AV_LOGIC_X, Z3AV_LOGIC_0, Z3AV_LOGIC_X, Z3AV_LOGIC_X},
    {Z3AV_LOGIC_0, Z3AV_LOGIC_0, Z3AV_LOGIC_0, Z3AV_LOGIC_0},
    {Z3AV_LOGIC_X, Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_1},
    {Z3AV_LOGIC_X, Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_Z}};
// Rows and columns of both wired tables follow the kernel codes less one, which is the order X, 0,
// 1, Z and not that of eLogVal. Here a 1 wins over everything and Z yields to the other driver; in
// the table above a 0 wins.
const Z3AVLogicValue vdtLogic::smSolveWorTriorTable[4][4] = {
    {Z3AV_LOGIC_X, Z3AV_LOGIC_X, Z3AV_LOGIC_1, Z3AV_LOGIC_X},
    {Z3AV_LOGIC_X, Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_0},
    {Z3AV_LOGIC_1, Z3AV_LOGIC_1, Z3AV_LOGIC_1, Z3AV_LOGIC_1},
    {Z3AV_LOGIC_X, Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_Z}};
// clang-format on

namespace {

// A range with two different ends counts as ambiguous. That includes an ordinary Z, which spans
// HIZ0 to HIZ1.
bool sIsAmbiguous(const s_Z3AVValue &inValue) {
    return inValue._Z3AV_STRENGTHMIN != inValue._Z3AV_STRENGTHMAX;
}

// Sets the strength range and the level it amounts to.
void sSetRange(s_Z3AVValue *ioValue, int32_t inLow, int32_t inHigh) {
    // The ends may come in either order.
    if (inLow > inHigh)
        std::swap(inLow, inHigh);
    ioValue->_Z3AV_STRENGTHMIN = inLow;
    ioValue->_Z3AV_STRENGTHMAX = inHigh;
    if (inLow < Z3AV_STRENGTH_HIZ0)
        ioValue->_Z3AV_STRENGTHLEVEL = inHigh > Z3AV_STRENGTH_HIZ1 ? Z3AV_LOGIC_X : Z3AV_LOGIC_0;
    else if (inLow > Z3AV_STRENGTH_HIZ1 || inHigh > Z3AV_STRENGTH_HIZ1)
        ioValue->_Z3AV_STRENGTHLEVEL = Z3AV_LOGIC_1;
    else
        ioValue->_Z3AV_STRENGTHLEVEL = Z3AV_LOGIC_Z;
}

// Every level of an ambiguous range met by one unambiguous strength: equal opposite levels give
// both, a weaker level gives way to the strength. The result spans all outcomes.
void sMergeRangeWithStrength(s_Z3AVValue *ioSolved, int32_t inLow, int32_t inHigh,
                             int32_t inStrength) {
    // The bounds start at the opposite extremes of the scale, so the first level examined replaces
    // both.
    int32_t low = Z3AV_STRENGTH_SUPPLY1;
    int32_t high = Z3AV_STRENGTH_SUPPLY0;
    for (int32_t level = inLow; level <= inHigh; level++) {
        // The scale has no level 0: HIZ0 and HIZ1 are neighbours.
        if (level == 0)
            continue;
        int32_t p = level;
        int32_t q = level;
        // Take the range -7 to -1 met by strength 6: -7 is stronger and stays, -6 ties and gives
        // -6 to 6, and -5 to -1 give way to 6. The result is -7 to 6, which is X.
        if (level == -inStrength) {
            p = -abs(level);
            q = abs(level);
        } else if (abs(level) < abs(inStrength)) {
            p = q = inStrength;
        }
        low = std::min(low, p);
        high = std::max(high, q);
    }
    sSetRange(ioSolved, low, high);
}

// Folds one driver into the value solved so far. The case depends on which of the two sides is a
// single strength and which is a range.
void sSolveWire(s_Z3AVValue *ioSolved, const s_Z3AVValue &inDriver) {
    const bool solvedAmbiguous = sIsAmbiguous(*ioSolved);
    const bool driverAmbiguous = sIsAmbiguous(inDriver);
    if (!solvedAmbiguous && !driverAmbiguous) {
        int32_t solved = ioSolved->_Z3AV_STRENGTHMIN;
        int32_t driver = inDriver._Z3AV_STRENGTHMIN;
        // Equal strengths on opposite sides leave the net anywhere between them, so 7 against -7
        // gives X over -7 to 7. Two opposite high impedance levels give Z instead.
        if (solved == -driver) {
            ioSolved->_Z3AV_STRENGTHMIN = -abs(solved);
            ioSolved->_Z3AV_STRENGTHMAX = abs(solved);
            ioSolved->_Z3AV_STRENGTHLEVEL =
                abs(solved) == Z3AV_STRENGTH_HIZ1 ? Z3AV_LOGIC_Z : Z3AV_LOGIC_X;
        } else if (abs(solved) < abs(driver)) {
            *ioSolved = inDriver;
        }
    } else if (solvedAmbiguous && driverAmbiguous) {
        // Two ranges combine into the smallest range that covers both, so two Z drivers stay Z.
        sSetRange(ioSolved, std::min(ioSolved->_Z3AV_STRENGTHMIN, inDriver._Z3AV_STRENGTHMIN),
                  std::max(ioSolved->_Z3AV_STRENGTHMAX, inDriver._Z3AV_STRENGTHMAX));
    } else if (!solvedAmbiguous) {
        // The merge does not depend on which side is ambiguous, so both orders share one function.
        // A Z net met by strong 1 has both its levels give way and becomes strong 1.
        sMergeRangeWithStrength(ioSolved, inDriver._Z3AV_STRENGTHMIN, inDriver._Z3AV_STRENGTHMAX,
                                ioSolved->_Z3AV_STRENGTHMIN);
    } else {
        sMergeRangeWithStrength(ioSolved, ioSolved->_Z3AV_STRENGTHMIN, ioSolved->_Z3AV_STRENGTHMAX,
                                inDriver._Z3AV_STRENGTHMIN);
    }
}

bool sAreStrengths(const s_Z3AVValue *inSolved, const s_Z3AVValue &inDriver) {
    if (inSolved->mZ3AVType == Z3AV_STRENGTH && inDriver.mZ3AVType == Z3AV_STRENGTH)
        return true;
    // A value of the wrong kind is reported and the solved value left untouched; the callers still
    // return 1.
    vlogrt::internalError("net resolution of a value that is not a strength");
    return false;
}

// Wired logic: drivers of one unambiguous strength combine by the table, keeping the strength
// (an X or Z result spans both sides of it); others resolve as on a wire.
void sSolveWired(s_Z3AVValue *ioSolved, const s_Z3AVValue &inDriver,
                 const Z3AVLogicValue inTable[4][4]) {
    int32_t strength = abs(ioSolved->_Z3AV_STRENGTHMIN);
    // The levels index the table directly, so codes outside X to Z must be kept away from it.
    bool levelsKnown = ioSolved->_Z3AV_STRENGTHLEVEL >= Z3AV_LOGIC_X &&
                       ioSolved->_Z3AV_STRENGTHLEVEL <= Z3AV_LOGIC_Z &&
                       inDriver._Z3AV_STRENGTHLEVEL >= Z3AV_LOGIC_X &&
                       inDriver._Z3AV_STRENGTHLEVEL <= Z3AV_LOGIC_Z;
    // The stronger of two unequal strengths wins whatever the kind of net, so the table matters
    // only for a tie.
    if (sIsAmbiguous(*ioSolved) || sIsAmbiguous(inDriver) ||
        strength != abs(inDriver._Z3AV_STRENGTHMIN) || !levelsKnown) {
        sSolveWire(ioSolved, inDriver);
        return;
    }
    Z3AVLogicValue level =
        inTable[ioSolved->_Z3AV_STRENGTHLEVEL - 1][inDriver._Z3AV_STRENGTHLEVEL - 1];
    ioSolved->_Z3AV_STRENGTHLEVEL = level;
    // A 1 sits on the positive side, a 0 on the negative side, and X or Z spans both. Strong 0
    // against strong 1 on a wired-and net gives 0 at -7 to -7, where a plain wire would give X.
    ioSolved->_Z3AV_STRENGTHMIN = level == Z3AV_LOGIC_1 ? strength : -strength;
    ioSolved->_Z3AV_STRENGTHMAX = level == Z3AV_LOGIC_0 ? -strength : strength;
}

// A pull or supply net: the driver, then the net's own driver of that strength.
int16_t sSolveWithNetDriver(s_Z3AVValue *ioSolved, const s_Z3AVValue &inDriver,
                            const vdtLogic &inNetDriver) {
    if (sAreStrengths(ioSolved, inDriver)) {
        sSolveWire(ioSolved, inDriver);
        // The net's own driver is folded in last and on each call, so it fills in where the other
        // drivers leave the net floating.
        sSolveWire(ioSolved, inNetDriver.mToZ3AVValue());
    }
    return 1;
}

} // namespace

// The driver comes by value, and the solved value is updated in place so that a net with several
// drivers can be resolved by repeated calls.
int16_t vdtLogic::smSolveWireTri(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    if (sAreStrengths(ioSolved, inDriver))
        sSolveWire(ioSolved, inDriver);
    return 1;
}

int16_t vdtLogic::smSolveUnambiguousWandTriand(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    if (sAreStrengths(ioSolved, inDriver))
        sSolveWired(ioSolved, inDriver, smSolveWandTriandTable);
    return 1;
}

int16_t vdtLogic::smSolveUnambiguousWorTrior(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    if (sAreStrengths(ioSolved, inDriver))
        sSolveWired(ioSolved, inDriver, smSolveWorTriorTable);
    return 1;
}

// The pull makes a floating net 0; a strong 1 overrides it, while a driver of pull 1 ties with it
// and gives X.
int16_t vdtLogic::smSolveTri0(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    return sSolveWithNetDriver(ioSolved, inDriver,
                               vdtLogic(eLog0, Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_PULL0));
}

int16_t vdtLogic::smSolveTri1(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    return sSolveWithNetDriver(ioSolved, inDriver,
                               vdtLogic(eLog1, Z3AV_STRENGTH_PULL1, Z3AV_STRENGTH_PULL1));
}

// Supply is the top of the scale, so a strong 1 gives way to it, and only a driver of supply 1 can
// tie and give X.
int16_t vdtLogic::smSolveSupply0(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    return sSolveWithNetDriver(ioSolved, inDriver,
                               vdtLogic(eLog0, Z3AV_STRENGTH_SUPPLY0, Z3AV_STRENGTH_SUPPLY0));
}

int16_t vdtLogic::smSolveSupply1(s_Z3AVValue *ioSolved, s_Z3AVValue inDriver) {
    return sSolveWithNetDriver(ioSolved, inDriver,
                               vdtLogic(eLog1, Z3AV_STRENGTH_SUPPLY1, Z3AV_STRENGTH_SUPPLY1));
}

// ---- Named events ----

vdtEvent::vdtEvent(const s_Z3AVValue &inValue) : mValue(false) {
    // Only a definite logic 0 or 1 is taken; anything else is reported and leaves the event false.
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
    // The buffer must hold more than 12 bytes to receive the digit; valueText writes a plus sign
    // into a smaller one.
    return vlogrt::valueText(outText, inSize, 12, mValue ? "1" : "0");
}
