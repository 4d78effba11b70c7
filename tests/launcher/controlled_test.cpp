// Controlled sources and the ideal operational amplifier run by the launcher from the netlists in
// tests/circuits: operating points read back from the .op file, sweeps from the master file,
// against values worked out by hand and against ngspice where it is installed.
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

class ControlledCircuit : public CircuitTest {
protected:
    // Runs the launcher with the analysis option on the copied netlist; the .op file is read.
    T_Run run(const std::string &inName, const char *inOption = "-o") {
        std::string netlist = copy(inName + ".cir");
        T_Run result = runLauncher(mDirectory, {"-b", inOption, netlist});
        mOp = readFile(mDirectory + "/" + inName + ".op");
        return result;
    }

    // Writes the netlist (after a title line) and runs its operating point.
    T_Run runText(const std::string &inName, const std::string &inCircuit) {
        std::string netlist = write(inName + ".cir", "* " + inName + "\n" + inCircuit + ".END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        mOp = readFile(mDirectory + "/" + inName + ".op");
        return result;
    }

    double node(const std::string &inName) const { return nodeVoltage(mOp, inName); }

    std::string mOp;
};

bool contains(const std::string &inText, const std::string &inPart) {
    return inText.find(inPart) != std::string::npos;
}

// E: 10 x 0.5 V; G: 1 mA/V x 0.5 V into 1k; H: 100 ohm x 1 mA; F: 2 x 1 mA into 1k; F2 and F3
// drive the branch currents of E1 (-5 mA) and H1 (-0.1 mA) into 1k; G4 has M=2 and E5 an IC of
// 2 V in place of its input.
TEST_F(ControlledCircuit, LinearSourcesDriveTheirLoads) {
    T_Run result = run("controlled_linear");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const struct {
        const char *mNode;
        double mVolts;
    } cases[] = {{"2", 5.0},  {"3", -0.5}, {"8", 0.1},   {"9", -2.0},
                 {"10", 5.0}, {"11", 0.1}, {"12", -1.0}, {"13", 20.0}};
    for (const auto &c : cases)
        EXPECT_NEAR(node(c.mNode), c.mVolts, 1e-9) << c.mNode << "\n" << mOp;
    EXPECT_NEAR(sourceCurrent(mOp, "E1"), -5e-3, 1e-12) << mOp;
}

// POLY(2) of two voltages and of two currents, POLY(1) of H and G, and a loop through a
// quadratic whose node solves 0.5 v^2 + 5 v - 1 = 0, and one through a square without a linear
// term, v^2 - 3 v + 1 = 0.
TEST_F(ControlledCircuit, PolynomialSourcesAgreeWithNgspice) {
    T_Run result = run("controlled_poly");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NEAR(node("11"), 0.1 + 0.5 + 2.5 + 0.2 * 0.25 + 0.3 * 2.5 + 0.4 * 25.0, 1e-9) << mOp;
    EXPECT_NEAR(node("12"), -0.5, 1e-9) << mOp;
    EXPECT_NEAR(node("16"), -5.0 + std::sqrt(27.0), 1e-7) << mOp;
    EXPECT_NEAR(node("19"), (3.0 - std::sqrt(5.0)) / 2.0, 1e-7) << mOp;
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    std::string deck = readFile(mDirectory + "/controlled_poly.cir");
    deck.erase(deck.find(".OP\n"));
    const char *nodes[] = {"11", "12", "13", "14", "15", "16", "18", "19"};
    std::string prints;
    for (const char *name : nodes)
        prints += std::string(" v(") + name + ")";
    auto printed = ngspice::printed(
        ngspice::runDeck(deck + ".control\nset numdgt=12\nop\nprint" + prints + "\n.endc\n.end\n"));
    ASSERT_EQ(printed.size(), std::size(nodes));
    for (size_t i = 0; i < std::size(nodes); i++)
        EXPECT_NEAR(node(nodes[i]), printed[i].mValues.at(0), 1e-6) << nodes[i];
}

// y = PWL(u) clipped to [-1, 2.5], then |y|, at every point of the sweep.
TEST_F(ControlledCircuit, TableLawWithLimitsFollowsTheSweep) {
    T_Run result = run("controlled_table", "-d");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/controlled_table.dmf", "V(2)");
    ASSERT_EQ(rows.size(), 25u);
    const double xs[] = {-2.0, 0.0, 1.0, 2.0};
    const double ys[] = {-3.0, 0.0, 0.5, 3.0};
    for (const T_Row &row : rows) {
        double u = row.time;
        double y = u <= xs[0] ? ys[0] : ys[3];
        for (int k = 1; k < 4; k++)
            if (u > xs[k - 1] && u <= xs[k]) {
                y = ys[k - 1] + (u - xs[k - 1]) / (xs[k] - xs[k - 1]) * (ys[k] - ys[k - 1]);
                break;
            }
        y = std::fabs(std::clamp(y, -1.0, 2.5));
        EXPECT_NEAR(row.value, y, 1e-9) << "V(1) = " << u;
    }
}

// (1 + TC1 (310.15 - 300.15)) x SCALE = 2.2 on a gain of 2.
TEST_F(ControlledCircuit, ScaleAndTemperatureCoefficientMultiplyTheGain) {
    T_Run result = runText("temperature", ".TEMP 37\nV1 1 0 1\nE1 2 0 1 0 2 SCALE=2 TC1=0.01\n"
                                          "RE1 2 0 1k\n.OP\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NEAR(node("2"), 4.4, 1e-9) << mOp;
}

// A follower's closed-loop gain is A / (1 + A) with A = 250000.
TEST_F(ControlledCircuit, OpampFollowerHasItsOpenLoopGain) {
    T_Run result = run("controlled_opamp", "-d");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "WARNING: E2: unexpected instance parameter '10' ignored\n"))
        << result.out;
    for (const char *column : {"V(OUT)", "V(OUT2)"}) {
        std::vector<T_Row> rows = readColumn(mDirectory + "/controlled_opamp.dmf", column);
        ASSERT_EQ(rows.size(), 9u) << column;
        for (const T_Row &row : rows)
            EXPECT_NEAR(row.value, 250000.0 / 250001.0 * row.time, 1e-9) << column << row.time;
    }
}

