// The noise and mismatch wrappers run by the batch launcher: transparent outside randomized
// runs, their deviations applied in Monte Carlo and imbalance runs, their noise in transient
// noise runs, and their cards refused with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"

namespace {

class Wrappers : public CircuitTest {
protected:
    // The fixture with its lines changed by the replacements, run with the options.
    T_Run run(const std::string &inName, const std::vector<std::string> &inOptions,
              const std::vector<std::pair<std::string, std::string>> &inReplacements = {}) {
        std::string text =
            readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/" + inName);
        for (const auto &[from, to] : inReplacements)
            text = std::regex_replace(text, std::regex(from), to);
        mBase = mDirectory + "/" + inName.substr(0, inName.rfind('.'));
        std::vector<std::string> arguments = {"-b"};
        arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
        arguments.push_back(write(inName, text));
        return runLauncher(mDirectory, arguments);
    }

    std::vector<T_Row> column(const std::string &inExtension, const char *inName) {
        return readColumn(mBase + inExtension, inName);
    }

    // The rows of a column split into runs: a run starts where the abscissa goes back.
    std::vector<std::vector<T_Row>> runsOf(const std::string &inExtension, const char *inName) {
        std::vector<std::vector<T_Row>> runs;
        for (const T_Row &row : column(inExtension, inName)) {
            if (runs.empty() || row.time < runs.back().back().time)
                runs.emplace_back();
            runs.back().push_back(row);
        }
        return runs;
    }

    static double meanSquare(const std::vector<T_Row> &inRows) {
        double sum = 0.0;
        for (const T_Row &row : inRows)
            sum += row.value * row.value;
        return sum / static_cast<double>(inRows.size());
    }

