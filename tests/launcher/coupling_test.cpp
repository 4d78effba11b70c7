// Coupled inductors run by the launcher: AC and transient results against ngspice on the same
// circuits, the operating point without the coupling, and a coefficient above 1 refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

// Runs small transformer-like circuits through the launcher and checks the files it leaves behind.
// Each test composes a netlist, passes it to run, which stores it in the fixture's directory, and
// then opens the output under the path that result builds from the same base name. A later run
// reuses that name, so a loop has to read its results before its next pass. The comparison tests
// hand the same circuit text to ngspice and skip without it; the operating-point and refusal tests
// rely on fixed expectations and need no reference simulator.
class Coupling : public CircuitTest {
protected:
    // Writes the circuit (after a title line) with the directives and runs the launcher.
    T_Run run(const char *inOption, const std::string &inCircuit, const std::string &inDirectives) {
        std::string netlist =
            write("coupled.cir", "* coupled inductors\n" + inCircuit + inDirectives + ".END\n");
        return runLauncher(mDirectory, {"-b", inOption, netlist});
    }

    // The stem must stay the one run writes. With ".cir" this gives the path of the netlist
    // itself, which the error location quotes.
    std::string result(const char *inExtension) const {
        return mDirectory + "/coupled" + inExtension;
    }
};

constexpr const char *kSource = "V1 IN 0 AC 1\nR1 IN A 50\n";
constexpr const char *kInductors = "L1 A 0 1m\nL2 B 0 4m\nR2 B 0 1k\n";

// With inCouplingFirst the K line precedes the inductors it names, so the reference to L1 and L2
// has to be resolved after they are read.
std::string withCoupling(const std::string &inK, bool inCouplingFirst) {
    std::string coupling = "K1 L1 L2 " + inK + "\n";
    return std::string(kSource) + (inCouplingFirst ? coupling + kInductors : kInductors + coupling);
}

TEST_F(Coupling, AcAgreesWithNgspiceWithSignedCoefficients) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const struct {
        const char *mK;
        bool mFirst;
    } cases[] = {{"-0.5", false}, {"0.99", false}, {"-0.5", true}};
    for (const auto &c : cases) {
        std::string circuit = withCoupling(c.mK, c.mFirst);
        T_Run ran = run("-a", circuit, ".AC DEC 1 1k 100k\n.TRACE AC V(B) I(L2)\n");
        ASSERT_EQ(ran.status, 0) << c.mK << ran.out << ran.err;
        std::string output = ngspice::runDeck(
            "* coupled inductors\n" + circuit +
            ".control\nset numdgt=15\nac dec 1 1k 100k\nprint v(b) i(l2)\n.endc\n.end\n");
        std::vector<std::vector<double>> reference = ngspice::rows(output);
        // One point per decade from 1k to 100k gives 3 frequencies, and two printed vectors make 6
        // rows.
        ASSERT_EQ(reference.size(), 6u) << output;
        const char *columns[] = {"V(B)", "I(L2)"};
        for (size_t column = 0; column < 2; column++) {
            std::vector<T_ComplexRow> rows = readComplexColumn(result(".amf"), columns[column]);
            ASSERT_EQ(rows.size(), 3u) << columns[column];
            for (size_t i = 0; i < 3; i++) {
                // The rows of v(b) come first, then those of i(l2): I(L2) at the second frequency
                // is row 3 * 1 + 1 = 4. Element 0 is skipped; 1 and 2 are the real and imaginary
                // parts.
                const std::vector<double> &expected = reference[3 * column + i];
                // The tolerance scales with the magnitude, so a part that is nearly zero beside
                // the other is not held to its own tiny size.
                double size = std::hypot(expected[1], expected[2]);
                EXPECT_NEAR(rows[i].real, expected[1], 1e-6 * size)
                    << c.mK << columns[column] << rows[i].frequency;
                EXPECT_NEAR(rows[i].imaginary, expected[2], 1e-6 * size)
                    << c.mK << columns[column] << rows[i].frequency;
            }
        }
    }
}