TEST_F(ControlledCircuit, ResistorAsControllingSourceFailsTheLink) {
    T_Run result = run("controlled_bad_source");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "F1: controlling source 'R4' does not exist\n")) << result.err;
}

// The linear polynomial drops the quadratic term; SCALE and TC1 are no keywords of the PSpice
// forms, and the temperature changes nothing. H4 is 0.5 + 100 i(VSENSE) + 200 i(V5) with 1 mA
// and -1 mA; F5 drives 2 x 1 mA twice (M=2).
TEST_F(ControlledCircuit, PspiceFormsReadTheirSmallerSyntax) {
    T_Run result = run("controlled_pspice");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NEAR(node("2"), 1.0, 1e-9) << mOp;
    EXPECT_NEAR(node("3"), 2.0, 1e-9) << mOp;
    EXPECT_NEAR(node("4"), -1.0, 1e-9) << mOp;
    EXPECT_NEAR(node("7"), 0.4, 1e-9) << mOp;
    EXPECT_NEAR(node("8"), -4.0, 1e-9) << mOp;
    for (const char *warning :
         {"WARNING: E1: 1 polynomial coefficient(s) beyond the 1 linear term(s) ignored\n",
          "WARNING: E2: unexpected instance parameter 'SCALE=2' ignored\n",
          "WARNING: G3: unexpected instance parameter 'TC1=0.01' ignored\n"})
        EXPECT_TRUE(contains(result.out, warning)) << warning << result.out;
}

