// Result files read into the signal table, and the values derived from complex data.
#include "quasso_fixture.h"
#include "result_files.h"

#include <cmath>
#include <complex>

#include "tools/quasso/waveforms.h"

namespace {

class QuassoWaveformsTest : public QuassoTest {
protected:
    // The signal table is global, so it has to be emptied or its signals would be seen by the next
    // test.
    void TearDown() override {
        QuassoClearWaves();
        QuassoTest::TearDown();
    }

    // Reads into the global table gQuassoWaves and keeps the messages in mOutput, which the next
    // call overwrites.
    bool readResults(const std::string &inPath, T_QuassoFormat inFormat,
                     const std::vector<std::string> &inRequested) {
        bool read = false;
        mOutput = reported([&] { read = QuassoReadResultFile(inPath, inFormat, inRequested); });
        return read;
    }

    T_Reported mOutput;
};

TEST_F(QuassoWaveformsTest, RequestedNamesDecodeToTheirSignalAndForm) {
    // A single letter before the bracket is itself the form, and the other name is the bare node.
    // With two letters the second is the form, so VP(OUT) is the phase of V(OUT); IC has no form
    // letter there and gets no other name. DB is recognised after V and IC, but VXDB, like other
    // long prefixes, falls back to the first letter and the magnitude.
    const struct {
        const char *requested;
        const char *alternative;
        T_QuassoDerived kind;
    } cases[] = {
        {"V(OUT)", "OUT", DERIVED_MAGNITUDE},       {"R(OUT)", "OUT", DERIVED_REAL},
        {"I(V1)", "V1", DERIVED_IMAGINARY},         {"P(OUT)", "OUT", DERIVED_PHASE},
        {"Y(OUT)", "OUT", DERIVED_GROUP_DELAY},     {"DB(OUT)", "OUT", DERIVED_DB},
        {"VM(OUT)", "V(OUT)", DERIVED_MAGNITUDE},   {"VR(OUT)", "V(OUT)", DERIVED_REAL},
        {"VI(OUT)", "V(OUT)", DERIVED_IMAGINARY},   {"VP(OUT)", "V(OUT)", DERIVED_PHASE},
        {"VY(OUT)", "V(OUT)", DERIVED_GROUP_DELAY}, {"IC(Q1)", "", DERIVED_MAGNITUDE},
        {"VDB(OUT)", "V(OUT)", DERIVED_DB},         {"VXY(OUT)", "V(OUT)", DERIVED_MAGNITUDE},
        {"ICDB(Q1)", "IC(Q1)", DERIVED_DB},         {"VXDB(A)", "V(A)", DERIVED_MAGNITUDE},
        {"ABCDE(X)", "A(X)", DERIVED_MAGNITUDE},    {"OUT", "OUT", DERIVED_MAGNITUDE},
    };
    for (const auto &test : cases) {
        // '?' is no row's answer, so a call that leaves its output unset is caught.
        std::string alternative = "?";
        T_QuassoDerived kind = DERIVED_PHASE;
        QuassoDecodeSignalName(test.requested, alternative, kind);
        EXPECT_EQ(alternative, test.alternative) << test.requested;
        EXPECT_EQ(kind, test.kind) << test.requested;
    }
}

// The derived values of a sequence of complex points.
std::vector<double> derived(T_QuassoDerived inKind, const std::vector<double> &inX,
                            const std::vector<std::complex<double>> &inValues) {
    // One state serves the whole sequence, because phase and group delay depend on the point
    // before. A new sequence needs a new state.
    T_QuassoDerivedState state;
    state.mKind = inKind;
    std::vector<double> values;
    for (size_t i = 0; i < inX.size(); i++)
        values.push_back(QuassoDerivedValue(state, inX[i], inValues[i].real(), inValues[i].imag()));
    return values;
}

// The angle is lost beyond a half turn: -230 degrees gives the same complex number as 130. The
// code under test has to recover the turn from the neighbouring points.
std::complex<double> atDegrees(double inMagnitude, double inDegrees) {
    return std::polar(inMagnitude, inDegrees * M_PI / 180.0);
}

TEST_F(QuassoWaveformsTest, PhasesTurnOnThroughMinus180AndRestartWithASweep) {
    // The phase falls from -150 to -230 degrees and rises back; a second sweep starts at -190.
    std::vector<double> x = {1, 2, 3, 4, 5, 1, 2};
    std::vector<double> degrees = {-150, -175, -185, -230, -170, -190, -200};
    std::vector<std::complex<double>> values;
    for (double angle : degrees)
        values.push_back(atDegrees(2.0, angle));
    std::vector<double> phase = derived(DERIVED_PHASE, x, values);
    // -185 and -230 arrive as 175 and 130 and are carried on below -180. At the sixth point x
    // falls from 5 to 1, which marks a new sweep: the history is dropped and -190 shows as 170.
    std::vector<double> expected = {-150, -175, -185, -230, -170, 170, 160};
    for (size_t i = 0; i < x.size(); i++)
        EXPECT_NEAR(phase[i], expected[i], 1e-9) << i;
    std::vector<double> delay = derived(DERIVED_GROUP_DELAY, x, values);
    EXPECT_EQ(delay[0], 0.0);
    // The delay is the fall in phase divided by 360 and by the step in x, here (175 - 150) / 360 /
    // 1. The first point of each sweep has no point before it and gives 0.
    EXPECT_NEAR(delay[1], 25.0 / 360.0, 1e-12);
    // Taken from the continued phase, -185 to -230; the angles as they arrive would give a false
    // jump where they wrap round.
    EXPECT_NEAR(delay[3], 45.0 / 360.0, 1e-12);
    EXPECT_EQ(delay[5], 0.0);
    EXPECT_NEAR(delay[6], 10.0 / 360.0, 1e-12);
}

TEST_F(QuassoWaveformsTest, MagnitudesAndPartsOfComplexValues) {
    std::vector<double> x = {1, 2, 3};
    std::vector<std::complex<double>> values = {{3, 4}, {0, 0}, {-1, 0}};
    EXPECT_EQ(derived(DERIVED_MAGNITUDE, x, values), (std::vector<double>{5, 0, 1}));
    std::vector<double> db = derived(DERIVED_DB, x, values);
    EXPECT_NEAR(db[0], 20 * log10(5.0), 1e-12);
    // The logarithm of zero is minus infinity, so a zero magnitude is given the finite floor of
    // -300.
    EXPECT_EQ(db[1], -300.0);
    EXPECT_EQ(db[2], 0.0);
    EXPECT_EQ(derived(DERIVED_REAL, x, values), (std::vector<double>{3, 0, -1}));
    EXPECT_EQ(derived(DERIVED_IMAGINARY, x, values), (std::vector<double>{4, 0, 0}));
    // An imaginary part of 1e-16 counts as zero and gives phase 0, not 90. The step from 90 to -90
    // is exactly 180 and is left as it is, not turned on to 270.
    EXPECT_EQ(derived(DERIVED_PHASE, x, {{0, 1e-16}, {0, 2}, {0, -2}}),
              (std::vector<double>{0, 90, -90}));
}

TEST_F(QuassoWaveformsTest, RequestedSignalsAreFoundWithoutRegardToCase) {
    writeMaster("run.tmf", {"V(IN)", "V(OUT)", "v(out)"},
                {{0, {0, 1, 2}}, {1e-9, {1, 3, 4}}, {2e-9, {1, 5, 6}}});
    // V(X) is in no column and is dropped, which moves the later signals up: v(in) is the fourth
    // request but ends at index 2. The stored names are spelled as requested, not as in the file.
    ASSERT_TRUE(readResults("run.tmf", FORMAT_BINARY, {"V(OUT)", "V(X)", "V(OUT)", "v(in)"}));
    EXPECT_EQ(mOutput.out, "WARNING:  Cannot find 'V(X)'  in the input file.\n"
                           "WARNING:  the number of signals missing from the trace file: 1\n");
    EXPECT_EQ(gQuassoWaves.mX, (std::vector<double>{0, 1e-9, 2e-9}));
    EXPECT_EQ(gQuassoWaves.mNames, (std::vector<std::string>{"V(OUT)", "V(OUT)", "v(in)"}));
    // A name asked for twice takes the next column of that name.
    EXPECT_EQ(gQuassoWaves.mValues[0], (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(gQuassoWaves.mValues[1], (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(gQuassoWaves.mValues[2], (std::vector<double>{0, 1, 1}));
    EXPECT_TRUE(gQuassoWaves.mSorted);

    // The last x goes back from 2e-9 to 1e-9. The points stay in file order, and only mSorted
    // tells that they do not ascend.
    writeIcd("run.icd", {"V(OUT)"}, {{0, {0.5}}, {2e-9, {0.25}}, {1e-9, {0.125}}});
    ASSERT_TRUE(readResults("run.icd", FORMAT_ICD, {"V(OUT)"}));
    EXPECT_EQ(gQuassoWaves.mValues[0], (std::vector<double>{0.5, 0.25, 0.125}));
    EXPECT_FALSE(gQuassoWaves.mSorted);
}

TEST_F(QuassoWaveformsTest, ComplexSignalsServeEveryFormDerivedFromThem) {
    std::vector<double> x = {10, 100, 1000};
    std::vector<std::vector<std::complex<double>>> rows;
    for (double f : x)
        rows.push_back({1.0 / std::complex<double>(1.0, f / 1000.0)});
    writeComplexMaster("amp.amf", {"V(OUT)"}, x, rows);
    // The file has the single column V(OUT); the three requests are all worked out from it, each
    // with its own form.
    ASSERT_TRUE(readResults("amp.amf", FORMAT_BINARY, {"VDB(OUT)", "VP(OUT)", "V(OUT)"}));
    EXPECT_EQ(mOutput.out, "");
    ASSERT_EQ(gQuassoWaves.mValues.size(), 3u);
    EXPECT_NEAR(gQuassoWaves.mValues[0][2], -10 * log10(2.0), 1e-12);
    EXPECT_NEAR(gQuassoWaves.mValues[1][2], -45.0, 1e-12);
    EXPECT_NEAR(gQuassoWaves.mValues[2][2], sqrt(0.5), 1e-12);

    ASSERT_TRUE(readResults("amp.amf", FORMAT_BINARY, {"VDB(IN)", "V(OUT)"}));
    // Both the requested name and the one it decodes to were looked for, so the warning names
    // both. The signal that exists is still read.
    EXPECT_EQ(mOutput.out, "WARNING:  Cannot find either 'VDB(IN)' nor 'V(IN)' in the input file.\n"
                           "WARNING:  the number of signals missing from the trace file: 1\n");
    EXPECT_EQ(gQuassoWaves.mNames, (std::vector<std::string>{"V(OUT)"}));
}

TEST_F(QuassoWaveformsTest, FilesThatCannotBeReadSkipTheSimulation) {
    ASSERT_FALSE(readResults("none.tmf", FORMAT_BINARY, {"V(OUT)"}));
    EXPECT_EQ(mOutput.err, "ERROR: unable to open file 'none.tmf' (No such file or directory)\n");
    write("empty.tmf", "");
    ASSERT_FALSE(readResults("empty.tmf", FORMAT_BINARY, {"V(OUT)"}));
    EXPECT_NE(mOutput.err.find("ERROR: "), std::string::npos);
    // The file has a signal but no rows: it can be opened, yet is refused for having no points.
    writeMaster("rows.tmf", {"V(OUT)"}, {});
    ASSERT_FALSE(readResults("rows.tmf", FORMAT_BINARY, {"V(OUT)"}));
    EXPECT_EQ(mOutput.err, "ERROR: no points in file 'rows.tmf'\n");
    ASSERT_FALSE(readResults("none.icd", FORMAT_ICD, {"V(OUT)"}));
    EXPECT_NE(mOutput.err.find("ERROR: "), std::string::npos);
    // After failed reads the table holds no points, so nothing can be measured on old data.
    EXPECT_TRUE(gQuassoWaves.mX.empty());
}

} // namespace
