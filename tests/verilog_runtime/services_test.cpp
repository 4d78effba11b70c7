// The run time's process-wide services: rounding, time scales, $timeformat, the string buffers,
// the display string table and the life cycle of a run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/captured.h"
#include "verilog_delays.hpp"
#include "verilog_dt_basic.hpp"

namespace {

// The negative cases matter most: adding a half and taking the floor would turn -2.5 into -2
// instead of -3. Truncation goes towards zero on both sides.
TEST(Rounding, HalvesGoAwayFromZero) {
    struct T_Case {
        double mValue, mRounded, mTruncated;
    } cases[] = {{2.5, 3, 2}, {-2.5, -3, -2}, {0.49, 0, 0}, {-2.7, -3, -2}, {0.0, 0, 0}};
    for (const T_Case &one : cases) {
        EXPECT_EQ(RoundReal(one.mValue), one.mRounded) << one.mValue;
        EXPECT_EQ(TruncReal(one.mValue), one.mTruncated) << one.mValue;
    }
}

TEST(TimeScale, ConvertsBetweenUnitsAtItsPrecision) {
    // Units and precisions are given as negated powers of ten in seconds, so 9 is a nanosecond and
    // 12 a picosecond. Going from unit 9 to 12 multiplies by 10 to the power 3, and 5 becomes
    // 5000.
    vbtTimeScale nanoseconds(9, 12);
    EXPECT_EQ(nanoseconds.mScaleTo(5L, 12), 5000.0);
    EXPECT_EQ(nanoseconds.mScaleFrom(5000L, 12), 5.0);
    // The value is first rounded to the scale's own precision, three decimals here: 1.23456
    // becomes 1.235, then 1235000 in units of 15. The finer target unit does not bring the lost
    // digits back.
    EXPECT_EQ(nanoseconds.mScaleTo(1.23456, 15), 1235000.0);
    EXPECT_EQ(nanoseconds.mScaleFrom(1234567.0, 15), 1.235);
    EXPECT_EQ(vbtScaleToSec(2.5, 9, 12), 2.5e-9);
    EXPECT_EQ(vbtScaleFromSec(2.5e-9, 9, 12), 2.5);
    // With precision equal to unit no decimals remain, and 2.5 rounds away from zero to 3.
    EXPECT_EQ(vbtScaleToSec(2.5, 9, 9), 3e-9);
    vbtTimeScale standard;
    EXPECT_EQ(standard.mGetUnit(), 15);
    EXPECT_EQ(standard.mGetPrecision(), 15);
    auto [out, err] = captured([&] { nanoseconds.mPrint("top"); });
    EXPECT_NE(out.find("Time scale of (top) is 1ns / 1ps"), std::string::npos) << out << err;
}

// $timeformat's settings are the process's: each test starts from the defaults.
class TimeFormat : public testing::Test {
protected:
    void TearDown() override {
        vbtTimeFormat::smUnit = 15;
        vbtTimeFormat::smPrecision = 0;
        vbtTimeFormat::smMinFieldWidth = 20;
        // The suffix is stored in an array, so a terminator in its first place empties it.
        vbtTimeFormat::smSuffix[0] = '\0';
    }

    // Turns the outcome of smSet into text: the message of the vdtError it throws, or an empty
    // string when the call went through.
    static std::string error(long inUnit, long inPrecision, const char *inSuffix, long inWidth) {
        try {
            vbtTimeFormat::smSet(inUnit, inPrecision, inSuffix, inWidth);
        } catch (const vdtError &error) {
            return error.mMessage;
        }
        return "";
    }
};

TEST_F(TimeFormat, TheFieldWidthCountsTheSuffix) {
    // "1.500 ns" has 8 characters and gets two blanks in front to fill the width of 10. The next
    // text has 13 and is printed whole, since the width is a minimum and cuts nothing.
    vbtTimeFormat::smSet(-9, 3, " ns", 10);
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{1500}, 12), "  1.500 ns");
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{123456789}, 12), "123456.789 ns");
    EXPECT_STREQ(vbtTimeFormat::smGetStr(2.5, 9), "  2.500 ns");
    // A null suffix with width 0 still leaves one blank after the number.
    vbtTimeFormat::smSet(-12, 0, nullptr, 0);
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{7}, 9), "7000 ");
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{0}, 9), "0 ");
}