// A 1 V step (20 ns ramp) through 10 ohm into L1: the coupled winding's voltage within 1 % of
// its swing, with the trapezoidal rule and with backward Euler (ngspice's first-order gear).
TEST_F(Coupling, StepResponseAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit = "V1 IN 0 PULSE(0 1 10n 20n 20n 1 2)\nR1 IN A 10\nL1 A 0 100u\n"
                                "L2 B 0 400u\nR2 B 0 1k\nK1 L1 L2 0.9\n";
    const struct {
        const char *mMethod;
        const char *mOptions;
    } cases[] = {{"", ""}, {".METHOD BE\n", ".options method=gear maxord=1\n"}};
    for (const auto &c : cases) {
        T_Run ran = run("-t", circuit,
                        std::string(c.mMethod) + ".TRAN 1n 500n\n.H 1n 1p 2n\n.PRINT TRAN V(B)\n");
        ASSERT_EQ(ran.status, 0) << c.mMethod << ran.out << ran.err;
        std::vector<T_Row> rows = readColumn(result(".tmf"), "V(B)");
        ASSERT_FALSE(rows.empty()) << c.mMethod;
        std::string raw = mDirectory + "/ngspice.raw";
        writeFile(mDirectory + "/ngspice.cir", "* coupled inductors\n" + circuit + c.mOptions +
                                                   ".tran 1n 500n 0 2n\n.control\nrun\nwrite " +
                                                   raw + " v(b)\n.endc\n.end\n");
        ASSERT_TRUE(WIFEXITED(ngspice::run(mDirectory + "/ngspice.cir", mDirectory + "/ng.out")));
        std::vector<std::vector<double>> reference = ngspice::printRows(raw, "print time v(b)");
        ASSERT_FALSE(reference.empty());
        double low = 0.0;
        double high = 0.0;
        for (const std::vector<double> &row : reference) {
            low = std::min(low, row[1]);
            high = std::max(high, row[1]);
        }
        // A flat reference would make the 1 % tolerance meaningless; above 0.1 V of swing it is at
        // least 1 mV.
        ASSERT_GT(high - low, 0.1);
        // The two simulators choose their own time points, so the reference is interpolated at
        // each of ours.
        for (const T_Row &row : rows)
            EXPECT_NEAR(row.value, interpolate(reference, row.time), 0.01 * (high - low))
                << c.mMethod << row.time;
    }
}

TEST_F(Coupling, OperatingPointSeesTwoShorts) {
    T_Run ran =
        run("-o", "V1 IN 0 1\nR1 IN A 50\n" + std::string(kInductors) + "K1 L1 L2 0.9\n", ".OP\n");
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    std::string op = readFile(result(".op"));
    EXPECT_NEAR(nodeVoltage(op, "A"), 0.0, 1e-12) << op;
    EXPECT_NEAR(nodeVoltage(op, "B"), 0.0, 1e-12) << op;
    // With L1 a short the whole 1 V lies across R1: 1 / 50 = 0.02 A, negative because the source
    // delivers it.
    EXPECT_NEAR(sourceCurrent(op, "V1"), -0.02, 1e-12) << op;
}

TEST_F(Coupling, CoefficientAboveOneFailsTheLoad) {
    T_Run ran = run("-a", withCoupling("1.2", false), ".AC DEC 1 1k 100k\n");
    EXPECT_EQ(ran.status, 1);
    std::string report = readFile(result(".rpt"));
    // The message is accepted from either the error stream or the report file.
    EXPECT_NE((ran.err + report).find("K1: invalid K instance (bad value)"), std::string::npos)
        << ran.err << report;
}

// A third inductor on a K line, which other simulators read as coupling every pair, fails the
// load where it was read: coupling L1 and L2 alone would give another circuit's results.
TEST_F(Coupling, AThirdInductorFailsTheLoad) {
    T_Run ran =
        run("-a", std::string(kSource) + kInductors + "L3 C 0 1m\nR3 C 0 1k\nK1 L1 L2 L3 0.9\n",
            ".AC DEC 1 1k 100k\n");
    EXPECT_EQ(ran.status, 1);
    std::string report = readFile(result(".rpt"));
    EXPECT_NE(report.find("K1: coupling of more than two inductors is not supported (inductor "
                          "'L3'; couple each pair on a K line of its own)"),
              std::string::npos)
        << report;
    // Title 1, V1 2, R1 3, L1 4, L2 5, R2 6, L3 7, R3 8, K1 9. The newline in the pattern keeps a
    // longer number such as 90 from matching.
    EXPECT_NE(report.find("in file '" + result(".cir") + "' line 9\n"), std::string::npos)
        << report;
}

} // namespace
