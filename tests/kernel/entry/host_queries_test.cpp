// The circuit queries as a C host sees them, before and after a load.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host_queries.h"
#include "korva/shell.h"
#include "support/scratch.h"

namespace {

// Checks the records that the C host fills, first with no circuit and then with a resistive
// divider, and separately the kernel's rewriting of pattern files. Each record test opens a kernel
// context, lets one host function fill the record, and compares the fields before closing the
// context. The preset values -7.0 and -3 must come back where a refused call is to leave its
// output alone. Result codes differ between calls: 1 means refusal for a voltage but success for
// the version text.
TEST(HostQueries, WithoutACircuitEveryFamilyGivesItsFailureValue) {
    void *context = KORVA_InitPraxo(0);
    T_HostRecord seen;
    host_QueryWithoutCircuit(&seen);
    EXPECT_EQ(seen.mLoaded, 0);
    EXPECT_EQ(seen.mSignalCount, -1);
    EXPECT_EQ(seen.mPartCount, -1);
    EXPECT_TRUE(seen.mFirstSignalEmpty);
    EXPECT_TRUE(seen.mFirstPartEmpty);
    EXPECT_EQ(seen.mLogicIndex, -1);
    EXPECT_EQ(seen.mVoltageResult, 1);
    EXPECT_EQ(seen.mVoltage, -7.0);
    EXPECT_EQ(seen.mVersionResult, 1);
    EXPECT_STREQ(seen.mVersion, "5.5");
    EXPECT_EQ(seen.mEmptyVersionResult, 0);
    EXPECT_EQ(seen.mNextTime, -1.0);
    EXPECT_EQ(seen.mFlagResult, 1);
    EXPECT_EQ(seen.mAnalogBehavioral, -3);
    KORVA_FinalizePraxo(context);
}

TEST(HostQueries, ADividerReadsBackItsNodesPartsAndParameters) {
    std::string netlist = tempPath(".cir");
    // The upper resistor takes its value from a parameter defined further down, so the expected
    // voltage also depends on that being resolved: 5 V * 3k / (1k + 3k) = 3.75 V.
    writeFile(netlist, "* divider\nV1 IN 0 5\nR1 IN OUT RUPPER\nR2 OUT 0 3k\nC1 OUT 0 1n\n"
                       ".PARAM RUPPER=1k\n.TRAN 1n 10n\n.END\n");
    void *context = KORVA_InitPraxo(0);
    T_HostRecord seen;
    ASSERT_EQ(host_QueryDivider(netlist.c_str(), &seen), 1);
    EXPECT_EQ(seen.mLoaded, 1);
    EXPECT_EQ(seen.mSignalCount, 2);
    EXPECT_EQ(seen.mVoltageResult, 0);
    EXPECT_NEAR(seen.mVoltage, 3.75, 1e-9);
    EXPECT_EQ(seen.mGroundResult, 0);
    EXPECT_EQ(seen.mGround, 0.0);
    EXPECT_EQ(seen.mBeyondResult, 1);
    EXPECT_STREQ(seen.mSignalNames, "IN,OUT,");
    // R1, R2 and C1 count as parts; the voltage source V1 does not.
    EXPECT_EQ(seen.mPartCount, 3);
    EXPECT_STREQ(seen.mPartNames, "R1,C1,");
    EXPECT_EQ(seen.mResistors, 2);
    EXPECT_EQ(seen.mCapacitors, 1);
    EXPECT_EQ(seen.mParamValue, 1e3);
    EXPECT_EQ(seen.mParamResult, 0);
    EXPECT_STREQ(seen.mParamName, "RUPPER");
    // The text form comes back quoted and in upper case, unlike the 1k of the netlist.
    EXPECT_STREQ(seen.mParamText, "'1K'");
    EXPECT_EQ(seen.mBadParamResult, 1);
    EXPECT_TRUE(seen.mBadParamName);
    EXPECT_EQ(seen.mLogicIndex, -1);
    // The first step of the run lies ahead of its start, within the run.
    EXPECT_GT(seen.mNextTime, 0.0);
    // The bound is the 10n stop time of the .TRAN line.
    EXPECT_LE(seen.mNextTime, 10e-9);
    EXPECT_EQ(seen.mNextTimeAfterEnd, -1.0);
    EXPECT_EQ(seen.mFlagResult, 0);
    EXPECT_EQ(seen.mAnalogBehavioral, 0);
    EXPECT_EQ(seen.mLogicBehavioral, 0);
    KORVA_FinalizePraxo(context);
}

TEST(HostQueries, PatternFileUpdatesReplaceEveryMatchingLine) {
    // The rows cover three outcomes: matching lines are replaced whatever their case, a
    // replacement without any match is appended, and an empty replacement deletes the matching
    // lines. A replacement gets a line end when it brings none, and not a second one when it does.
    struct {
        const char *before;
        const char *replacement;
        const char *after;
    } cases[] = {
        {".TRAN 1n 10n\n.op\n.tran 2n 20n\n", ".TRAN 5n 50n", ".TRAN 5n 50n\n.op\n.TRAN 5n 50n\n"},
        {".OP\n", ".TRAN 5n 50n\n", ".OP\n.TRAN 5n 50n\n"},
        {".TRAN 1n 10n\n.OP\n.tran 2n 20n\n", "", ".OP\n"},
    };
    std::string pattern = tempPath(".pat");
    for (const auto &c : cases) {
        writeFile(pattern, c.before);
        EXPECT_EQ(KORVA_UpdatePatternFile(pattern.c_str(), ".TRAN", c.replacement), 0);
        EXPECT_EQ(readFile(pattern), c.after) << c.before;
    }
    // A file that does not exist gives 1 instead of being created with the new line.
    EXPECT_EQ(KORVA_UpdatePatternFile((pattern + ".missing").c_str(), ".TRAN", "x"), 1);
}

} // namespace
