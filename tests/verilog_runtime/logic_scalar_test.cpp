// Logic scalars, strengths and named events of the Verilog run time.
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "verilog_dt_int.hpp"
#include "verilog_dt_real.hpp"
#include "verilog_dt_templates.hpp"

namespace {

// The value and strength pair as "x(-7,7)".
std::string sShow(const vdtLogic &inValue) {
    // The strengths are part of the text because values with the same letter can differ in them:
    // vctLogic0 shows as 0(-7,-7) and vctLogicL as 0(-7,-1).
    return std::string(1, inValue.mToChar()) + "(" + std::to_string(inValue.mStrength.mMin) + "," +
           std::to_string(inValue.mStrength.mMax) + ")";
}

TEST(LogicScalar, ConstructionFromOtherValuesTakesCanonicalStrengths) {
    // The low element decides for integers, reals after rounding and vectors: 6 gives 0, -2.6
    // rounds to -3 and gives 1, "10z" gives z. A plain long differs, since the odd -5 gives 0. For
    // a strength pair the range decides: -6 to 6 reaches beyond high impedance on both sides and
    // is x, while -1 to 4 does so only on the side of 1 and is 1.
    struct T_Case {
        vdtLogic mValue;
        const char *mShown;
    } cases[] = {
        {vdtLogic(-5L), "0(-7,-7)"},
        {vdtLogic(3L), "1(7,7)"},
        {vdtLogic(true), "1(7,7)"},
        {vdtLogic('z'), "z(-1,1)"},
        {vdtLogic(vdtInteger(6L)), "0(-7,-7)"},
        {vdtLogic(vdtInteger(7L)), "1(7,7)"},
        {vdtLogic(vdtReal(0.4)), "0(-7,-7)"},
        {vdtLogic(vdtReal(-2.6)), "1(7,7)"},
        {vdtLogic(vdtLogicVector<vdtLogic>("10z")), "z(-1,1)"},
        {vdtLogic(Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_PULL1), "x(-6,6)"},
        {vdtLogic(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_WEAK1), "1(-1,4)"},
        {vctLogicL, "0(-7,-1)"},
        {vctLogicH, "1(1,7)"},
    };
    for (const T_Case &one : cases)
        EXPECT_EQ(sShow(one.mValue), one.mShown);
}

TEST(LogicScalar, AnUnknownLetterWarnsOnceAndGivesX) {
    vdtLogic value;
    // Both streams are captured and searched together, so the test does not depend on which one
    // carries the warning.
    auto [out, err] = captured([&] { value = vdtLogic('q'); });
    EXPECT_EQ(sShow(value), "x(-7,7)");
    EXPECT_NE((out + err).find("LOGIC value: unable to assign q"), std::string::npos) << out << err;
    // An upper-case Z is a known letter, so this assignment must print nothing on either stream.
    auto [again, againErr] = captured([&] { value = 'Z'; });
    EXPECT_EQ(again + againErr, "");
    EXPECT_EQ(sShow(value), "z(-1,1)");
}

TEST(LogicScalar, OperatorsReadXAndZAsUnknown) {
    const vdtLogic &l0 = vctLogic0, &l1 = vctLogic1, &lx = vctLogicX, &lz = vctLogicZ;
    // A known operand wins where it settles the result alone: x && 0 is 0 and z || 1 is 1, but 1
    // && z stays x. Even z == z is x, because == cannot compare unknowns; mCaseEqual is the
    // operator that can.
    struct T_Case {
        vdtLogic mResult;
        char mWanted;
    } cases[] = {
        {l1 > l0, '1'},  {l0 > l1, '0'},  {l0 >= lx, 'x'}, {l1 <= l1, '1'}, {lz < l1, 'x'},
        {l1 && lz, 'x'}, {lx && l0, '0'}, {lz || l1, '1'}, {l0 || lz, 'x'}, {!lz, 'x'},
        {~l0, '1'},      {l1 & lx, 'x'},  {l0 & lz, '0'},  {l1 | lz, '1'},  {lz ^ l0, 'x'},
        {l1 == l1, '1'}, {l1 != l0, '1'}, {lz == lz, 'x'}, {lx != l0, 'x'},
    };
    for (const T_Case &one : cases)
        EXPECT_EQ(one.mResult.mToChar(), one.mWanted);
    vdtLogic value = l1;
    value &= lz;
    // The result has the full range of x, not the narrow -1 to 1 of the z operand.
    EXPECT_EQ(sShow(value), "x(-7,7)");
}

TEST(LogicScalar, CaseEqualityAndTheConditional) {
    const vdtLogic &l0 = vctLogic0, &l1 = vctLogic1, &lx = vctLogicX, &lz = vctLogicZ;
    EXPECT_TRUE(mCaseEqual(lx, lx).mIs1());
    EXPECT_TRUE(mCaseNotEqual(lz, lx).mIs1());
    // The letter names the wildcard. With 'x' an x matches a 1, but with 'z' the same x has to
    // match exactly and fails.
    EXPECT_TRUE(mCaseEqualXZ(lx, l1, 'x').mIs1());
    EXPECT_TRUE(mCaseEqualXZ(lx, l1, 'z').mIs0());
    // The wildcard works from either operand; here it is the second one that holds z. A letter
    // that is neither x nor z leaves no wildcard, so the next comparison of the same values fails.
    EXPECT_TRUE(mCaseEqualXZ(l0, lz, 'z').mIs1());
    EXPECT_TRUE(mCaseEqualXZ(l0, lz, 'q').mIs0());
    // A known condition keeps the chosen value's strength; an unknown one merges.
    EXPECT_EQ(sShow(mConditionalOp(l1, vctLogicH, l0)), "1(1,7)");
    // With an unknown condition, equal choices keep their value, here 1, and even two z give z.
    // Choices that differ give x.
    EXPECT_EQ(sShow(mConditionalOp(lz, l1, l1)), "1(7,7)");
    EXPECT_EQ(sShow(mConditionalOp(lx, l1, l0)), "x(-7,7)");
    EXPECT_EQ(sShow(mConditionalOp(lx, lz, lz)), "z(-1,1)");
    EXPECT_EQ(mReductionXorOp(lz).mToChar(), 'x');
    EXPECT_EQ(mReductionNandOp(l1).mToChar(), '0');
}

TEST(LogicScalar, DriveStrengthsDecideTheValue) {
    // The two arguments are the strengths with which a 0 and a 1 are driven. A 0 driven at high
    // impedance is no longer a 0 but a z, with the range -1 to -1.
    vdtLogic hiz0 = vctLogic0.mDriveStrength(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_STRONG1);
    EXPECT_EQ(sShow(hiz0), "z(-1,-1)");
    EXPECT_EQ(sShow(vctLogic1.mDriveStrength(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_STRONG1)), "1(7,7)");
    // An x spans both drive strengths, -1 to 7. As the side of 0 is only high impedance, the value
    // reads as 1.
    EXPECT_EQ(sShow(vctLogicX.mDriveStrength(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_STRONG1)),
              "1(-1,7)");
    // A z is not driven, so pull strengths on both sides leave its range at -1 to 1.
    EXPECT_EQ(sShow(vctLogicZ.mDriveStrength(Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_PULL1)), "z(-1,1)");
}

TEST(LogicScalar, StrengthTextsAsPercentVShowsThem) {
    // L and H stand for ranges that run from a driven 0 or 1 down to high impedance. An x with
    // unequal sides shows two digits, the side of 0 first, each one below the stored magnitude: -6
    // and 7 give 56X.
    struct T_Case {
        T_Z3AVStrengthValue mMin, mMax;
        const char *mText;
    } cases[] = {
        {Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG1, "StX"},
        {Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1, "HiZ"},
        {Z3AV_STRENGTH_SUPPLY0, Z3AV_STRENGTH_SUPPLY0, "Su0"},
        {Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_HIZ0, "StL"},
        {Z3AV_STRENGTH_HIZ1, Z3AV_STRENGTH_STRONG1, "StH"},
        {Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_STRONG1, "56X"},
        {Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_PULL1, "65X"},
        {Z3AV_STRENGTH_HIZ1, Z3AV_STRENGTH_PULL1, "PuH"},
        {Z3AV_STRENGTH_WEAK1, Z3AV_STRENGTH_WEAK1, "We1"},
    };
    for (const T_Case &one : cases) {
        vdtLogic value(one.mMin, one.mMax);
        EXPECT_STREQ(value.mGetStr(Z3AV_STRENGTH_STR), one.mText);
    }
}

TEST(LogicScalar, TextsAndKernelValues) {
    EXPECT_STREQ(vctLogicZ.mGetStr(Z3AV_HEX_STR), "z");
    EXPECT_STREQ(vctLogic1.mGetStr(Z3AV_DEC_STR, false), "1");
    EXPECT_STREQ(vctLogicX.mGetStr(), "x");
    // The failure inside the try block is reached only when nothing is thrown; without it a
    // missing error would pass unnoticed.
    try {
        vctLogicZ.mGetStr(-3);
        ADD_FAILURE() << "no error";
    } catch (const vdtError &error) {
        EXPECT_STREQ(error.mMessage, "unable to get string value (invalid type format)");
    }
    char text[4];
    // The count leaves out the terminating NUL, but the buffer needs room for it: a size of 1
    // cannot hold the letter as well, so the next call returns 0.
    EXPECT_EQ(vctLogicX.mGetStringValue(text, sizeof text), 1u);
    EXPECT_STREQ(text, "x");
    EXPECT_EQ(vctLogicX.mGetStringValue(text, 1), 0u);

    // The strength form carries the range along with the level, so the L survives the way to the
    // kernel value and back.
    s_Z3AVValue value = vctLogicL.mToZ3AVValue();
    EXPECT_EQ(value.mZ3AVType, Z3AV_STRENGTH);
    EXPECT_EQ(value._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_0);
    EXPECT_EQ(value._Z3AV_STRENGTHMIN, -7);
    EXPECT_EQ(value._Z3AV_STRENGTHMAX, -1);
    EXPECT_EQ(sShow(vdtLogic(value)), "0(-7,-1)");

    // Kernel values of every kind a signal hands over.
    s_Z3AVValue weak1 = {};
    weak1.mZ3AVType = Z3AV_LOG;
    // A plain logic level has no range. An H handed over this way therefore becomes an ordinary 1
    // with 7 to 7, not the 1 to 7 of vctLogicH.
    weak1._Z3AV_LOG = Z3AV_LOGIC_H;
    EXPECT_EQ(sShow(vdtLogic(weak1)), "1(7,7)");
    s_Z3AVValue integer = {};
    integer.mZ3AVType = Z3AV_INT;
    integer._Z3AV_INT = 2;
    EXPECT_EQ(sShow(vdtLogic(integer)), "0(-7,-7)");
    s_Z3AVValue real = {};
    real.mZ3AVType = Z3AV_REAL;
    // 0.5 rounds up to 1, while 0.4 in the construction cases rounds to 0.
    real._Z3AV_REAL = 0.5;
    EXPECT_EQ(sShow(vdtLogic(real)), "1(7,7)");

    s_Z3AVValue wanted = {};
    // The caller sets the type first, and mGetValue fills the matching member. A type it does not
    // serve for a scalar, such as Z3AV_STR, throws.
    wanted.mZ3AVType = Z3AV_REAL;
    vctLogic1.mGetValue(&wanted);
    EXPECT_EQ(wanted._Z3AV_REAL, 1.0);
    wanted.mZ3AVType = Z3AV_STR;
    EXPECT_THROW(vctLogic1.mGetValue(&wanted), vdtError);
}

TEST(LogicScalar, TransitionsPickTheirIndex) {
    EXPECT_EQ(vdtLogic::smGetTransition(vctLogic0, vctLogic1), 0);
    EXPECT_EQ(vdtLogic::smGetTransition(vctLogicZ, vctLogicX), 11);
    // 13 stands for no change, also between two x.
    EXPECT_EQ(vctLogicX.mGetTransition(vctLogicX), 13);
    // The table is indexed by small level codes as well as by letters, and a character that names
    // no level maps to X.
    EXPECT_EQ(vdtLogic::smCharToLogic[2], eLogZ);
    EXPECT_EQ(vdtLogic::smCharToLogic[static_cast<int>('Z')], eLogZ);
    EXPECT_EQ(vdtLogic::smCharToLogic[static_cast<int>('-')], eLogX);
}

TEST(LogicScalar, UpdatesSeeStrengthChanges) {
    vdtLogic value = vctLogic0;
    EXPECT_FALSE(value.mIsUpdating(vdtLogic(eLog0)));
    // Both are 0, but L reaches up to -1, and a different range alone counts as an update.
    EXPECT_TRUE(value.mIsUpdating(vctLogicL));
    value.mAssign(vctLogicL);
    EXPECT_EQ(sShow(value), "0(-7,-1)");
    value.mAssign(vdtInteger(3L));
    EXPECT_EQ(sShow(value), "1(7,7)");
    // Without an argument the value goes back to x, whatever it held.
    value.mAssign();
    EXPECT_EQ(sShow(value), "x(-7,7)");
}

TEST(NamedEvent, TriggersToggleAndTextsFollowTheirSize) {
    vdtEvent event;
    // mTrigger returns the toggled value and leaves the event itself alone, so event still differs
    // from once. Triggering once toggles back to false.
    vdtEvent once = event.mTrigger();
    EXPECT_TRUE(event.mIsUpdating(once));
    EXPECT_FALSE(once.mTrigger().mValue);
    char text[16];
    // The text depends on the size offered: 5 gives only "+", 13 gives the value, and 1 has no
    // room for a character and its NUL.
    EXPECT_EQ(once.mGetStringValue(text, 5), 1u);
    EXPECT_STREQ(text, "+");
    EXPECT_EQ(once.mGetStringValue(text, 13), 1u);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(once.mGetStringValue(text, 1), 0u);
    s_Z3AVValue value = once.mToZ3AVValue();
    EXPECT_EQ(value._Z3AV_LOG, Z3AV_LOGIC_1);
    EXPECT_TRUE(vdtEvent(value).mValue);
    value.mZ3AVType = Z3AV_INT;
    once.mGetValue(&value);
    EXPECT_EQ(value._Z3AV_INT, 1);
    value.mZ3AVType = Z3AV_HEX_STR;
    once.mGetValue(&value);
    EXPECT_STREQ(value._Z3AV_STR, "");
    // An event can be built from a logic level, yet mGetValue refuses to fill one; mToZ3AVValue is
    // the call that delivers it.
    value.mZ3AVType = Z3AV_LOG;
    EXPECT_THROW(once.mGetValue(&value), vdtError);
}

} // namespace
