// Verilog-AMS modules of a netlist's Verilog section that drive and read analog nodes, run as a
// user runs them and checked against the analytic answers of their circuits.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "launcher/launch.h"
#include "launcher/op_file.h"
#include "launcher/result_file.h"

namespace {

class AnalogRuns : public testing::Test {
protected:
    // Runs the netlist with the analysis option in a directory of its own, since a unit is
    // compiled again only when its source is newer by a whole second; the launcher's exit
    // status.
    int run(const std::string &inNetlist, const char *inAnalysis) {
        mDirectory = std::make_unique<ScratchDir>();
        writeFile(file("c.cir"), "* analog modules\n" + inNetlist + ".END\n");
        mRun = runLauncher(mDirectory->path(), {"--no-wait", "-b", inAnalysis, file("c.cir")});
        return mRun.status;
    }

    std::string file(const char *inName) const { return *mDirectory / inName; }
    std::string output() const { return mRun.out + mRun.err; }
    std::string op() const { return readFile(file("c.op")); }
    std::vector<T_Row> column(const char *inName) const {
        return readColumn(file("c.tmf"), inName);
    }

    std::unique_ptr<ScratchDir> mDirectory;
    T_Run mRun;
};

const char kHeader[] = ">>> VERILOG\n`include \"disciplines.vams\"\n";

const char kResistor[] = "module res(p, n);\n  inout p, n;\n  electrical p, n;\n"
                         "  parameter real r = 1000.0;\n  analog I(p,n) <+ V(p,n)/r;\nendmodule\n";

// A 0 to 1 V step at 0 through 1 kOhm into the node A, steps of at most 1 ns.
const char kStep[] = "V1 IN 0 PWL(0 0 1p 1)\nR1 IN A 1k\n";
const char kTransient[] = ".TRAN 1n 3u\n.H 1n 1f 1n\n";

TEST_F(AnalogRuns, AContributionOfAFlowIsAResistorOfItsParameter) {
    const std::string branched = "module res(p, n);\n  inout p, n;\n  electrical p, n;\n"
                                 "  branch (p, n) b;\n  parameter real r = 2000.0;\n"
                                 "  analog I(b) <+ V(b)/r;\nendmodule\n";
    const struct {
        std::string mModule;
        const char *mInstance;
        double mCurrent;
    } cases[] = {
        {kResistor, "X1 A 0 RES\n", -1.0e-3},
        {kResistor, "X1 A 0 RES R = 3000\n", -1.0e-3 / 3.0},
        {branched, "X1 A 0 RES\n", -0.5e-3},
        // A branch of one net runs to the reference node.
        {"module res(p);\n  inout p;\n  electrical p;\n  branch (p) b;\n"
         "  analog I(b) <+ V(b)/4k;\nendmodule\n",
         "X1 A RES\n", -0.25e-3},
        // Two instances in series on a net of the module that instantiates them.
        {std::string(kResistor) + "module two(a, b);\n  inout a, b;\n  electrical a, b, m;\n"
                                  "  res r1(a, m);\n  res r2(m, b);\nendmodule\n",
         "X1 A 0 TWO\n", -0.5e-3},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(
            run(std::string("V1 A 0 1\n") + c.mInstance + kHeader + c.mModule + ">>> SPICE\n.OP\n",
                "-o"),
            0)
            << output();
        // The operating-point file prints eight digits.
        EXPECT_NEAR(sourceCurrent(op(), "V1"), c.mCurrent, 2.0e-8 * std::fabs(c.mCurrent))
            << c.mModule << c.mInstance;
        EXPECT_EQ(output().find("DC connections"), std::string::npos) << output();
    }
}

// 1 V through 1 kOhm into the probed branch: 1 mA flows through it, and the module makes its
// output that flow times a transresistance. A flow read between nets no contribution drives is
// a short; a flow a contribution drives reads as that contribution.
TEST_F(AnalogRuns, AFlowReadOnTheRightSideProbesTheBranch) {
    const char *ports = "module ccvs(p, n, o);\n  inout p, n, o;\n  electrical p, n, o;\n";
    const struct {
        std::string mBody;
        const char *mCircuit;
        double mOut;
        double mSource;
    } cases[] = {
        {"  analog V(o) <+ 1k*I(p,n);\n", "V1 IN 0 1\nR1 IN P 1k\n", 1.0, -1.0e-3},
        {"  analog V(o) <+ 1k*I(n,p);\n", "V1 IN 0 1\nR1 IN P 1k\n", -1.0, -1.0e-3},
        {"  branch (p, n) b;\n  analog V(o) <+ 2k*I(b);\n", "V1 IN 0 1\nR1 IN P 1k\n", 2.0,
         -1.0e-3},
        // The flow of a conductance of 1/3 mS under 1 V.
        {"  analog begin\n    I(p,n) <+ V(p,n)/3k;\n    V(o) <+ 3k*I(p,n);\n  end\n", "V1 P 0 1\n",
         1.0, -1.0e-3 / 3.0},
        // The flow into the module through its port.
        {"  analog begin\n    I(p,n) <+ V(p,n)/2k;\n    V(o) <+ 2k*I(<p>);\n  end\n", "V1 P 0 1\n",
         1.0, -0.5e-3},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(run(std::string(c.mCircuit) + "X1 P 0 O CCVS\nR2 O 0 1k\n" + kHeader + ports +
                          c.mBody + "endmodule\n>>> SPICE\n.OP\n",
                      "-o"),
                  0)
            << output();
        EXPECT_NEAR(nodeVoltage(op(), "O"), c.mOut, 1.0e-7) << c.mBody << op();
        EXPECT_NEAR(sourceCurrent(op(), "V1"), c.mSource, 1.0e-10) << c.mBody << op();
    }
}

// A ladder of five 1 kOhm conductances whose three inner ones join the elements of a bus in a
// loop: 0.2 mA under 1 V, and the bus's third element three steps down.
TEST_F(AnalogRuns, AContributionInALoopReachesEachElementOfABus) {
    const char *loops[] = {
        "  genvar i;\n  analog begin\n    for (i = 0; i < 3; i = i + 1)\n",
        "  integer i;\n  analog begin\n    for (i = 2; i >= 0; i = i - 1)\n",
    };
    for (const char *loop : loops) {
        ASSERT_EQ(run(std::string("V1 A 0 1\nX1 A 0 O LADDER\n") + kHeader +
                          "module ladder(p, n, o);\n  inout p, n, o;\n  electrical p, n, o;\n"
                          "  electrical [0:3] b;\n" +
                          loop +
                          "      I(b[i], b[i+1]) <+ V(b[i], b[i+1])/1k;\n"
                          "    I(p, b[0]) <+ V(p, b[0])/1k;\n    I(b[3], n) <+ V(b[3], n)/1k;\n"
                          "    V(o) <+ V(b[2]);\n  end\nendmodule\n>>> SPICE\n.OP\n",
                      "-o"),
                  0)
            << output();
        EXPECT_NEAR(sourceCurrent(op(), "V1"), -0.2e-3, 1.0e-11) << loop << op();
        EXPECT_NEAR(nodeVoltage(op(), "O"), 0.4, 1.0e-7) << loop << op();
    }
}

TEST_F(AnalogRuns, AFlowOfTheDerivativeChargesAsACapacitor) {
    ASSERT_EQ(run(std::string(kStep) + "X1 A 0 CAP\n" + kHeader +
                      "module cap(p, n);\n  inout p, n;\n  electrical p, n;\n"
                      "  parameter real c = 1n;\n  analog I(p,n) <+ c*ddt(V(p,n));\nendmodule\n"
                      ">>> SPICE\n.PRINT TRAN V(A)\n" +
                      kTransient,
                  "-t"),
              0)
        << output();
    std::vector<T_Row> a = column("V(A)");
    ASSERT_GT(a.size(), 100u);
    for (double t : {0.5e-6, 1.0e-6, 2.0e-6}) {
        double expected = 1.0 - std::exp(-t / 1.0e-6);
        EXPECT_NEAR(valueAt(a, t), expected, 0.005 * expected) << t;
    }
}

// In the frequency domain the module is the RC low-pass: 1 / (1 + j w RC).
TEST_F(AnalogRuns, AFlowOfTheDerivativeFiltersAsACapacitorInTheFrequencyDomain) {
    ASSERT_EQ(run(std::string("V1 IN 0 DC 0 AC 1\nR1 IN A 1k\nX1 A 0 CAP\n") + kHeader +
                      "module cap(p, n);\n  inout p, n;\n  electrical p, n;\n"
                      "  parameter real c = 1n;\n  analog I(p,n) <+ c*ddt(V(p,n));\nendmodule\n"
                      ">>> SPICE\n.AC DEC 1 10k 1MEG\n.TRACE AC V(A)\n",
                  "-a"),
              0)
        << output();
    std::vector<T_ComplexRow> rows = readComplexColumn(file("c.amf"), "V(A)");
    ASSERT_EQ(rows.size(), 3u);
    for (const T_ComplexRow &row : rows) {
        double wrc = 2.0 * M_PI * row.frequency * 1.0e-6;
        double size = 1.0 + wrc * wrc;
        EXPECT_NEAR(row.real, 1.0 / size, 1e-6) << row.frequency;
        EXPECT_NEAR(row.imaginary, -wrc / size, 1e-6) << row.frequency;
    }
}

TEST_F(AnalogRuns, APotentialOfTheIntegralRampsWithTheInput) {
    ASSERT_EQ(run(std::string("V1 IN 0 1\nX1 IN OUT INTEG\n") + kHeader +
                      "module integ(in, out);\n  inout in, out;\n  electrical in, out;\n"
                      "  analog V(out) <+ 1e6*idt(V(in), 0);\nendmodule\n>>> SPICE\n"
                      ".TRAN 1n 3u\n.H 1n 1f 1n\n.PRINT TRAN V(OUT)\n",
                  "-t"),
              0)
        << output();
    std::vector<T_Row> out = column("V(OUT)");
    ASSERT_GT(out.size(), 100u);
    EXPECT_NEAR(valueAt(out, 0.0), 0.0, 1.0e-9);
    EXPECT_NEAR(valueAt(out, 2.0e-6), 2.0, 0.02);
}

// A comparator on the charging node: its output steps when the node rises through 0.5 V, at
// RC ln 2, whether a cross event sets it or an if chooses between two contributions.
TEST_F(AnalogRuns, TheComparatorsOutputStepsAtTheCrossing) {
    const char *bodies[] = {
        "  real s;\n  analog begin\n    @(cross(V(in) - 0.5, +1, 1n, 1m)) s = 1.0;\n"
        "    V(out) <+ s;\n  end\n",
        "  analog begin\n    if (V(in) > 0.5)\n      V(out) <+ 1.0;\n    else\n"
        "      V(out) <+ 0.0;\n    @(initial_step) $display(\"start at %g\", V(in));\n  end\n",
    };
    for (const char *body : bodies) {
        ASSERT_EQ(run(std::string(kStep) + "C1 A 0 1n\nX1 A OUT CMP\n" + kHeader +
                          "module cmp(in, out);\n  inout in, out;\n  electrical in, out;\n" + body +
                          "endmodule\n>>> SPICE\n.PRINT TRAN V(OUT)\n" + kTransient,
                      "-t"),
                  0)
            << output();
        std::vector<double> crossings = risingCrossings(column("V(OUT)"), 0.5);
        ASSERT_EQ(crossings.size(), 1u) << body;
        EXPECT_NEAR(crossings[0], 1.0e-6 * std::log(2.0), 2.0e-9) << body;
    }
    EXPECT_NE(readFile(file("c.rpt")).find("start at 0"), std::string::npos)
        << "a display of analog code runs at the operating point";
}

// A switch: a conductance of 1 mS while the control is above 0.5 V, no flow at all before.
TEST_F(AnalogRuns, AContributionUnderAnIfFlowsOnlyWhileItsConditionHolds) {
    ASSERT_EQ(run(std::string("V1 A 0 1\nR1 A B 1k\nVC CTL 0 PWL(0 0 1u 0 1.001u 1)\n"
                              "X1 CTL B 0 SW\n") +
                      kHeader +
                      "module sw(ctl, p, n);\n  inout ctl, p, n;\n  electrical ctl, p, n;\n"
                      "  analog if (V(ctl) > 0.5) I(p, n) <+ V(p, n)/1k;\nendmodule\n"
                      ">>> SPICE\n.TRAN 10n 2u\n.PRINT TRAN V(B)\n",
                  "-t"),
              0)
        << output();
    std::vector<T_Row> b = column("V(B)");
    EXPECT_NEAR(valueAt(b, 0.5e-6), 1.0, 1.0e-6);
    EXPECT_NEAR(valueAt(b, 1.5e-6), 0.5, 1.0e-6);
}

// A top-level module: a signal-flow net driven from a real of digital code, read back by it.
TEST_F(AnalogRuns, ADigitalProcessReadsThePotentialItsValueDrives) {
    ASSERT_EQ(run(std::string("R1 X 0 1k\n") + kHeader +
                      "module main;\n  real value;\n  voltage out;\n"
                      "  analog V(out) <+ abs(value);\n  initial begin\n    value = -2.0;\n"
                      "    #1 $display(\"out %g\", V(out));\n  end\nendmodule\n>>> SPICE\n"
                      ".TRAN 0.1n 5n\n",
                  "-t"),
              0)
        << output();
    EXPECT_NE(readFile(file("c.rpt")).find("out 2\n"), std::string::npos)
        << readFile(file("c.rpt"));
}

TEST_F(AnalogRuns, ACrossingWakesAVerilogProcess) {
    ASSERT_EQ(run(std::string(kStep) + "C1 A 0 1n\nX1 A WATCH\n" + kHeader +
                      "`timescale 1ns/1ps\nmodule watch(in);\n  inout in;\n  electrical in;\n"
                      "  always @(cross(V(in) - 0.5, +1, 1n, 1m))\n"
                      "    $display(\"crossed at %0d\", $time);\nendmodule\n>>> SPICE\n" +
                      kTransient,
                  "-t"),
              0)
        << output();
    std::string report = readFile(file("c.rpt"));
    size_t at = report.find("crossed at ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_NEAR(std::stod(report.substr(at + 11)), 693.0, 1.0);
    EXPECT_EQ(report.find("crossed at ", at + 1), std::string::npos) << "one rising crossing";
}

// Each module is refused at its line of the netlist (the module's text starts at line 6) and
// the run fails.
TEST_F(AnalogRuns, ModulesTheCompilerCannotBuildFailTheRunAtTheirLine) {
    const char *ports = "module m(p, n);\n  inout p, n;\n  electrical p, n;\n";
    const struct {
        std::string mModule;
        const char *mMessage;
    } cases[] = {
        {std::string(ports) + "  branch (p, p) b1;\n  analog I(p,n) <+ V(p,n);\nendmodule\n",
         "(9): Illegal branch terminal 'p' for branch 'b1'."},
        {std::string("nature Bad\n  units = \"V\";\n  access = VB;\n  abstol = 1e-6;\n"
                     "  blowup = 5;\nendnature\n") +
             ports + "  analog I(p,n) <+ V(p,n);\nendmodule\n",
         "(6): not yet supported attribute"},
        {std::string(ports) + "  analog I(p,n) <+ ddt(V(p,n), 1.0);\nendmodule\n",
         "(9): only one argument is currently supported  ddt(expr)"},
        {std::string(ports) + "  real s;\n  analog begin\n    @(timer(1n)) s = 1.0;\n"
                              "    I(p,n) <+ s;\n  end\nendmodule\n",
         "(11): not yet supported analog event expression"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            run(std::string("V1 A 0 1\nX1 A 0 M\n") + kHeader + c.mModule + ">>> SPICE\n.OP\n",
                "-o"),
            1)
            << c.mMessage;
        std::string expected = file("c.cir") + c.mMessage;
        EXPECT_NE(readFile(file("c.rpt")).find(expected), std::string::npos)
            << expected << "\n"
            << readFile(file("c.rpt"));
    }
}

} // namespace