// In a transient the law reads the solution: the IC value counts only at the bias point.
TEST_F(ControlledCircuit, TransientFollowsTheInputsNotTheirInitialValues) {
    std::string netlist = write("transient.cir", "* transient\nV1 1 0 SIN(0 1 1k)\nR1 1 0 1k\n"
                                                 "E1 2 0 1 0 2 IC=5\nR2 2 0 1k\nH1 3 0 V1 1k\n"
                                                 "R3 3 0 1k\n.TRAN 10u 1m\n"
                                                 ".PRINT TRAN V(1) V(2) V(3)\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NEAR(nodeVoltage(readFile(mDirectory + "/transient.op"), "2"), 10.0, 1e-9);
    std::string file = mDirectory + "/transient.tmf";
    std::vector<T_Row> input = readColumn(file, "V(1)");
    std::vector<T_Row> gained = readColumn(file, "V(2)");
    std::vector<T_Row> sensed = readColumn(file, "V(3)");
    ASSERT_GT(input.size(), 10u);
    ASSERT_EQ(gained.size(), input.size());
    ASSERT_EQ(sensed.size(), input.size());
    for (size_t i = 1; i < input.size(); i++) {
        EXPECT_NEAR(gained[i].value, 2.0 * input[i].value, 1e-9) << input[i].time;
        EXPECT_NEAR(sensed[i].value, -input[i].value, 1e-9) << input[i].time;
    }
}

// Lines that fail their instance, each with its message; the run exits 1.
TEST_F(ControlledCircuit, MalformedLinesFailTheLoad) {
    const struct {
        const char *mLine;
        const char *mMessage;
    } cases[] = {
        {"E1 2 0 1 0\n", "E1: no gain, polynomial coefficients or PWL table given\n"},
        {"E1 2 0 DELAY 1 0 1\n", "E1: delay elements are not yet supported\n"},
        {"E1 2 0 PWL(1) 1 0 0 0 1\n", "E1: expected pairs for PWL description\n"},
        {"E1 2 0 PWL(1) 1 0 0 0 -1 1\n",
         "E1: expected increasing i values (found -1.000000e+00 <= 0.000000e+00)\n"},
        {"E1 2 0 POLY(2) 1 0 1\n", "E1: expected 2 pairs of controlling nodes\n"},
        {"E1 2 0 1 0 IF 1 THEN 2\n", "E1: unable to parse IF THEN ELSE structure 'IF'\n"},
        {"E1 2 0 9 0 2\n", "E1: plus controlling node '9' does not exist\n"},
        {"H1 2 0 POLY(2) VSENSE 1 2\n", "H1: expected 2 controlling sources\n"},
        {"E1 2 0 OPAMP 1\n", "E1: expected 1 pairs of controlling nodes\n"},
        {"G1 2 0 1 9 1m\n", "G1: controlling node '9' does not exist\n"},
        {"E1 2 0\n", "E1: no controlling node pairs\n"},
        {"F1 2 0\n", "F1: source controlling name not found\n"},
        {"E1 2 0 TRANSFORMER X 0 10\n", "E1: plus controlling node 'X' does not exist\n"},
        {"E1 2 0 TRANSFORMER 1 0\n", "E1: transformer ratio missing or zero\n"},
        {"G1 2 0 VCCAP 1 0\n", "G1: no gain, polynomial coefficients or PWL table given\n"},
        {"G1 2 0 VCR 1 0\n", "G1: no gain, polynomial coefficients or PWL table given\n"},
        {"E1 2 0 TRANSFORMER 1 0 0\n", "E1: transformer ratio missing or zero\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mLine);
        std::string name = "bad" + std::to_string(&c - cases);
        T_Run result = runText(name, "V1 1 0 1\nVSENSE 1 3 0\nR1 3 0 1k\n" + std::string(c.mLine) +
                                         "R2 2 0 1k\n.OP\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.err, c.mMessage)) << result.err;
    }
}

// The ratio source divides the controlling voltage by its ratio whatever the load; a second
// number is ignored with a warning.
TEST_F(ControlledCircuit, TransformerDividesByItsRatio) {
    for (const char *load : {"1", "1MEG"}) {
        T_Run result = runText(std::string("ratio") + load,
                               "V1 IN 0 5\nE1 OUT 0 TRANSFORMER IN 0 10 3\nR1 OUT 0 " +
                                   std::string(load) + "\n.OP\n");
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NEAR(node("OUT"), 0.5, 1e-12) << load << mOp;
        EXPECT_TRUE(contains(result.out, "E1: unexpected instance parameter '3' ignored\n"))
            << result.out;
    }
}

// The voltage-controlled resistor between A and ground, fed from 1 V through 1k, with 2 V on
// its control: R = law(2 V) s / M.
TEST_F(ControlledCircuit, VoltageControlledResistorFollowsItsLaw) {
    const struct {
        const char *mLine;
        double mResistance;
    } cases[] = {
        {"G1 A 0 VCR CTL 0 1k\n", 2e3},
        {"G1 A 0 VCR CTL 0 1k MAX=1.5k\n", 1.5e3},
        {".TEMP 37\nG1 A 0 VCR CTL 0 1k TC1=0.01\n", 2.2e3},
        {"G1 A 0 VCR POLY(1) CTL 0 0 2 3\n", 2.0 * 2.0 + 3.0 * 4.0},
        {"G1 A 0 VCR CTL 0 1k M=2\n", 1e3},
        // A law of 0 is held at a small floor, not divided by.
        {"G1 A 0 VCR CTL 0 0\n", 1e-6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mLine);
        std::string name = "vcr" + std::to_string(&c - cases);
        T_Run result =
            runText(name, "VC CTL 0 2\nV1 IN 0 1\nR1 IN A 1k\n" + std::string(c.mLine) + ".OP\n");
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NEAR(node("A"), c.mResistance / (c.mResistance + 1e3), 1e-7) << mOp;
    }
}

// A dimension of 5 is read as 3 with a warning.
TEST_F(ControlledCircuit, VoltageControlledResistorBoundsItsDimension) {
    T_Run warned = runText("vcr_poly", "VC CTL 0 2\nV1 IN 0 1\nR1 IN A 1k\n"
                                       "G1 A 0 VCR POLY(5) CTL 0 CTL 0 CTL 0 0 1k\n.OP\n");
    ASSERT_EQ(warned.status, 0) << warned.out << warned.err;
    EXPECT_TRUE(contains(warned.out, "G1: polynomial dimension 5 must be less or equal to 3 (set "
                                     "to 3)\n"))
        << warned.out;
    EXPECT_NEAR(node("A"), 2.0 / 3.0, 1e-7) << mOp;
}

// AC runs of a resistive circuit with the voltage-controlled resistor: V(A) is real and the same
// at every frequency. The first line drives only one of the sources in AC.
TEST_F(ControlledCircuit, VoltageControlledResistorInAc) {
    const struct {
        const char *mSources;
        const char *mLaw;
        double mReal;
    } cases[] = {
        // The same conductance as the operating point.
        {"VC CTL 0 2\nV1 IN 0 DC 1 AC 1\n", "1k", 2.0 / 3.0},
        // The control alone moves V(A) by the law's slope: R = 500 V(CTL) = 1k at 2 V,
        // dV(A)/dV(CTL) = 500 * 1k / (R + 1k)^2 = 0.125.
        {"VC CTL 0 DC 2 AC 1\nV1 IN 0 1\n", "500", 0.125},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mSources);
        std::string netlist = write("vcr_ac.cir", std::string("* vcr\n") + c.mSources +
                                                      "R1 IN A 1k\nG1 A 0 VCR CTL 0 " + c.mLaw +
                                                      "\n.AC DEC 1 1k 10k\n.TRACE AC V(A)\n.END\n");
        T_Run ac = runLauncher(mDirectory, {"-b", "-a", netlist});
        ASSERT_EQ(ac.status, 0) << ac.out << ac.err;
        std::vector<T_ComplexRow> rows = readComplexColumn(mDirectory + "/vcr_ac.amf", "V(A)");
        ASSERT_FALSE(rows.empty());
        for (const T_ComplexRow &row : rows) {
            EXPECT_NEAR(row.real, c.mReal, 1e-9) << row.frequency;
            EXPECT_NEAR(row.imaginary, 0.0, 1e-12) << row.frequency;
        }
    }
}

// A 2 nF voltage-controlled capacitor (1 nF/V at 2 V) charged through 1k from a 1 V step
// follows 1 - exp(-t / 2 us) with each integration method; an operating point sees it open and
// AC its admittance j omega 2 nF.
TEST_F(ControlledCircuit, VoltageControlledCapacitorChargesAndLoadsAc) {
    const std::string circuit = "* vccap\nVC CTL 0 2\nR1 IN OUT 1k\nG1 OUT 0 VCCAP CTL 0 1n\n";
    constexpr double kTau = 2e-6;
    for (const char *method : {"", ".METHOD GEAR\n", ".METHOD BE\n"}) {
        std::string netlist =
            write("vccap.cir", circuit + "V1 IN 0 PULSE(0 1 0 1n 1n 1 2)\n" + method +
                                   ".TRAN 10n 10u\n.H 10n 1p 20n\n.PRINT TRAN V(OUT)\n.END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        ASSERT_EQ(result.status, 0) << method << result.out << result.err;
        std::vector<T_Row> rows = readColumn(mDirectory + "/vccap.tmf", "V(OUT)");
        ASSERT_FALSE(rows.empty()) << method;
        for (const T_Row &row : rows) {
            if (row.time > 1e-9) {
                EXPECT_NEAR(row.value, 1.0 - std::exp(-(row.time - 0.5e-9) / kTau), 0.005)
                    << method << row.time;
            }
        }
        EXPECT_GT(rows.back().value, 0.99) << method;
    }
    std::string netlist =
        write("vccap_ac.cir", circuit + "V1 IN 0 DC 1 AC 1\n.AC DEC 1 10k 1MEG\n.TRACE AC V(OUT)\n"
                                        ".END\n");
    T_Run ac = runLauncher(mDirectory, {"-b", "-a", netlist});
    ASSERT_EQ(ac.status, 0) << ac.out << ac.err;
    std::string op = readFile(mDirectory + "/vccap_ac.op");
    EXPECT_NEAR(nodeVoltage(op, "OUT"), 1.0, 1e-9) << op;
    std::vector<T_ComplexRow> rows = readComplexColumn(mDirectory + "/vccap_ac.amf", "V(OUT)");
    ASSERT_EQ(rows.size(), 3u);
    for (const T_ComplexRow &row : rows) {
        double wrc = 2.0 * M_PI * row.frequency * kTau;
        double size = 1.0 + wrc * wrc;
        EXPECT_NEAR(row.real, 1.0 / size, 1e-9) << row.frequency;
        EXPECT_NEAR(row.imaginary, -wrc / size, 1e-9) << row.frequency;
    }
}

// A POLY dimension above 3 is read as 3, and a PSpice form refuses a dimension that the line
// cannot hold before it allocates anything.
TEST_F(ControlledCircuit, PolynomialDimensionsAreBounded) {
    T_Run plain = runText("dimension", "V1 1 0 1\nE1 2 0 POLY(4) 1 0 1 0 1 0 0 1 1 1\n"
                                       "R2 2 0 1k\n.OP\n");
    ASSERT_EQ(plain.status, 0) << plain.out;
    EXPECT_TRUE(contains(plain.out, "E1: polynomial dimension 4 must be less or equal to 3 (set "
                                    "to 3)\n"))
        << plain.out;
    EXPECT_NEAR(node("2"), 3.0, 1e-9) << mOp;
    T_Run pspice = runText("huge", ".FLAVOR PSPICE\nV1 1 0 1\nE1 2 0 POLY(100000) 1 0 1\n"
                                   "R2 2 0 1k\n.OP\n");
    EXPECT_EQ(pspice.status, 1);
    EXPECT_TRUE(contains(pspice.err, "E1: expected 32767 pairs of controlling nodes\n"))
        << pspice.err;
}

} // namespace
