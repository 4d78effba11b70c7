// The frequency- and amplitude-modulated sources run by the launcher: transient rows against
// their formulas and against ngspice, the operating point and the refused delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {


// The phase is the carrier's plus five times the modulating sine, so the modulation index scales a
// phase in radians. At time zero both sines vanish and only the offset 0.5 is left, the value the
// operating point is checked against.
double fm(double inTime) {
    return 0.5 + std::sin(kTwoPi * 100e3 * inTime + 5.0 * std::sin(kTwoPi * 10e3 * inTime));
}

// Before the delay too.
double am(double inTime) {
    // No clamp at zero: at time 0 elapsed is -2 us, the envelope is 0.5 - 0.1253 = 0.3747 and the
    // carrier is -0.9511, so the source starts at about -0.356 rather than at 0.
    double elapsed = inTime - 2e-6;
    return (0.5 + std::sin(kTwoPi * 10e3 * elapsed)) * std::sin(kTwoPi * 100e3 * elapsed);
}

class Modulated : public CircuitTest {};

TEST_F(Modulated, RowsFollowTheWaveforms) {
    std::string netlist = copy("modulated.cir");
    // One launch runs both analyses, so the operating point and the transient rows come from the
    // same netlist.
    T_Run result = runLauncher(mDirectory, {"-b", "-o", "-t", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/modulated.op");
    EXPECT_NEAR(nodeVoltage(op, "1"), 0.5, 1e-8) << op;
    EXPECT_NEAR(nodeVoltage(op, "2"), am(0.0), 1e-8) << op;
    EXPECT_NEAR(nodeVoltage(op, "4"), 2.0 * am(0.0), 1e-8) << op;

    const struct {
        const char *mColumn;
        double (*mExpected)(double);
    } cases[] = {
        {"V(1)", fm},
        {"V(2)", am},
        // SFFM 0 1 over 20 us: a 50 kHz sine.
        {"V(3)", [](double t) { return std::sin(kTwoPi * 50e3 * t); }},
        // 1 mA x M = 2 into 1k.
        {"V(4)", [](double t) { return 2.0 * am(t); }},
    };
    for (const auto &c : cases) {
        std::vector<T_Row> rows = readColumn(mDirectory + "/modulated.tmf", c.mColumn);
        // The loop below would pass without checking a single row if the column were empty.
        ASSERT_GT(rows.size(), 100u) << c.mColumn;
        for (const T_Row &row : rows)
            EXPECT_NEAR(row.value, c.mExpected(row.time), 1e-9) << c.mColumn << " at " << row.time;
    }
}

// With both frequencies left out, the carrier is one period per run: 1 / 1 us = 1 MHz.
TEST_F(Modulated, SffmWithoutFrequenciesIsTheCarrierOfTheRun) {
    std::string netlist = write("carrier.cir", "* carrier\nV1 1 0 SFFM(0 1)\nR1 1 0 1k\n"
                                               ".TRAN 1n 1u\n.PRINT TRAN V(1)\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/carrier.tmf", "V(1)");
    ASSERT_FALSE(rows.empty());
    for (const T_Row &row : rows)
        EXPECT_NEAR(row.value, std::sin(kTwoPi * 1e6 * row.time), 1e-9) << row.time;
}

// ngspice's AM holds 0 before its delay, so only the rows after it are compared.
TEST_F(Modulated, AmAgreesWithNgspiceAfterItsDelay) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    std::string netlist = copy("modulated.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/modulated.tmf", "V(2)");

    std::string raw = mDirectory + "/ngspice.raw";
    // The last .TRAN value caps ngspice's step at 10 ns. A straight line between such samples of
    // the 100 kHz carrier is off by less than 1e-5, well inside the 1e-3 tolerance.
    writeFile(mDirectory + "/ngspice.cir",
              "* AM\nV2 2 0 AM(1 0.5 10k 100k 2u)\nR2 2 0 1k\n.TRAN 10n 20u 0 10n\n"
              ".control\nrun\nwrite " +
                  raw + " v(2)\n.endc\n.end\n");
    // WIFEXITED holds for any exit code, so it rules out only a signal; the row count below shows
    // that the run gave data.
    ASSERT_TRUE(WIFEXITED(ngspice::run(mDirectory + "/ngspice.cir", mDirectory + "/ngspice.out")));
    std::vector<std::vector<double>> reference = ngspice::printRows(raw, "print time v(2)");
    ASSERT_GE(reference.size(), 100u);
    // The two simulators need not share time points, so the reference is interpolated at the
    // launcher's.
    for (const T_Row &row : rows) {
        if (row.time > 2e-6) {
            EXPECT_NEAR(row.value, interpolate(reference, row.time), 1e-3) << row.time;
        }
    }
}

TEST_F(Modulated, NegativeAmDelayIsRefused) {
    std::string netlist = write("delay.cir", "* delay\nV2 2 0 AM(1 0.5 10k 100k -2u)\nR2 2 0 1k\n"
                                             ".TRAN 10n 20u\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 1);
    // The message repeats the value in scaled form with an upper-case suffix, -2u as -2U. Both
    // output streams are joined, so the test does not depend on which one carries it.
    EXPECT_NE((result.out + result.err)
                  .find("ERROR: V2: expected positive delay time value (found -2U instead)"),
              std::string::npos)
        << result.out << result.err;
}

} // namespace