TEST_F(TimeFormat, IntegerTimesDropDigitsBelowThePrecisionRealTimesRound) {
    // 1999 ps is 1.999 ns. With one decimal the integer time is cut to 1.9, while the same time as
    // a real rounds to 2.0.
    vbtTimeFormat::smSet(-9, 1, "", 10);
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{1399}, 12), "       1.3");
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{1999}, 12), "       1.9");
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{5}, 12), "       0.0");
    EXPECT_STREQ(vbtTimeFormat::smGetStr(1999.0, 12), "       2.0");
    // 1455 ps is 0.001455 us, and the sixth decimal is dropped.
    vbtTimeFormat::smSet(-6, 5, "", 3);
    EXPECT_STREQ(vbtTimeFormat::smGetStr(int64_t{1455}, 12), "0.00145");
}

TEST_F(TimeFormat, ArgumentsOutOfRangeKeepWhatWasSetBefore) {
    EXPECT_EQ(error(1, 0, "", 20), "$timeformat: unit number (1) must be in the range -15 to 0 "
                                   "inclusive");
    EXPECT_EQ(error(-3, 16, "", 20), "$timeformat: precision number (16) must be in the range 0 "
                                     "to 15 inclusive");
    // The call before failed on its precision, yet its unit stays set: smSet stores the unit
    // before it rejects a later argument. The unit is kept with its sign reversed, -3 as 3.
    EXPECT_EQ(vbtTimeFormat::smUnit, 3);
    EXPECT_EQ(error(-3, 2, "", 51), "$timeformat: field width (51) must be in the range 0 to 50 "
                                    "inclusive");
    EXPECT_EQ(error(-3, 2, "12345678901234567890", 20), "");
    EXPECT_STREQ(vbtTimeFormat::smSuffix, "12345678901234567890");
    // Twenty characters are the limit. One more is refused, and the suffix stored before stays as
    // it was.
    EXPECT_EQ(error(-3, 2, "123456789012345678901", 20),
              "$timeformat: suffix string exceeds 20 characters");
    EXPECT_STREQ(vbtTimeFormat::smSuffix, "12345678901234567890");
}

TEST(StringBuffers, GrowAndAppendInOrder) {
    std::string long1000(1000, 'a');
    WriteStrBuf("%s", long1000.c_str());
    // The size counts the characters without the terminator.
    EXPECT_EQ(GetSizeStrBuf(), 1000u);
    EXPECT_EQ(std::string(GetStrBuf()), long1000);
    // WriteStrBuf starts the text afresh and CatStrBuf adds to its end, so nothing of the 1000
    // characters remains.
    WriteStrBuf("value %d", 7);
    CatStrBuf(", next %s", "one");
    CatStrBuf("%c", '!');
    EXPECT_STREQ(GetStrBuf(), "value 7, next one!");
    EXPECT_EQ(GetSizeStrBuf(), strlen("value 7, next one!"));
    // A text formatted from the buffer's own text, as an error handler does.
    WriteStrBuf("[%s]", GetStrBuf());
    // The argument pointed into the buffer being written, so its text has to be read before it is
    // overwritten.
    EXPECT_STREQ(GetStrBuf(), "[value 7, next one!]");
}

TEST(LifeCycle, TheDisplayTableLivesFromInitializeToFinalize) {
    EXPECT_EQ(vbtElaborate(41), 1);
    // The rest of the test needs the table, so a failure here ends it.
    ASSERT_EQ(vbtInitialize(41), 1);
    const char *first = vbtHashDisp("%d ns", 5);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "5 ns");
    // The second unit of the run finds the work done: the same table, the same text.
    ASSERT_EQ(vbtInitialize(41), 1);
    // This compares addresses, not characters: the text is formatted first and then looked up, so
    // "%d ns" with 5 and a plain "5 ns" share one entry.
    EXPECT_EQ(vbtHashDisp("5 ns"), first);
    // Without a circuit the delay selector keeps its value.
    EXPECT_EQ(vbtMTM::smIsMinTypMax, 1);
    EXPECT_EQ(vbtFinalize(), 1);
    EXPECT_EQ(vbtHashDisp("5 ns"), nullptr);
    // Finalizing gives up the string buffer along with the table.
    EXPECT_EQ(GetStrBuf(), nullptr);
    // The same stamp after a finalize makes the table again.
    ASSERT_EQ(vbtInitialize(41), 1);
    EXPECT_NE(vbtHashDisp("5 ns"), nullptr);
    // Finalizes again so that no table is left to later tests in the same process.
    vbtFinalize();
}

} // namespace
