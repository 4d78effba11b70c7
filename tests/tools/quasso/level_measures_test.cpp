// Frequency-family measurements (gains, phases, crossing frequencies, values at an abscissa) and
// level-family ones (crossings, amplitudes, settled values, settling times, overshoots).
#include "measures_fixture.h"

namespace {

using QuassoLevelMeasuresTest = QuassoMeasuresTest;

TEST_F(QuassoLevelMeasuresTest, GainsAndPhasesAtAFrequencyOrWhereAReferenceCrosses) {
    // Frequencies are a decade apart, but values between samples are interpolated linearly in the
    // frequency itself. At 550, halfway from 100 to 1000, the gain is halfway from -0.5 to
    // -3.0103, which is -1.75515.
    waves({10, 100, 1000, 10000},
          {{"VDB(OUT)", {0, -0.5, -3.0103, -20}}, {"VP(OUT)", {-0.5, -5.7, -45, -84}}});
    const struct {
        const char *statement;
        double value;
    } cases[] = {
        {"GAIN = G1 NODE = VDB(OUT) FREQREF = 1K", -3.0103},
        {"GAIN = G2 NODE = VDB(OUT) FREQREF = 550", -0.5 - 2.5103 / 2},
        {"GAIN = G3 NODE = VDB(OUT) FREQREF = 1MEG", -20},
        {"GAIN = G4 NODE = VDB(OUT) EXTREMUM = MAX", 0},
        {"GAIN = G5 NODE = VDB(OUT) EXTREMUM = MIN", -20},
        {"GAIN = G6 NODE = VDB(OUT) PHASREF = -45 NODEREF = VP(OUT)", -3.0103},
        {"FREQUENCY = F3 NODE = VDB(OUT) GAINREF = -3", 100 + 2.5 * 900 / 2.5103},
        {"FREQUENCY = F4 NODE = VP(OUT) PHASREF = -64.5", 5500},
        {"PHASIS = P1 NODE = VP(OUT) FREQREF = 1K", -45},
        {"PHASIS = P2 NODE = VP(OUT) GAINREF = -0.5 NODE = VDB(OUT)", -5.7},
        {"YVAL = Y1 NODE = VP(OUT) ATX = 5.5K", -45 - 39.0 / 2},
        {"YVAL = Y2 NODE = VP(OUT) ATX = G1 +1003.0103", -45},
    };
    for (const auto &test : cases) {
        ASSERT_TRUE(measure(test.statement)) << test.statement << mOutput.out << mOutput.err;
        EXPECT_NEAR(value(), test.value, 1e-9) << test.statement;
        // A measurement that succeeds must print nothing on either stream.
        EXPECT_EQ(mOutput.out + mOutput.err, "") << test.statement;
    }
}

TEST_F(QuassoLevelMeasuresTest, BandsStoreBothCrossings) {
    // GMAX is 0, so the band level is -3. It is crossed while rising from -20 to 0 at 1 + 17/20 *
    // 9 = 8.65, and while falling at 10 + 3/20 * 90 = 23.5.
    waves({1, 10, 100}, {{"VDB(OUT)", {-20, 0, -20}}});
    ASSERT_TRUE(measure("GAIN = GMAX NODE = VDB(OUT) EXTREMUM = MAX"));
    ASSERT_TRUE(measure("FREQUENCY = BW NODE = VDB(OUT) BANDREF = GMAX-3"));
    // GMAX gives one value and the band two. The 1 or 2 of the crossing goes between the
    // variable's name and the simulation suffix, as in BW1_1.
    ASSERT_EQ(gQuassoExtracted.size(), 3u);
    EXPECT_EQ(gQuassoExtracted[1].mName, "BW1_1");
    EXPECT_DOUBLE_EQ(gQuassoExtracted[1].mValue, 1 + 17.0 / 20 * 9);
    EXPECT_EQ(gQuassoExtracted[2].mName, "BW2_1");
    EXPECT_DOUBLE_EQ(gQuassoExtracted[2].mValue, 10 + 3.0 / 20 * 90);
    // The signal never goes below -20, so a level of -30 has no crossings. For BW4 the level
    // itself cannot be computed, because GX is neither a parameter nor an earlier result.
    EXPECT_FALSE(measure("FREQUENCY = BW3 NODE = VDB(OUT) BANDREF = -30"));
    EXPECT_FALSE(measure("FREQUENCY = BW4 NODE = VDB(OUT) BANDREF = GX"));
    EXPECT_EQ(mOutput.out,
              "WARNING: extraction of variable 'BW4' from simulation 1 is not possible\n"
              "Variable 'GX' not stored in parameter or extracted list\n");
}

TEST_F(QuassoLevelMeasuresTest, FrequenciesNotReachedGiveNoValue) {
    waves({10, 100}, {{"VDB(OUT)", {0, -1}}});
    EXPECT_FALSE(measure("FREQUENCY = F NODE = VDB(OUT) GAINREF = -40"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'F' from simulation 1 is not possible\n"
                           "Value -40.0000 not reached for signal 'VDB(OUT)'\n");
    // A frequency below the first sample gives no value, unlike one beyond the last sample, which
    // takes the last value in the test of gains above.
    EXPECT_FALSE(measure("GAIN = G NODE = VDB(OUT) FREQREF = 1"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'G' from simulation 1 is not possible\n"
                           "Value 1.00000 not reached for signal 'VDB(OUT)'\n");
    EXPECT_FALSE(measure("GAIN = G2 NODE = VDB(IN) FREQREF = 1"));
    EXPECT_EQ(mOutput.err, "ERROR: node 'VDB(IN)' not stored in simulator output file...\n");
    // None of the three failures may leave a value behind, since later expressions could pick it
    // up by name.
    EXPECT_TRUE(gQuassoExtracted.empty());
}

TEST_F(QuassoLevelMeasuresTest, CrossingsOfALevelByOccurrenceWindowOrExtreme) {
    // Level 1 is met at sample 1, where the signal touches it and turns back, at sample 3 on the
    // way up to 2, and at 4 + 1/1.5 on the way down. These are the occurrences 1, 2 and 3 used
    // below.
    waves({0, 1, 2, 3, 4, 5, 6}, {{"OUT", {0, 1, 0.5, 1, 2, 0.5, 0}}});
    const struct {
        const char *statement;
        double value;
    } cases[] = {
        // The sample that touches the level is one crossing.
        {"XVAL = X1 NODE = OUT ATY = 1 OCCUR = 2", 3},
        {"XVAL = X2 NODE = OUT ATY = %100 OCCUR = 3", 4 + 1 / 1.5},
        {"XVAL = X3 NODE = OUT ATY = VMID AFTER = 2.5", 4 + 1.5 / 1.5},
        {"XVAL = X4 NODE = OUT EXTREMUM = MAX AFTER = 0", 4},
        {"XVAL = X5 NODE = OUT OCCUR = 1 ATY = VMID AFTER = 0", 0.5},
    };
    for (const auto &test : cases) {
        ASSERT_TRUE(measure(test.statement)) << test.statement << mOutput.out << mOutput.err;
        EXPECT_NEAR(value(), test.value, 1e-12) << test.statement;
    }
    // The signal peaks at 2, so level 5 is out of reach. The warning depends on how the crossing
    // was asked for: by occurrence it names the count, by window it speaks of the interval.
    EXPECT_FALSE(measure("XVAL = X6 NODE = OUT ATY = 5 OCCUR = 1"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of X6 is not poosible:\n"
                           " the signal OUT has not reached the value 5.000000e+00 for the 1th "
                           "time.\n");
    EXPECT_FALSE(measure("XVAL = X7 NODE = OUT ATY = 5 AFTER = 0"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of X7 is not poosible:\n"
                           " the signal OUT has not reached the value 5.000000e+00 in the given "
                           "interval.\n");
    // NOPE fails as an unknown name, whereas 1Q below begins as a number but cannot be converted,
    // which has its own message.
    EXPECT_FALSE(measure("XVAL = X8 NODE = OUT ATY = NOPE AFTER = 0"));
    EXPECT_EQ(mOutput.out, "WARNING:  extraction of X8 is not possible:\n"
                           " Variable 'NOPE' not stored in parameter or extracted list\n");
    EXPECT_FALSE(measure("XVAL = X9 NODE = OUT ATY = 1Q OCCUR = 1"));
    EXPECT_EQ(mOutput.out, "WARNING:  extraction of X9 is not possible:\n"
                           " unable to convert the ATY value.\n");
    // OCCUR counts crossings of a level, so it needs ATY. EXTREMUM does not replace it here,
    // although it works with a window in X4.
    EXPECT_FALSE(measure("XVAL = X10 NODE = OUT EXTREMUM = MIN OCCUR = 1"));
    EXPECT_EQ(mOutput.out, "WARNING:  the ATY value is missing, extraction of X10 is not "
                           "possible.\n");
}

TEST_F(QuassoLevelMeasuresTest, AmplitudesAndSettledValuesOverAWindow) {
    waves({0, 1, 2, 3, 4, 5, 6}, {{"OUT", {0, 1, 0.5, 1, 2, 0.5, 0}}});
    // The window holds the samples 1, 0.5, 1, 2 and 0.5, so the amplitude is 2 - 0.5 = 1.5. Taking
    // in the zeros at times 0 and 6 would give 2.
    ASSERT_TRUE(measure("TEMPLATEAMPLI = TA NODE = OUT AFTER = 0.5 BEFORE = 5.5"));
    EXPECT_EQ(value(), 1.5);
    // The same five samples average 5 / 5 = 1. They spread over 1.5, far more than D = 0.1, which
    // brings a warning, but the value is stored all the same.
    ASSERT_TRUE(measure("SETTLEDVALUE = SV NODE = OUT D = 0.1 AFTER = 0.5 BEFORE = 5.5"));
    EXPECT_EQ(value(), 1.0);
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'SV' from simulation 1\n"
                           "In the mentionned interval, delta value is too high...\n");
    // A window between two samples holds none.
    EXPECT_FALSE(measure("SETTLEDVALUE = SV2 NODE = OUT D = 2 AFTER = 2.2 BEFORE = 2.8"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'SV2' from simulation 1 is not possible\n"
                           "No sample between 2.20000 and 2.80000.\n");
    // The last sample is at 6, so a window opening at 7 is refused by its start time, before any
    // search for samples.
    EXPECT_FALSE(measure("TEMPLATEAMPLI = TA2 NODE = OUT AFTER = 7"));
    EXPECT_EQ(mOutput.out, "WARNING: extraction of 'TA2' from simulation 1 is not possible\n"
                           "Start time 7.000000 is greater than end of simulation.\n");
}

TEST_F(QuassoLevelMeasuresTest, SettlingTimesAndOvershootsOfARingingStep) {
    // D is the full width of the band around the target. With D = 0.2 and target 1 the band is 0.9
    // to 1.1, and the signal enters it for good between 1.2 at time 3 and 0.95 at time 4: 3 + 0.1
    // / 0.25 = 3.4.
    waves({0, 1, 2, 3, 4, 5, 6, 7, 8}, {{"OUT", {0, 1.5, 0.7, 1.2, 0.95, 1.05, 1.0, 1.0, 1.0}}});
    const struct {
        const char *statement;
        double value;
    } cases[] = {
        {"SETTLINGTIME = TS NODE = OUT D = 0.2 THRESHOLD = 1", 3.4},
        {"SETTLINGTIME = TS2 NODE = OUT D = 0.2 THRESHOLD = 1 AFTER = 1", 2.4},
        // At or after the end the target is the last sample.
        {"SETTLINGTIME = TS3 NODE = OUT D = 0.2 TIMEOUT = 8", 3.4},
        {"SETTLINGTIME = TS4 NODE = OUT D = 0.2 TIMEOUT = 20", 3.4},
        {"SETTLINGTIME = TS5 NODE = OUT D = 0.12 TIMEOUT = 4.5", 3 + 0.14 / 0.25},
        {"OVERSHOOT = OS NODE = OUT THRESHOLD = 1", 0.5},
        {"OVERSHOOT = OS2 NODE = OUT TIMEOUT = 3.5", 1.5 - 1.075},
    };
    for (const auto &test : cases) {
        ASSERT_TRUE(measure(test.statement)) << test.statement << mOutput.out << mOutput.err;
        EXPECT_NEAR(value(), test.value, 1e-12) << test.statement;
    }
    // In order: the last sample, 1.0, lies outside a band of 1.9 to 2.1. A band of -4 to 6 holds
    // the whole signal, so there is no entry to time. A timeout of -1 lies before the first
    // sample. THRESHOLD and EXTREMUM together are refused. A threshold of 5 is above the peak, so
    // nothing overshoots it.
    const struct {
        const char *statement;
        const char *out;
    } failures[] = {
        {"SETTLINGTIME = TS6 NODE = OUT D = 0.2 THRESHOLD = 2",
         "WARNING: extraction of 'TS6' from simulation 1 is not possible\n"
         "The last point of signal is not in the template.\n"},
        {"SETTLINGTIME = TS7 NODE = OUT D = 10 THRESHOLD = 1",
         "WARNING: extraction of 'TS7' from simulation 1 is not possible\n"
         "The signal doesn't go out of the template.\n"},
        {"SETTLINGTIME = TS8 NODE = OUT D = 0.2 TIMEOUT = -1",
         "WARNING: extraction of 'TS8' from simulation 1 is not possible\n"
         "Timeout not reached.\n"},
        {"SETTLINGTIME = TS9 NODE = OUT D = 0.2 THRESHOLD = 1 EXTREMUM = MAX",
         "WARNING: extraction of 'TS9' from simulation 1 is not possible\nIncorrect syntaxe.\n"},
        {"OVERSHOOT = OS3 NODE = OUT THRESHOLD = 5",
         "WARNING: node 'OUT' not stored in output simulator file\n"
         "Extraction of 'OS3' from simulation 1 is not possible...\n"},
    };
    for (const auto &test : failures) {
        EXPECT_FALSE(measure(test.statement)) << test.statement;
        EXPECT_EQ(mOutput.out, test.out) << test.statement;
    }
}

} // namespace
