// Rise and fall times, delays, extremes and integrals over time windows; the levels, time
// references and edges they are built on.
#include "measures_fixture.h"

#include <cmath>

namespace {

using QuassoTimeMeasuresTest = QuassoMeasuresTest;

TEST_F(QuassoTimeMeasuresTest, RiseAndFallTimesRunFromLevelToLevel) {
    // The default levels are 0.1 and 0.9 here. The rise crosses them at 1 + 0.1/0.5 = 1.2 and 2 +
    // 0.4/0.5 = 2.8, the fall at 4.2 and 5.8. Crossings are interpolated between samples, so the
    // times need not fall on one.
    waves({0, 1, 2, 3, 4, 5, 6}, {{"OUT", {0, 0, 0.5, 1, 1, 0.5, 0}}});
    gQuasso.mVerbose = true;
    ASSERT_TRUE(measure("RISETIME = TR NODE = OUT"));
    EXPECT_DOUBLE_EQ(value(), 2.8 - 1.2);
    // The stored name gets the simulation's number as a suffix, which keeps the values of several
    // simulations apart.
    EXPECT_EQ(gQuassoExtracted.back().mName, "TR_1");
    EXPECT_EQ(mOutput.out, "TR_1                = 1.60000000\n");
    gQuasso.mVerbose = false;
    ASSERT_TRUE(measure("FALLTIME = TF NODE = OUT"));
    EXPECT_DOUBLE_EQ(value(), 5.8 - 4.2);
    // Levels of the statement's own; the edge is looked for from the window's start.
    ASSERT_TRUE(measure("RISETIME = TR2 NODE = OUT L = 0.25 H = VMID T = 0,3 AFTER = 0.5"));
    // The signal passes 0.25 halfway between the samples at 1 and 2, and reaches VMID, 0.5 here,
    // at the sample at 2.
    EXPECT_DOUBLE_EQ(value(), 2.0 - 1.5);
    // From 3 on the signal is flat and then falls, so there is no rising edge to find.
    EXPECT_FALSE(measure("RISETIME = TR3 NODE = OUT AFTER = 3"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of signal 'TR3' from simulation 1 is not possible\n"
                           "No edge on signal 'OUT' in the mentionned interval.\n");
    // The signal reaches 0.5 at 2, inside the window, but 0.9 only at 2.8, after its end. The text
    // differs from that of a window without any edge.
    EXPECT_FALSE(measure("RISETIME = TR4 NODE = OUT BEFORE = 2.5"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'TR4' from simulation 1 is not possible\n"
                           "No edge in the mentionned interval.\n");
}

TEST_F(QuassoTimeMeasuresTest, AnEdgeStartsAtItsLastLowLevelCrossing) {
    // One dip back below the low level moves the start without a word.
    waves({0, 1, 2, 3, 4, 5, 6, 7}, {{"OUT", {0, 0.2, 0.05, 0.3, 0.6, 1, 1, 1}}});
    ASSERT_TRUE(measure("RISETIME = TR NODE = OUT"));
    // The low level is crossed upwards at 0.5 and again at 2 + 0.05/0.25 = 2.2, and the later
    // crossing counts. The high level is reached at 4 + 0.3/0.4 = 4.75.
    EXPECT_DOUBLE_EQ(value(), 4.75 - 2.2);
    EXPECT_EQ(mOutput.out, "");
    // A second dip is warned about, naming the start that it replaces.
    waves({0, 1, 2, 3, 4, 5, 6, 7, 8}, {{"OUT", {0, 0.2, 0.05, 0.2, 0.05, 0.3, 0.6, 1, 1}}});
    ASSERT_TRUE(measure("RISETIME = TR2 NODE = OUT"));
    // The upward crossings are at 0.5, 2.33333 and 4.2. The last is the start, and the warning
    // names the one before it.
    EXPECT_DOUBLE_EQ(value(), 6.75 - 4.2);
    EXPECT_EQ(mOutput.out, "WARNING: extraction of signal 'TR2' from simulation 1\n"
                           "Signal OUT at time 2.33333: glitch near low level\n");
}

TEST_F(QuassoTimeMeasuresTest, EdgesThatTurnBackAreWarnedAbout) {
    // Back through the threshold before the high level: no value.
    waves({0, 1, 2, 3}, {{"OUT", {0, 0.6, 0.4, 1}}});
    // The signal passes 0.5 on its way to 0.6 and falls back through it halfway between 1 and 2,
    // hence the time 1.5 in the message. That it reaches 1 later does not save the measure.
    EXPECT_FALSE(measure("RISETIME = TR NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'TR' from simulation 1 is not possible\n"
                           "Value 0.900000 not reached for signal 'OUT' (incorrect edge at time "
                           "1.50000)\n");
    // A ripple that stays on its side of the threshold: warned about, still measured.
    waves({0, 1, 2, 3, 4}, {{"OUT", {0, 0.3, 0.25, 0.6, 1}}});
    ASSERT_TRUE(measure("RISETIME = TR2 NODE = OUT"));
    // The dip from 0.3 to 0.25 stays above the low level, so the start remains at 0.1/0.3 = 1/3.
    // The time in the warning is that of the sample where the signal turns.
    EXPECT_DOUBLE_EQ(value(), 3.75 - 1.0 / 3.0);
    EXPECT_EQ(mOutput.out, "WARNING: extraction of signal 'TR2' from simulation 1\n"
                           "Glitch before threshold on signal 'OUT' at time 1.00000\n");
    // Here the dip from 0.7 to 0.6 comes after the 0.5 threshold is passed and stays above it.
    waves({0, 1, 2, 3, 4}, {{"OUT", {0, 0.3, 0.7, 0.6, 1}}});
    ASSERT_TRUE(measure("RISETIME = TR3 NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of signal 'TR3' from simulation 1\n"
                           "Glitch after threshold on signal 'OUT' at time 2.00000\n");
    // A falling edge that flattens out on its way is no reversal.
    waves({0, 1, 2, 3, 4}, {{"OUT", {1, 0.6, 0.6, 0.2, 0}}});
    ASSERT_TRUE(measure("FALLTIME = TF NODE = OUT"));
    EXPECT_EQ(mOutput.out, "");
}

TEST_F(QuassoTimeMeasuresTest, DelaysRunFromTheFromNodesEdgeToTheToNodes) {
    std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // IN rises through 0.5 at 5. OUT falls through 0.5 at 2 and rises through it at 7, so the
    // order of the edges decides whether a delay is positive.
    waves(x, {{"IN", {0, 0, 0, 0, 0, 0.5, 1, 1, 1}}, {"OUT", {1, 1, 0.5, 0, 0, 0, 0, 0.5, 1}}});
    ASSERT_TRUE(measure("PD_R_R = TD FROM NODE = IN\n TO NODE = OUT"));
    EXPECT_DOUBLE_EQ(value(), 7.0 - 5.0);
    // The output falls before the input rises.
    EXPECT_FALSE(measure("PD_R_F = TD2 FROM NODE = IN\n TO NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'TD2' from simulation 1 is not possible\n"
                           "Negative value.\n");
    ASSERT_TRUE(measure("TP_L_H = TD3 FROM NODE = OUT T = 0.25\n TO NODE = IN T = 0.75"));
    // Each clause has its own threshold. OUT falls through 0.25 at 2.5, while its rise would give
    // 6.5, and IN rises through 0.75 at 5.5: L asks for the falling edge and H for the rising one.
    EXPECT_DOUBLE_EQ(value(), 5.5 - 2.5);
    // BEFORE stands in the FROM clause but limits the TO edge as well: IN rises at 5, inside the
    // window, and OUT only at 7.
    EXPECT_FALSE(measure("PD_R_R = TD4 FROM NODE = IN BEFORE = 6.5\n TO NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of signal 'TD4' from simulation 1 is not possible\n"
                           "No edge on signal 'OUT' in the mentionned interval.\n");
    EXPECT_FALSE(measure("PD_R_R = TD5 FROM NODE = IN\n TO NODE = X"));
    EXPECT_EQ(mOutput.err, "ERROR: node 'X' not stored in output simulator file.\n");
}

TEST_F(QuassoTimeMeasuresTest, ExtremesLeaveOutTheWindowsLastSample) {
    waves({0, 1, 2, 3}, {{"OUT", {0, 1, 2, 5}}});
    ASSERT_TRUE(measure("MAXIMUM = VM NODE = OUT"));
    EXPECT_EQ(value(), 2.0);
    ASSERT_TRUE(measure("MAXIMUM = VM2 NODE = OUT BEFORE = 2.5"));
    // 2.5 lies in the segment from 2 to 3, so the sample at 2 is the window's last and is left
    // out; the sample at 1 remains as the largest.
    EXPECT_EQ(value(), 1.0);
    ASSERT_TRUE(measure("MINIMUM = VN NODE = OUT AFTER = 1.5"));
    // A start inside a segment reaches back to the sample that begins it, here the one at 1.
    EXPECT_EQ(value(), 1.0);
    // Both ends in one segment: the sample that starts it.
    ASSERT_TRUE(measure("MINIMUM = VN2 NODE = OUT AFTER = 2.2 BEFORE = 2.6"));
    EXPECT_EQ(value(), 2.0);
}

TEST_F(QuassoTimeMeasuresTest, IntegralsSplitSegmentsThatChangeSign) {
    waves({0, 1, 2}, {{"OUT", {-1, 1, 1}}});
    ASSERT_TRUE(measure("INTEGR = Q NODE = OUT"));
    // The first segment gives -0.5 + 0.5 = 0 and the second 1.
    EXPECT_DOUBLE_EQ(value(), 1.0);
    // Whole segments only, from the segment of the start to that of the end.
    ASSERT_TRUE(measure("INTEGR = Q2 NODE = OUT AFTER = 0.5 BEFORE = 1.5"));
    // The end's own segment is not added: only the one from 0 to 1 counts, and it gives 0. Cutting
    // at the exact times would give 0.75.
    EXPECT_DOUBLE_EQ(value(), 0.0);
    std::vector<double> x;
    std::vector<double> sine;
    // 400 steps of 1e-5 make 4e-3, four whole periods at 1e3, so the areas cancel but for
    // rounding.
    for (int i = 0; i <= 400; i++) {
        x.push_back(i * 1e-5);
        sine.push_back(sin(2 * M_PI * 1e3 * x.back()));
    }
    waves(x, {{"OUT", sine}});
    ASSERT_TRUE(measure("INTEGR = Q3 NODE = OUT"));
    EXPECT_NEAR(value(), 0.0, 1e-15);
    // The area of 1e309 is beyond a double and becomes infinite, which must be refused and not
    // stored.
    waves({0, 10}, {{"OUT", {1e308, 1e308}}});
    EXPECT_FALSE(measure("INTEGR = Q4 NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'Q4' from simulation 1 is not possible\n"
                           "Value inf is not a finite number.\n");
}

TEST_F(QuassoTimeMeasuresTest, LevelsAreNumbersPercentagesOfVaOrNames) {
    gQuassoInfo[0].mParameters = {{"VA", 3.3}, {"VMID", 1.2}};
    // A name is completed with the number of the current simulation, so vx finds VX_1 and not
    // VX_2, whatever its case.
    gQuassoExtracted = {{"VX_1", 0.7}, {"VX_2", 9.0}};
    const struct {
        const char *text;
        double value;
    } cases[] = {{"%50", 1.65}, {"1,5", 1.5}, {"2K", 2000},  {"10M", 0.01},
                 {"VMID", 1.2}, {"vx", 0.7},  {"-0.5", -0.5}};
    for (const auto &test : cases) {
        double value = 0.0;
        EXPECT_TRUE(QuassoReadLevel(test.text, value)) << test.text;
        EXPECT_DOUBLE_EQ(value, test.value) << test.text;
    }
    double value = 0.0;
    EXPECT_FALSE(QuassoReadLevel("2X", value));
    EXPECT_FALSE(QuassoReadLevel("VY", value));
    // A percentage has no base without VA.
    gQuassoInfo[0].mParameters.clear();
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoReadLevel("%10", value)); });
    EXPECT_EQ(output.err, "ERROR:  E1:no parameter 'VA' in parameter list\n");
    waves({0, 1}, {{"OUT", {0, 1}}});
    // The statement gives no level, so its default low level needs VA too. Two errors appear: the
    // level reader's own, then the statement's, naming the clause.
    EXPECT_FALSE(measure("RISETIME = TR NODE = OUT"));
    EXPECT_EQ(mOutput.err, "ERROR:  E1:no parameter 'VA' in parameter list\n"
                           "ERROR: 'TR': postfix is wrong in LOWLEVEL clause\n");
}

TEST_F(QuassoTimeMeasuresTest, WindowsOutsideTheSimulationGiveNoValue) {
    // The samples start at 1, not 0, so that a start of 0.5 is positive and still lies before the
    // first one.
    waves({1, 2, 3, 4}, {{"OUT", {0, 1, 2, 3}}});
    const struct {
        const char *statement;
        // Texts stand without their ERROR or WARNING prefix, and an empty one means that no such
        // line is expected. A time that is out of range by itself is an error; two times that do
        // not fit together are a warning.
        const char *error;
        const char *warning;
        // The detail goes to standard output in both cases, even when its headline went to the
        // error stream.
        const char *detail;
    } cases[] = {
        {"RISETIME = T NODE = OUT AFTER = -1",
         "extraction of 'T' from simulation 1 is not possible", "",
         "Start time -1.000000 is a negative value.\n"},
        {"MAXIMUM = T NODE = OUT AFTER = -1", "extraction of 'T' from simulation 1 is not possible",
         "", "Start time -1.000000 is negative value.\n"},
        {"MAXIMUM = T NODE = OUT AFTER = 5", "extraction of 'T' from simulation 1 is not possible",
         "", "Start time 5.000000 is greater than end of simulation.\n"},
        {"FALLTIME = T NODE = OUT BEFORE = -1",
         "extraction of 'T' from simulation 1 is not possible", "",
         "End time -1.000000 is a negative value.\n"},
        {"INTEGR = T NODE = OUT BEFORE = 5", "extraction of 'T' from simulation 1 is not possible",
         "", "End time 5.000000 is greater than end of simulation.\n"},
        {"RISETIME = T NODE = OUT AFTER = 3 BEFORE = 2", "",
         "extraction of 'T' from simulation 1 is not possible",
         "Start time 3.000000 is greater than end time 2.000000.\n"},
        {"PD_R_R = T FROM NODE = OUT AFTER = 3 BEFORE = 2\nTO NODE = OUT", "",
         "extraction of 'T' from simulation 1 is not possible",
         "Start time is greater than end time.\n"},
        {"MINIMUM = T NODE = OUT AFTER = 2 BEFORE = 2", "",
         "extraction of 'T' from simulation 1 is not possible", "Start and end times are equal.\n"},
        {"MINIMUM = T NODE = OUT AFTER = 0.5", "",
         "extraction of 'T' from simulation 1 is not possible", "Start time not reached.\n"},
        {"MINIMUM = T NODE = OUT AFTER = T0", "E3: parameter 'T0' not found in parameters list", "",
         ""},
        {"MINIMUM = T NODE = OUT AFTER = {RT = 0 NODE = OUT}", "",
         "extraction of 'T' from simulation 1 is not possible", "Edge number 0 names no edge.\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.statement);
        EXPECT_FALSE(measure(test.statement));
        // The whole output is compared, so an extra message fails the case as well.
        EXPECT_EQ(mOutput.err, *test.error ? std::string("ERROR: ") + test.error + "\n" : "");
        EXPECT_EQ(mOutput.out,
                  (*test.warning ? std::string("WARNING: ") + test.warning + "\n" : "") +
                      test.detail);
    }
}

TEST_F(QuassoTimeMeasuresTest, EventsStartWindowsAtTheKthEdge) {
    // Rising clock edges cross 0.5 at 1.5, 5.5 and 9.5.
    std::vector<double> x;
    std::vector<double> clock;
    std::vector<double> out;
    for (int i = 0; i <= 12; i++) {
        x.push_back(i);
        // The clock is low at 0 and 1 and high at 2 and 3 of each four samples, so its falling
        // edges cross 0.5 at 3.5, 7.5 and 11.5. OUT equals the time, so a measured value names the
        // sample that it came from.
        clock.push_back(i % 4 == 1 ? 0.0 : i % 4 == 2 ? 1.0 : i % 4 == 3 ? 1.0 : 0.0);
        out.push_back(i);
    }
    waves(x, {{"CLK", clock}, {"OUT", out}});
    ASSERT_TRUE(measure("MINIMUM = VN NODE = OUT AFTER = {RT = 2 NODE = CLK}"));
    // The second rising edge is at 5.5, in the segment that begins with the sample at 5.
    EXPECT_EQ(value(), 5.0);
    ASSERT_TRUE(measure("MAXIMUM = VM NODE = OUT AFTER = {RT = 1 NODE = CLK} "
                        "BEFORE = {FT = 2 NODE = CLK T = %25}"));
    // T = %25 moves the second falling edge from 7.5 to 7.75. The sample at 7 is then the window's
    // last and is left out, which leaves 6.
    EXPECT_EQ(value(), 6.0);
    // The clock has only three rising edges.
    EXPECT_FALSE(measure("MINIMUM = VN2 NODE = OUT AFTER = {RT = 4 NODE = CLK}"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'VN2' from simulation 1\n"
                           "No edge on signal 'CLK' in the mentionned interval.\n");
    EXPECT_FALSE(measure("MINIMUM = VN3 NODE = OUT AFTER = {RT = 1 NODE = X}"));
    EXPECT_EQ(mOutput.err, "ERROR: node 'X' not stored in output simulator file...\n");
    // A value extracted before for this simulation starts a window too.
    ASSERT_TRUE(measure("MINIMUM = VN4 NODE = OUT AFTER = vn"));
    EXPECT_EQ(value(), 5.0);
}

TEST_F(QuassoTimeMeasuresTest, ValuesOutsideTheirTypicalRangeAreWarnedAbout) {
    waves({0, 1, 2}, {{"OUT", {0, 1, 2}}});
    // The first and last numbers are the limits. The middle one is not: VN comes out as 0, equal
    // to its middle number, and is still warned about for being above -0.5. A warning does not
    // stop the measure, and VO, which has no entry, is not checked.
    gQuassoOptions = {{"VM", 2.0, 2.5, 3.0}, {"VN", -1.0, 0.0, -0.5}};
    ASSERT_TRUE(measure("MAXIMUM = VM NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of VM from simulation 1\n"
                           "Extracted value 1.000000 is less than typical value 2.000000.\n");
    ASSERT_TRUE(measure("MINIMUM = VN NODE = OUT"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of VN from simulation 1\n"
                           "Extracted value 0.000000 is greater than typical value -0.500000.\n");
    ASSERT_TRUE(measure("MINIMUM = VO NODE = OUT"));
    EXPECT_EQ(mOutput.out, "");
}

} // namespace
