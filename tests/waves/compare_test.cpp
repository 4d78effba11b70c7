/*
 * Checks how two result files are compared signal by signal. Small ICD files are written, read
 * into a reference and a compared data set, and handed to the comparison with a tolerance
 * callback. The callback supplies the absolute tolerance by signal name, while the relative one is
 * a plain argument. The fixture owns both data sets: they are initialised before a test, filled by
 * read, used by compare and released afterwards. Verdicts are returned per reference signal, so
 * the reference decides the length and order of the results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "waves/waves.h"


namespace {

// The fixed header declares two signals, so the body must hold rows of x, V(out) and I(V1).
std::string icdFile(const std::string &inSuffix, const std::string &inBody) {
    std::string path = tempPath(inSuffix);
    writeFile(path, "ICD_block\n2\nV(out)\nI(V1)\n" + inBody);
    return path;
}

struct Tolerances {
    std::vector<std::string> asked;
};

// Volts within 1 mV, currents exact.
double tolerance(const char *inName, void *ioUser) {
    // The user pointer is optional: compare passes null when a test does not care which names were
    // asked for.
    if (ioUser != nullptr)
        static_cast<Tolerances *>(ioUser)->asked.emplace_back(inName);
    return inName[0] == 'V' ? 1e-3 : 0.0;
}

class Comparison : public testing::Test {
protected:
    // Initialising here keeps the release in TearDown valid for tests that never fill one of the
    // data sets.
    void SetUp() override {
        WAVES_CompareInitializeData(&reference);
        WAVES_CompareInitializeData(&compared);
    }
    void TearDown() override {
        WAVES_CompareDeleteDataMember(&reference);
        WAVES_CompareDeleteDataMember(&compared);
    }

    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, so the
    // calling test goes on.
    void read(const std::string &inReference, const std::string &inCompared) {
        int32_t signals = 0, points = 0;
        char error[WAVES_ERROR_SIZE];
        ASSERT_EQ(WAVES_CompareReadData(inReference.c_str(), &reference, &signals, &points, error,
                                        sizeof error),
                  1)
            << error;
        EXPECT_EQ(signals, reference.mSignalCount);
        EXPECT_EQ(points, reference.mPointCount);
        // The second reader starts from the reference's counts, as the regression tool does.
        compared.mSignalCount = signals;
        compared.mPointCount = points;
        ASSERT_EQ(WAVES_CompareReadData(inCompared.c_str(), &compared, &signals, &points, error,
                                        sizeof error),
                  1)
            << error;
    }

    std::vector<T_WavesCompareResult> compare(double inRelative, Tolerances *ioTolerances) {
        // The comparison fills one entry per reference signal, so read must have set the
        // reference's count first.
        std::vector<T_WavesCompareResult> results(reference.mSignalCount);
        char error[WAVES_ERROR_SIZE];
        // The return value tells whether the comparison ran, not whether signals agree: it is 1
        // even when a signal is out of tolerance, and the verdict stands in mStatus.
        EXPECT_EQ(WAVES_CompareAllSignals(&reference, &compared, tolerance, inRelative,
                                          ioTolerances, results.data(), error, sizeof error),
                  1);
        return results;
    }

    T_WavesCompareData reference;
    T_WavesCompareData compared;
};

TEST_F(Comparison, DeviationsAgainstAbsoluteAndRelativeTolerances) {
    read(icdFile("_ref.icd", "0 1.0 1e-3\n1 2.0 2e-3\n2 3.0 3e-3\n"),
         icdFile("_sim.icd", "0 1.0005 1e-3\n1 2.0 2.002e-3\n2 3.0 3e-3\n"));
    Tolerances asked;
    auto results = compare(0.0, &asked);
    // Checked before the second comparison, which passes the same recorder and could append to it.
    // Each reference signal was asked for once, in file order.
    EXPECT_EQ(asked.asked, (std::vector<std::string>{"V(out)", "I(V1)"}));
    EXPECT_EQ(results[0].mStatus, WAVES_COMPARE_PASSED);
    // V(out) differs at x = 0 by 1.0005 - 1.0 = 5e-4, inside its 1e-3. I(V1) differs at x = 1 by
    // 2e-6, and with an absolute tolerance of 0 that one point is outside.
    EXPECT_NEAR(results[0].mMaxDeviation, 5e-4, 1e-12);
    EXPECT_EQ(results[0].mAtX, 0.0);
    EXPECT_EQ(results[1].mStatus, WAVES_COMPARE_FAILED);
    EXPECT_EQ(results[1].mOutside, 1);
    EXPECT_EQ(results[1].mAtX, 1.0);
    EXPECT_STREQ(results[1].mName, "I(V1)");
    // 0.1 % relative tolerance covers the current's 2e-6 deviation on 2e-3.
    results = compare(1e-3, &asked);
    EXPECT_EQ(results[1].mStatus, WAVES_COMPARE_PASSED);
}

TEST_F(Comparison, OtherAbscissasAreInterpolatedRunByRun) {
    // Two runs each; the compared file has a finer grid of the same straight lines.
    read(icdFile("_ref.icd", "0 0 0\n2 2 0\n0 10 0\n2 12 0\n"),
         icdFile("_sim.icd", "0 0 0\n1 1 0\n2 2 0\n0 10 0\n1 11 0\n2 12 0\n"));
    auto results = compare(0.0, nullptr);
    // The fall of x from 2 back to 0 starts the second run. Without that split x = 0 would be
    // ambiguous, as V(out) is 0 in the first run and 10 in the second.
    EXPECT_EQ(results[0].mStatus, WAVES_COMPARE_PASSED);
    EXPECT_DOUBLE_EQ(results[0].mMaxDeviation, 0.0);

    // Both data sets are filled a second time in this test, so what the first read stored is
    // released beforehand.
    WAVES_CompareDeleteDataMember(&reference);
    WAVES_CompareDeleteDataMember(&compared);
    read(icdFile("_ref.icd", "0 0 0\n1 1 0\n"), icdFile("_sim.icd", "0 0 0\n2 4 0\n"));
    results = compare(0.0, nullptr);
    EXPECT_EQ(results[0].mStatus, WAVES_COMPARE_FAILED);
    // Values are compared at the reference's x. The compared line from (0, 0) to (2, 4) gives 2 at
    // x = 1, where the reference holds 1, hence a deviation of 1.
    EXPECT_DOUBLE_EQ(results[0].mMaxDeviation, 1.0);
    EXPECT_EQ(results[0].mAtX, 1.0);
}

TEST_F(Comparison, ReportNamesEveryVerdict) {
    std::string sim = tempPath("_sim.icd");
    // The single signal matches V(out) although its case differs, but its only point, x = 5, lies
    // outside the reference range 0 to 1. I(V1) has no counterpart here.
    writeFile(sim, "ICD_block\n1\nv(OUT)\n5 1\n");
    read(icdFile("_ref.icd", "0 1 0\n1 1 0\n"), sim);
    auto results = compare(0.0, nullptr);
    EXPECT_EQ(results[0].mStatus, WAVES_COMPARE_NO_POINTS);
    EXPECT_EQ(results[1].mStatus, WAVES_COMPARE_MISSING);
    std::string path = tempPath(".calib");
    FILE *report = fopen(path.c_str(), "w");
    WAVES_AnalyseCompareResults(reference.mSignalCount, reference.mPointCount, results.data(),
                                report);
    // Closing flushes the report, which must happen before the file is read back as text.
    fclose(report);
    std::string text = readFile(path);
    EXPECT_NE(text.find("V(out)"), std::string::npos) << text;
    EXPECT_NE(text.find("no common abscissa range"), std::string::npos) << text;
    EXPECT_NE(text.find("missing in the compared file"), std::string::npos) << text;
    EXPECT_NE(text.find("Signals within the tolerance: 0 of 2 (2 reference points)"),
              std::string::npos)
        << text;
}

TEST_F(Comparison, UnreadableFilesFailWithAReason) {
    char error[WAVES_ERROR_SIZE];
    std::string garbage = tempPath(".tmf");
    writeFile(garbage, "neither format\n");
    // The signal and point counts are optional outputs, so null is passed for both.
    EXPECT_EQ(
        WAVES_CompareReadData(garbage.c_str(), &reference, nullptr, nullptr, error, sizeof error),
        0);
    EXPECT_NE(error[0], '\0');
    // With no data read into either set, the comparison itself reports failure through its return
    // value instead of giving verdicts.
    EXPECT_EQ(WAVES_CompareAllSignals(&reference, &compared, nullptr, 0.0, nullptr, nullptr, error,
                                      sizeof error),
              0);
}

} // namespace
