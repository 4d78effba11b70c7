// Laplace blocks run by the launcher: the AC response of a first-order low-pass against its
// formula, the DC gains of poles with and without a GAIN, the step response of a second-order
// block, a constant input held from the first step, and the refused lines.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"

namespace {


class LaplaceCircuit : public CircuitTest {};

TEST_F(LaplaceCircuit, LowPassResponseAndDcGains) {
    std::string netlist = copy("laplace.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-o", "-a", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/laplace.op");
    EXPECT_NEAR(nodeVoltage(op, "OUT"), 1.0, 1e-9) << op;
    EXPECT_NEAR(nodeVoltage(op, "P"), 1.0 / (kTwoPi * 1000.0), 1e-11) << op;
    EXPECT_NEAR(nodeVoltage(op, "Q"), 2.0, 1e-8) << op;
    std::vector<T_ComplexRow> rows = readComplexColumn(mDirectory + "/laplace.amf", "V(OUT)");
    ASSERT_EQ(rows.size(), 101u);
    for (const T_ComplexRow &row : rows) {
        std::complex<double> expected =
            1.0 / std::complex<double>(1.0, kTwoPi * row.frequency * 1e-3);
        std::complex<double> actual(row.real, row.imaginary);
        EXPECT_LT(std::abs(actual - expected), 1e-6 * std::abs(expected)) << row.frequency;
    }
    // The corner: -3.01 dB and -45 degrees at 1/(2 pi 1 ms).
    std::complex<double> corner = 1.0 / std::complex<double>(1.0, 1.0);
    EXPECT_NEAR(20.0 * std::log10(std::abs(corner)), -3.0103, 1e-4);
    EXPECT_NEAR(std::arg(corner) * 360.0 / kTwoPi, -45.0, 1e-9);
}

// Poles at -500 +- 866.03j rad/s: the underdamped step response, and a constant input that
// the other block passes from the first step on, and an integrator of it.
TEST_F(LaplaceCircuit, StepResponseOfTwoPoles) {
    std::string netlist = copy("laplace_step.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/laplace_step.tmf", "V(OUT)");
    ASSERT_GT(rows.size(), 100u);
    double wd = 866.0254;
    T_Row peak = {0.0, 0.0};
    for (const T_Row &row : rows) {
        double t = row.time;
        double expected =
            1.0 - std::exp(-500.0 * t) * (std::cos(wd * t) + 500.0 / wd * std::sin(wd * t));
        EXPECT_NEAR(row.value, expected, 0.002) << t;
        if (row.value > peak.value)
            peak = row;
    }
    EXPECT_NEAR(peak.value, 1.163, 0.002);
    EXPECT_NEAR(peak.time, 3.63e-3, 0.02e-3);
    for (const T_Row &row : readColumn(mDirectory + "/laplace_step.tmf", "V(C)"))
        EXPECT_NEAR(row.value, 1.0, 1e-9) << row.time;
    // The integrator 1/s starts from rest, as its operating point does, and ramps.
    for (const T_Row &row : readColumn(mDirectory + "/laplace_step.tmf", "V(I)"))
        EXPECT_NEAR(row.value, row.time, 1e-9) << row.time;
}

// With b_0 = -1/h the chain's last pivot vanishes at the fixed step of 1 us: the run fails
// naming the block, and no row carries a value that is not finite.
TEST_F(LaplaceCircuit, SingularStateEquationsFailTheRun) {
    std::string netlist =
        write("pivot.cir", "* pivot\nV1 1 0 1\nS1 2 0 1 0 A0=1 B0=-1e6 B1=1\nR2 2 0 1k\n"
                           ".H 1u 1u 1u\n.TRAN 1u 10u\n.PRINT TRAN V(2)\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE((result.out + result.err).find("ERROR: S1: singular Laplace state equations"),
              std::string::npos)
        << result.out << result.err;
    for (const T_Row &row : readColumn(mDirectory + "/pivot.tmf", "V(2)"))
        EXPECT_TRUE(std::isfinite(row.value)) << row.time;
}

TEST_F(LaplaceCircuit, RefusedLines) {
    const struct {
        const char *mParameters;
        const char *mError;
    } cases[] = {
        {"POLE=1 A1=1", "S1: mixing POLE/ZERO and An/Bm descriptions is not allowed"},
        {"GAIN(1k)=2", "S1: neither POLE/ZERO nor An/Bm coefficients specified"},
        {"ZERO=1 ZERO=2 POLE=1",
         "S1: numerator degree must be less than or equal to the denominator degree"},
        {"A2=1 B1=1", "S1: numerator degree must be less than or equal to the denominator degree"},
        {"A0=1 B0=1 B1=0", "S1: leading denominator coefficient is zero"},
        {"A-1=1 B0=1", "S1: coefficient index of A-1 out of range 0..100"},
        {"A0=1 B100000=1", "S1: coefficient index of B100000 out of range 0..100"},
        {"ZERO=0 POLE=1 GAIN(0)=2", "S1: transfer function has no magnitude at the GAIN frequency"},
    };
    for (const auto &c : cases) {
        std::string netlist = write("refused.cir", std::string("* refused\nV1 1 0 1\nS1 2 0 1 0 ") +
                                                       c.mParameters + "\nR2 2 0 1k\n.OP\n.END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        EXPECT_EQ(result.status, 1) << c.mParameters;
        EXPECT_NE((result.out + result.err).find(c.mError), std::string::npos)
            << c.mParameters << "\n"
            << result.out << result.err;
    }
}

} // namespace