    std::string mBase;
};

TEST_F(Wrappers, WrappedResistorIsTransparentOutsideRandomizedRuns) {
    T_Run wrapped = run("rnoise_divider.cir", {"-o"});
    ASSERT_EQ(wrapped.status, 0) << wrapped.out << wrapped.err;
    std::string op = readFile(mBase + ".op");
    EXPECT_NE(op.find("R1 (RW, RNOISE, locate = 1/2, dispersion = yes):"), std::string::npos) << op;
    double out = nodeVoltage(op, "OUT");
    T_Run plain = run("rnoise_divider.cir", {"-o"}, {{"RW ", ""}, {"\\.MODEL.*\n", ""}});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_NEAR(out, nodeVoltage(readFile(mBase + ".op"), "OUT"), 1e-9);
    EXPECT_NEAR(out, 3.75, 1e-9);
}

TEST_F(Wrappers, MonteCarloDispersesTheResistanceBySigmaR) {
    T_Run result = run("rnoise_divider.cir", {"-m", "-d"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    auto out = runsOf(".dmf", "V(OUT)");
    auto r1 = runsOf(".dmf", "IN(R1.MCHR)");
    auto r2 = runsOf(".dmf", "IN(R2.MCHR)");
    ASSERT_EQ(out.size(), 51u);
    ASSERT_EQ(r1.size(), out.size());
    double squares = 0.0;
    for (size_t r = 0; r < out.size(); r++) {
        ASSERT_EQ(out[r].size(), 3u);
        for (size_t k = 0; k < out[r].size(); k++) {
            double upper = 1e3 * (1.0 + r1[r][k].value);
            double lower = 3e3 * (1.0 + r2[r][k].value);
            double expected = out[r][k].time * lower / (upper + lower);
            EXPECT_NEAR(out[r][k].value, expected, 1e-9) << r;
        }
        if (r == 0)
            EXPECT_EQ(r1[r][0].value, 0.0);
        else
            squares += r1[r][0].value * r1[r][0].value;
    }
    // Sigma 0.01 for unit W·L·M. The seed comes from the clock: five standard errors of the
    // estimate (0.01 / sqrt(2 · 50)) keep a sound draw from failing.
    EXPECT_NEAR(std::sqrt(squares / 50.0), 0.01, 0.005);
}

TEST_F(Wrappers, WrappedResistorAddsItsThermalNoise) {
    T_Run result = run("rnoise_thermal.cir", {"-t"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = column(".tmf", "V(A)");
    ASSERT_GT(rows.size(), 1000u);
    const double variance = 1.380622e-23 * 300.15 / 100e-12;
    EXPECT_NEAR(meanSquare(rows), variance, 0.12 * variance);
    result = run("rnoise_thermal.cir", {"-t"}, {{"GNOISE=1", "GNOISE=0"}});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    for (const T_Row &row : column(".tmf", "V(A)"))
        ASSERT_EQ(row.value, 0.0) << row.time;
}

// The same sweep with and without the wrappers' parameters on the cards.
TEST_F(Wrappers, WrappedDiodeAndMosAreTransparentInDc) {
    struct Case {
        const char *fixture;
        const char *node;
        const char *wrapping;
    };
    const Case cases[] = {
        {"dnoise_diode.cir", "V(A)", "LEVEL=DNOISE SUBLEVEL=1 SHORT=1 GNOISE=1 "},
        {"mnoise_inverter.cir", "V(OUT)", "LEVEL=MNOISE SUBLEVEL=1 SIGMAV=5e-8 "},
    };
    for (const Case &c : cases) {
        T_Run wrapped = run(c.fixture, {"-d"});
        ASSERT_EQ(wrapped.status, 0) << wrapped.out << wrapped.err;
        std::vector<T_Row> rows = column(".dmf", c.node);
        T_Run plain = run(c.fixture, {"-d"}, {{c.wrapping, ""}});
        ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
        std::vector<T_Row> expected = column(".dmf", c.node);
        ASSERT_EQ(rows.size(), expected.size()) << c.fixture;
        ASSERT_GT(rows.size(), 2u);
        for (size_t k = 0; k < rows.size(); k++)
            EXPECT_NEAR(rows[k].value, expected[k].value, 1e-9) << c.fixture << " " << k;
    }
}

// Shot noise 2qI of the junction through its own resistance Vt/I: kT/(2C) across the capacitor.
TEST_F(Wrappers, WrappedDiodeAddsItsShotNoise) {
    T_Run result = run("dnoise_diode.cir", {"-t"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = column(".tmf", "V(A)");
    ASSERT_GT(rows.size(), 1000u);
    double mean = 0.0;
    for (const T_Row &row : rows)
        mean += row.value / static_cast<double>(rows.size());
    double squares = 0.0;
    for (const T_Row &row : rows)
        squares += (row.value - mean) * (row.value - mean);
    const double variance = 1.380622e-23 * 300.15 / (2.0 * 1e-9);
    EXPECT_NEAR(squares / static_cast<double>(rows.size()), variance, 0.15 * variance);
}

// Each run's drain current is the square law at the gate voltage offset by the run's MCHV.
TEST_F(Wrappers, MosMismatchOffsetsTheGate) {
    T_Run result = run("mnoise_saturated.cir", {"-m", "-d"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    auto current = runsOf(".dmf", "I(VD)");
    auto offset = runsOf(".dmf", "IN(M1.MCHV)");
    ASSERT_EQ(current.size(), 6u);
    ASSERT_EQ(offset.size(), current.size());
    size_t dispersed = 0;
    for (size_t r = 0; r < current.size(); r++) {
        ASSERT_GE(current[r].size(), 3u);
        dispersed += offset[r][0].value != 0.0;
        for (size_t k = 0; k < current[r].size(); k++) {
            double overdrive = current[r][k].time + offset[r][k].value - 0.7;
            double expected = 50e-6 / 2.0 * 10.0 / 2.0 * overdrive * overdrive * (1.0 + 0.02 * 3.0);
            // Beside the channel, the drain-bulk junction's leakage of a few pA.
            EXPECT_NEAR(-current[r][k].value, expected, 1e-9 * expected + 1e-11) << r << " " << k;
        }
    }
    EXPECT_EQ(offset[0][0].value, 0.0);
    EXPECT_EQ(dispersed, 5u);
}

// The stage's small-signal response with and without the wrapper's parameters on the card.
TEST_F(Wrappers, WrappedBipolarIsTransparentInAc) {
    T_Run wrapped = run("qnoise_stage.cir", {"-a"});
    ASSERT_EQ(wrapped.status, 0) << wrapped.out << wrapped.err;
    std::vector<T_ComplexRow> rows = readComplexColumn(mBase + ".amf", "V(C)");
    T_Run plain = run("qnoise_stage.cir", {"-a"}, {{"LEVEL=QNOISE SUBLEVEL=1 SIGMAI=0.01 ", ""}});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    std::vector<T_ComplexRow> expected = readComplexColumn(mBase + ".amf", "V(C)");
    ASSERT_EQ(rows.size(), expected.size());
    ASSERT_GT(rows.size(), 10u);
    for (size_t k = 0; k < rows.size(); k++) {
        EXPECT_NEAR(rows[k].real, expected[k].real, 1e-9) << k;
        EXPECT_NEAR(rows[k].imaginary, expected[k].imaginary, 1e-9) << k;
    }
}

// In a noise analysis the wrapped device is the device: its flicker noise (KF, AF), which the
// wrapper reads for its transient noise too, is the same with and without the wrapper.
TEST_F(Wrappers, WrappedDevicesKeepTheirNoiseInANoiseAnalysis) {
    struct T_Case {
        const char *mFixture;
        std::vector<std::pair<std::string, std::string>> mWrapped;
        std::string mWrapper;
    };
    const T_Case cases[] = {
        {"mnoise_flicker.cir", {}, "LEVEL=MNOISE SUBLEVEL=1 "},
        {"qnoise_stage.cir",
         {{"IS=1e-15", "IS=1e-15 KF=1e-15 AF=1"}, {"\\.END", ".NOISE V(C) VIN 1\n.END"}},
         "LEVEL=QNOISE SUBLEVEL=1 SIGMAI=0.01 "},
    };
    for (const T_Case &c : cases) {
        T_Run wrapped = run(c.mFixture, {"-n"}, c.mWrapped);
        ASSERT_EQ(wrapped.status, 0) << wrapped.out << wrapped.err;
        std::vector<T_Row> rows = column(".nmf", "ONOISE");
        std::vector<std::pair<std::string, std::string>> plain = c.mWrapped;
        plain.emplace_back(c.mWrapper, "");
        T_Run unwrapped = run(c.mFixture, {"-n"}, plain);
        ASSERT_EQ(unwrapped.status, 0) << unwrapped.out << unwrapped.err;
        std::vector<T_Row> expected = column(".nmf", "ONOISE");
        ASSERT_EQ(rows.size(), expected.size()) << c.mFixture;
        ASSERT_GT(rows.size(), 3u) << c.mFixture;
        // At the lowest frequency the flicker noise is most of the output noise.
        EXPECT_GT(expected.front().value, 10.0 * expected.back().value) << c.mFixture;
        for (size_t k = 0; k < rows.size(); k++)
            EXPECT_NEAR(rows[k].value, expected[k].value, 1e-9 * expected[k].value)
                << c.mFixture << " at " << rows[k].time << " Hz";
    }
}

TEST_F(Wrappers, CardsThatCannotBeWrappedFailTheLoad) {
    struct Case {
        const char *card;
        const char *message;
    };
    const Case cases[] = {
        {".MODEL RW R LEVEL=RNOISE SIGMAR=0.01",
         "RW: unable to load R model level RNOISE (missing SUBLEVEL parameter)"},
        {".MODEL RW R LEVEL=RNOISE SUBLEVEL=NOSUCH",
         "RW: unable to load R model level NOSUCH (no level to model mapping defined)"},
        {".MODEL RW R LEVEL=RNOISE SUBLEVEL=ABCDEFGHIJKLMNOPQRST",
         "RW: unable to load R model level RNOISE (SUBLEVEL 'ABCDEFGHIJKLMNOPQRST' is longer "
         "than 19 characters)"},
    };
    for (const Case &c : cases) {
        T_Run result =
            run("rnoise_divider.cir", {"-o"}, {{"\\.MODEL.*\n", std::string(c.card) + "\n"}});
        EXPECT_EQ(result.status, 1) << c.card;
        EXPECT_NE((result.out + result.err + readFile(mBase + ".rpt")).find(c.message),
                  std::string::npos)
            << c.card << result.out << result.err;
    }
}

} // namespace
