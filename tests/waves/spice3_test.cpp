/*
 * Tests SPICE3 raw files in text and binary form. Plots of two signals are written with the
 * library's writers, then read back by the library's own reader and, where it is installed, by
 * ngspice. The parameterised tests run once for each body form, on real transient plots and a
 * complex frequency sweep. A separate test feeds handwritten headers with faults to the reader and
 * looks for the reason in its message. Rows keep one layout throughout: x, real parts, then
 * imaginary parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ngspice.h"
#include "support/scratch.h"
#include "waves/callbacks.h"

namespace {

struct Plot {
    const char *plotName;
    const char *abscissa;
    std::vector<std::vector<double>> rows; // x, real parts, then imaginary parts when complex
};

// Writes plots of two signals through the library's SPICE3 writers.
std::string writeSpice3(bool inBinary, bool inComplex, const std::vector<Plot> &inPlots,
                        int32_t inDigits = 12) {
    std::string path = tempPath(inBinary ? "_bin.raw" : "_asc.raw");
    // Binary bodies need a binary stream, as text mode may translate line ends on some platforms.
    FILE *stream = fopen(path.c_str(), inBinary ? "wb" : "w");
    EXPECT_NE(stream, nullptr);
    const char *names[] = {"V(out)", "I(V1)"};
    char error[WAVES_ERROR_SIZE];
    for (const Plot &plot : inPlots) {
        // The braces zero the members that are not set below. A fresh description is built for
        // each plot and serves its header, its rows and its end, in that order.
        T_WavesSpiDescription description{};
        description.mTitle = "";
        description.mDate = "";
        description.mPlotName = plot.plotName;
        description.mAbscissa = plot.abscissa;
        description.mFlags = WAVES_SPI_PLOT | (inComplex ? WAVES_SPI_COMPLEX : WAVES_SPI_REAL) |
                             (inBinary ? WAVES_SPI_BINARY : 0);
        EXPECT_EQ(WAVES_WriteSpiHeader(stream, names, 2, &description, error, sizeof error), 1)
            << error;
        for (const std::vector<double> &row : plot.rows) {
            // Index 3 follows x and the two real parts. Real rows have just three entries, so null
            // is passed instead of an address past their end.
            const double *imaginary = inComplex ? &row[3] : nullptr;
            int16_t written =
                inBinary ? WAVES_WriteSpiBinaryBody(stream, 2, row[0], &row[1], imaginary,
                                                    &description, error, sizeof error)
                         : WAVES_WriteSpiAsciiBody(stream, 2, row[0], &row[1], imaginary, inDigits,
                                                   &description, error, sizeof error);
            EXPECT_EQ(written, 1) << error;
        }
        EXPECT_EQ(WAVES_WriteSpiEnd(stream, &description, error, sizeof error), 1) << error;
    }
    fclose(stream);
    return path;
}

const Plot kTransient = {"transient", "time", {{0.0, 1.0, 2.5e-3}, {1e-9, 0.5, -1.25e-3}}};
// Three rows against two in the first plot, so a reader that reused the first plot's point count
// would lose a row.
const Plot kSecondRun = {
    "transient", "time", {{0.0, 2.0, 5e-3}, {1e-9, 1.0, -2.5e-3}, {2e-9, 0.25, 1e-4}}};
// In the first row V(out) is 0.5 - 0.25i and I(V1) is 1e-3 + 2e-3i: the real parts of both signals
// come before the imaginary parts.
const Plot kAc = {
    "acan", "frequency", {{10.0, 0.5, 1e-3, -0.25, 2e-3}, {100.0, 0.125, 0, 0.0625, 0}}};

// The parameter is true for binary bodies and false for text.
class Spice3 : public testing::TestWithParam<bool> {};

TEST_P(Spice3, PlotsReadBackRowByRow) {
    bool binary = GetParam();
    struct Case {
        bool complex;
        std::vector<Plot> plots;
    } cases[] = {{false, {kTransient, kSecondRun}}, {true, {kAc}}};
    for (const Case &c : cases) {
        std::string path = writeSpice3(binary, c.complex, c.plots);
        Recorded recorded;
        std::string error;
        ASSERT_EQ(readWith(WAVES_ReadSpi3File, path, recorded, &error), 1) << error;
        EXPECT_EQ(recorded.names, (std::vector<std::string>{"V(out)", "I(V1)"}));
        EXPECT_EQ(recorded.dataType, c.complex ? 1 : 0);
        // Rows of successive plots are delivered through the same callbacks without a break, so
        // the expected rows are simply joined: 2 + 3 = 5 for the transient case.
        std::vector<std::vector<double>> expected;
        for (const Plot &plot : c.plots)
            expected.insert(expected.end(), plot.rows.begin(), plot.rows.end());
        // A differing row count must end the test here, because the loop indexes the recorded rows
        // by the expected size.
        ASSERT_EQ(recorded.rows.size(), expected.size());
        // The tolerance is relative, to allow for the 12 digits written in text form. For an
        // expected 0 it is 0 too, so zeros must come back exactly.
        for (size_t r = 0; r < expected.size(); r++)
            for (size_t v = 0; v < expected[r].size(); v++)
                EXPECT_NEAR(recorded.rows[r][v], expected[r][v], 1e-11 * std::abs(expected[r][v]))
                    << "row " << r << " value " << v;
    }
}

TEST_P(Spice3, NgspiceReadsEveryPlot) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    bool binary = GetParam();
    std::string transient = writeSpice3(binary, false, {kTransient, kSecondRun});
    // ngspice numbers the loaded transient plots, so tran1 and tran2 select the two plots of the
    // file in the order written.
    auto rows = ngspice::printRows(transient, "setplot tran1\nprint V(out) I(V1)\n"
                                              "setplot tran2\nprint V(out) I(V1)");
    // The commands print the signals without the abscissa, so x is left out of the expected rows.
    std::vector<std::vector<double>> expected;
    for (const Plot &plot : {kTransient, kSecondRun})
        for (const std::vector<double> &row : plot.rows)
            expected.push_back({row[1], row[2]});
    EXPECT_EQ(rows, expected);

    std::string ac = writeSpice3(binary, true, {kAc});
    rows = ngspice::printRows(ac, "print real(V(out)) imag(V(out)) real(I(V1)) imag(I(V1))");
    expected.clear();
    for (const std::vector<double> &row : kAc.rows)
        expected.push_back({row[1], row[3], row[2], row[4]});
    EXPECT_EQ(rows, expected);
}

// Makes the parameter readable in test names: false runs as Ascii and true as Binary.
INSTANTIATE_TEST_SUITE_P(Bodies, Spice3, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &inInfo) {
                             return inInfo.param ? "Binary" : "Ascii";
                         });

TEST(Spice3Reader, HeaderFaults) {
    const char *head = "Title: t\nPlotname: transient\nFlags: real\n";
    // The number of variables includes the abscissa, so 2 means time and one signal. In the
    // truncated case two points are declared, but the second has its x without a value. The last
    // case has a valid first plot, followed by a plot that declares one variable and thus no
    // signal.
    struct Case {
        std::string text;
        const char *reason;
    } cases[] = {
        {std::string(head) + "No. Variables: x\n", "Unknown number of variables in file"},
        {std::string(head) + "No. Variables: 2\nNo. Points: ?\n",
         "Unknown number of points in file"},
        {std::string(head) + "No. Variables: 2\nVariables:\n", "Invalid header in file"},
        {std::string(head) + "No. Variables: 2\nNo. Points: 1\nVariables:\n\t0\ttime\ttime\n"
                             "\t2\tV(a)\tvoltage\n",
         "(invalid var index 2, expected 1)"},
        {std::string(head) + "No. Variables: 2\nNo. Points: 1\nVariables:\n\t0\ttime\ttime\n",
         "(unable to read var definition)"},
        {std::string(head) + "No. Variables: 2\nNo. Points: 2\nVariables: 0 time time\n"
                             "\t1\tV(a)\tvoltage\nValues:\n0 0.0 1.0\n1 1e-9\n",
         "is truncated"},
        // Headers that do not declare the rows that follow.
        {std::string(head) + "No. Points: 1\nNo. Points: 1\nNo. Points: 1\nValues:\n0 0.0\n",
         "Invalid header in file"},
        {std::string(head) +
             "No. Variables: 2\nNo. Points: 1\nVariables: 0 time time\n"
             "\t1\tV(a)\tvoltage\nValues:\n0 0.0 1.0\n" +
             head + "No. Variables: 1\nNo. Points: 1\nValues:\n0 0.0\n",
         "Invalid header in file"},
    };
    for (const Case &c : cases) {
        std::string path = tempPath(".raw");
        writeFile(path, c.text);
        Recorded recorded;
        std::string error;
        EXPECT_EQ(readWith(WAVES_ReadSpi3File, path, recorded, &error), 0) << c.text;
        // The reason is searched for as a fragment, since the full message may hold more, such as
        // the file.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
