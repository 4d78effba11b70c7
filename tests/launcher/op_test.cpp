// Operating points run end to end: netlists through the batch launcher, read back from the
// operating-point file written beside them, some against ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "op_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

class OperatingPointRun : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", mDirectory.path().c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    std::string path(const std::string &inName) const { return mDirectory / inName; }

    // Writes the netlist under its own name (the preprocessed copy of a netlist rewritten within
    // the same second would be taken as current) and runs its operating point.
    T_Run run(const std::string &inName, const std::string &inNetlist) {
        writeFile(path(inName + ".cir"), inNetlist);
        return runLauncher(mDirectory.path(), {"-b", "-o", path(inName + ".cir")});
    }

    std::string opFile(const std::string &inName) const { return readFile(path(inName + ".op")); }

    ScratchDir mDirectory;
};

const std::string kDivider = "* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n";

TEST_F(OperatingPointRun, DividerListsItsBiasPoint) {
    T_Run result = run("divider", kDivider + ".OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Operating point analysis completed (converged).\n"),
              std::string::npos)
        << result.out;
    std::string op = opFile("divider");
    for (const char *line : {"* Operating point information at 27 \xb0"
                             "C\n",
                             "* Initial state obtained by resetting everything to zero\n",
                             "* Convergence obtained with logarithmic damping heuristics\n",
                             "Analog nodes:\n\n    IN   =  5.0000000e+00 V.\n"
                             "    OUT  =  3.7500000e+00 V.\n",
                             "Voltage sources:\n\n    V1                   =  5.0000000e+00 V, "
                             "-1.2500000e-03 A,  6.250e-03 W.\n",
                             "\nEND_USE_OP_TAG\n"})
        EXPECT_NE(op.find(line), std::string::npos) << line << "\n" << op;
}

TEST_F(OperatingPointRun, EveryHeuristicConvergesAndIsNamedInTheFile) {
    struct Case {
        const char *mCode;
        const char *mDescription;
    } cases[] = {{"-4", "logarithmic damping"},
                 {"-1", "nu norm reducing"},
                 {"0", "linear damping"},
                 {"-2", "gauss damping"},
                 {"1", "delta-v damping"}};
    for (const Case &c : cases) {
        std::string name = "heuristics" + std::to_string(&c - cases);
        T_Run result = run(name, kDivider + ".OP HEURISTICS=" + c.mCode + "\n.END\n");
        EXPECT_EQ(result.status, 0) << c.mCode << "\n" << result.out;
        std::string op = opFile(name);
        EXPECT_NE(
            op.find(std::string("* Convergence obtained with ") + c.mDescription + " heuristics\n"),
            std::string::npos)
            << op;
        EXPECT_EQ(nodeVoltage(op, "OUT"), 3.75) << c.mCode;
    }
    // The delta-v heuristics also names its step: a tenth of the sources' range by default.
    EXPECT_NE(opFile("heuristics4").find("*                      with delta-v=0.5\n"),
              std::string::npos);
}

// A node reached only through capacitors gets 1/GMINDC (1e12 ohms) to ground: 1 pA pushed
// into it sets it at 1 V.
TEST_F(OperatingPointRun, NodeBehindCapacitorsHasItsForcedPathToGround) {
    T_Run result = run("floating", "* floating\nV1 IN 0 5\nR1 IN A 1k\nC1 A F 1p\nC2 F 0 1p\n"
                                   "I1 0 F 1p\n.OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("WARNING: less than two DC connections for node 'F'\n"),
              std::string::npos)
        << result.out;
    std::string op = opFile("floating");
    EXPECT_NEAR(nodeVoltage(op, "F"), 1.0, 1e-6) << op;
    EXPECT_EQ(nodeVoltage(op, "A"), 5.0) << op;
    // The batch run's report keeps the load's messages after the analysis.
    EXPECT_NE(readFile(path("floating.rpt"))
                  .find("\tFor operating point analyse, a 1e+12 Ohms resistor (1/GMINDC) will be "
                        "added between node 'F' and Ground\n"),
              std::string::npos);
}

TEST_F(OperatingPointRun, LoopOfVoltageSourcesIsReportedSingular) {
    T_Run result = run("loop", "* loop\nV1 A 0 5\nV2 A 0 3\nR1 A 0 1k\n.OP\n.END\n");
    EXPECT_NE(result.status, 0);
    // The message names one of the two sources' branch unknowns.
    const std::string before = "Unable to solve the network, ";
    const std::string after = " seems to be totally high impedance (matrix is singular)...";
    size_t at = result.out.find(before);
    ASSERT_NE(at, std::string::npos) << result.out;
    size_t end = result.out.find(after, at);
    ASSERT_NE(end, std::string::npos) << result.out;
    std::string unknown = result.out.substr(at + before.size(), end - at - before.size());
    EXPECT_TRUE(unknown == "V1" || unknown == "V2") << unknown;
    EXPECT_NE(result.out.find("Operating point analysis failed (could not converge).\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(opFile("loop").find("* ERROR: none of the heuristics could achieve convergence.\n"),
              std::string::npos);
}

// .NODESET pulls its node only while the first iteration is loaded: the divider starts with
// 500 S against 1 V on OUT and still ends exactly on its solution; a latch is steered into the
// state asked for.
TEST_F(OperatingPointRun, NodesetActsOnTheFirstIterationOnly) {
    T_Run result = run("nodeset", kDivider + ".NODESET V(OUT)=1\n.OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Iteration    1, residual  5.000e+02 on OUT\n"
                              "Iteration    2, residual  4.680e-03 on OUT\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(nodeVoltage(opFile("nodeset"), "OUT"), 3.75);

    const std::string latch = "* latch\nVDD VDD 0 5\n"
                              "M1 Q QB 0 0 NM W=10u L=1u\nM2 Q QB VDD VDD PM W=20u L=1u\n"
                              "M3 QB Q 0 0 NM W=10u L=1u\nM4 QB Q VDD VDD PM W=20u L=1u\n"
                              ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02\n"
                              ".MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=50u LAMBDA=0.02\n"
                              ".OP HEURISTICS=-1\n";
    for (int high : {0, 1}) {
        std::string name = "latch" + std::to_string(high);
        ASSERT_EQ(run(name, latch + ".NODESET V(Q)=" + std::to_string(5 * high) +
                                " V(QB)=" + std::to_string(5 * (1 - high)) + "\n.END\n")
                      .status,
                  0);
        std::string op = opFile(name);
        EXPECT_NEAR(nodeVoltage(op, "Q"), 5.0 * high, 1e-6) << op;
        EXPECT_NEAR(nodeVoltage(op, "QB"), 5.0 * (1 - high), 1e-6) << op;
    }
}

// .IC holds its node through 500 S in every iteration, so the divider settles a few
// microvolts off the forced value.
TEST_F(OperatingPointRun, InitialConditionForcesThroughItsConductance) {
    ASSERT_EQ(run("ic", kDivider + ".IC V(OUT)=2\n.OP\n.END\n").status, 0);
    double forced = (5.0 / 1e3 + 500.0 * 2.0) / (1.0 / 1e3 + 1.0 / 3e3 + 500.0);
    std::string op = opFile("ic");
    EXPECT_NEAR(nodeVoltage(op, "OUT"), forced, 1e-7) << op;
    EXPECT_NEAR(sourceCurrent(op, "V1"), -(5.0 - forced) / 1e3, 1e-10) << op;
}

TEST_F(OperatingPointRun, UseopStartsFromAWrittenFile) {
    // Without a file the first run starts from zero; the second reads the first run's file,
    // starts on the solution and keeps the first file as the backup.
    std::string netlist = kDivider + ".USEOP\n.OP\n.END\n";
    ASSERT_EQ(run("again", netlist).status, 0);
    std::string first = opFile("again");
    EXPECT_NE(first.find("* Initial state obtained by resetting everything to zero\n"),
              std::string::npos)
        << first;
    T_Run second = runLauncher(mDirectory.path(), {"-b", "-o", path("again.cir")});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("Iteration    1, residual  0.000e+00"), std::string::npos)
        << second.out;
    EXPECT_NE(opFile("again").find("* Initial state loaded from previous operating point file '" +
                                   path("again.op") + "'\n"),
              std::string::npos);
    EXPECT_EQ(readFile(path("again.bop")), first);

    // A named file is read up to its end tag: OUT at 3 V leaves 1 mA unbalanced on it.
    std::string edited = first;
    edited.replace(edited.find("3.7500000e+00"), 13, "3.0000000e+00");
    writeFile(path("start.op"), edited + "    OUT  =  9.0000000e+00 V.\n");
    T_Run given = run("given", kDivider + ".USEOP " + path("start.op") + "\n.OP\n.END\n");
    ASSERT_EQ(given.status, 0) << given.out;
    EXPECT_NE(given.out.find("Iteration    1, residual  1.000e-03 on OUT\n"), std::string::npos)
        << given.out;
    std::string op = opFile("given");
    EXPECT_NE(op.find("* Initial state loaded from specified operating point file '" +
                      path("start.op") + "'\n"),
              std::string::npos)
        << op;
    EXPECT_EQ(nodeVoltage(op, "OUT"), 3.75);
}

TEST_F(OperatingPointRun, DiodeCurrentIsTheExponentialLaw) {
    ASSERT_EQ(
        run("diode", "* diode\nV1 1 0 DC 0.7\nD1 1 0 DM\n.MODEL DM D IS=1e-14\n.OP\n.END\n").status,
        0);
    const double vt = 8.617086918058125e-5 * 300.15;
    const double expected = 1e-14 * std::expm1(0.7 / vt);
    // The listing prints eight digits.
    EXPECT_NEAR(-sourceCurrent(opFile("diode"), "V1"), expected, 1e-7 * expected);
}

// A diode through RS into breakdown and another forward, against ngspice (its Boltzmann
// constant differs in the fifth digit); the listed capacitance against ngspice's small-signal
// one at the same bias.
TEST_F(OperatingPointRun, DiodesAgreeWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit = "* diodes\nV1 1 0 DC 0.8\nR1 1 2 100\nD1 2 0 DM\n"
                                "V2 3 0 DC -10\nR2 3 4 1k\nD2 4 0 DM\n"
                                ".MODEL DM D IS=1e-14 RS=10 CJO=2p VJ=0.8 M=0.5 BV=8 IBV=1e-4 "
                                "N=1.2\n";
    ASSERT_EQ(run("diodes", circuit + ".OP\n.END\n").status, 0);
    std::string op = opFile("diodes");
    std::string reference = ngspice::runDeck(
        circuit + ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n.control\nset numdgt=12\nop\n"
                  "print v(2) v(4) i(v1) i(v2)\nac lin 1 1k 1k\nprint @d1[cd] @d2[cd]\n"
                  ".endc\n.end\n");
    auto near = [](double inOurs, double inTheirs) {
        EXPECT_NEAR(inOurs, inTheirs, 2e-3 * std::fabs(inTheirs));
    };
    near(nodeVoltage(op, "2"), ngspice::scalar(reference, "v(2)"));
    near(nodeVoltage(op, "4"), ngspice::scalar(reference, "v(4)"));
    near(sourceCurrent(op, "V1"), ngspice::scalar(reference, "i(v1)"));
    near(sourceCurrent(op, "V2"), ngspice::scalar(reference, "i(v2)"));
    EXPECT_LT(nodeVoltage(op, "4"), -8.0) << op;
    size_t second = op.find("\nD2 (DM");
    ASSERT_NE(second, std::string::npos) << op;
    near(valueAfter(op, "  IS   =", 2), ngspice::scalar(reference, "@d1[cd]"));
    near(valueAfter(op.substr(second), "  IS   =", 2), ngspice::scalar(reference, "@d2[cd]"));
}

const std::string kInverterModels = ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02\n"
                                    ".MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=50u LAMBDA=0.02\n";

std::string inverter(const std::string &inInput) {
    return "* inverter\nVDD VDD 0 5\nVIN IN 0 " + inInput +
           "\nM1 OUT IN 0 0 NM W=10u L=1u\nM2 OUT IN VDD VDD PM W=20u L=1u\n" + kInverterModels;
}

// The level-1 CMOS inverter's output at points of its transfer curve, one operating point
// each, against ngspice's DC sweep, within a thousandth of the supply.
TEST_F(OperatingPointRun, InverterAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    auto rows = ngspice::rows(ngspice::runDeck(
        inverter("0") + ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n.control\n"
                        "set numdgt=12\ndc VIN 0 5 0.1\nprint v(out)\n.endc\n.end\n"));
    ASSERT_EQ(rows.size(), 51u);
    for (int step : {0, 10, 15, 20, 22, 25, 28, 30, 40, 50}) {
        std::string input = std::to_string(step / 10) + "." + std::to_string(step % 10);
        std::string name = "inverter" + std::to_string(step);
        T_Run result = run(name, inverter(input) + ".OP\n.END\n");
        ASSERT_EQ(result.status, 0) << input << "\n" << result.out;
        ASSERT_NEAR(rows[step][0], step / 10.0, 1e-9);
        EXPECT_NEAR(nodeVoltage(opFile(name), "OUT"), rows[step][1], 5e-3) << "Vin " << input;
    }
}

// The device listing and the model dump that MODELINFO=YES adds, as the plug-ins print them.
TEST_F(OperatingPointRun, DeviceListingAndModelDump) {
    ASSERT_EQ(run("listing", inverter("2.2") + ".OP MODELINFO=YES\n.END\n").status, 0);
    std::string op = opFile("listing");
    const std::string dash =
        "* ----------------------------------------------------------------------\n";
    for (const std::string &block : std::vector<std::string>{
             "END_USE_OP_TAG\n\n\n" + dash + "* M model parameters\n" + dash +
                 "\nModel: NM, Level 1, Type: NMOS\n\n DC parameters\n"
                 "   PHI(T)  =          0.6,  VTO(T)  =          0.7,  KP(T)   =       0.0001\n",
             "\nModel: PM, Level 1, Type: PMOS\n\n",
             "   TOX     =        1e-07,  GAMMA   =       1.6685,  NSUB    =        1e+22\n",
             dash + "* (M) Mos transistors\n" + dash +
                 "\nOFF:    0\nSUB:    0\nLIN:    1\nSAT:    1\n\n"
                 "M1 (NM, type NMOS, model Level 1, region SAT, multiplicity = 1):\n"
                 "  Ids  =  1.22206e-03,  Vdsat=  1.50000e+00,  Vth  =  7.00000e-01\n"
                 "  Vds  =  4.31385e+00,  Vgs  =  2.20000e+00,  Vbs  =  0.00000e+00\n",
             "M2 (PM, type PMOS, model Level 1, region LIN, multiplicity = 1):\n"
             "  Ids  = -1.22206e-03,  Vdsat= -2.10000e+00,  Vth  = -7.00000e-01\n"})
        EXPECT_NE(op.find(block), std::string::npos) << block << "\n" << op;

    ASSERT_EQ(run("dump", "* diode\nV1 1 0 DC 0.7\nD1 1 0 DM\n.MODEL DM D IS=1e-14 RS=10\n"
                          ".OP MODELINFO=YES\n.END\n")
                  .status,
              0);
    op = opFile("dump");
    for (const std::string &block : std::vector<std::string>{
             dash + "* D model parameters\n" + dash +
                 "\nModel: DM, Type: D\n\n DC parameters\n"
                 "   IS      =  1.00000e-14,  ISW     =  0.00000e+00,  RS      =  1.00000e+01\n",
             dash + "* (D) Diodes\n" + dash + "\nD1 (DM, multiplicity = 1)\n  IS   = "})
        EXPECT_NE(op.find(block), std::string::npos) << block << "\n" << op;
}

// Levels 2 and 3 list their devices and dump their models as level 1 does, under their own
// names; a substrate doping below the intrinsic density is raised with the level's warning and
// the circuit loads.
TEST_F(OperatingPointRun, SpiceLevelsListTheirDevices) {
    struct Case {
        const char *mLevel;
        const char *mWarning;
        const char *mProcess;
    };
    const Case cases[] = {
        {"2", "model NM: given nsub is less than 1.45e+10. nsub is set to 1.45e+10.",
         "  nsub    =     1.45e+10\n"},
        {"3", "model NM: given nsub is less than 1.45e+16. Nsub is set to 1.45e+16.",
         "  NSUB    =     1.45e+16\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mLevel);
        std::string name = std::string("level") + c.mLevel;
        std::string level = c.mLevel;
        T_Run result =
            run(name, "* inverter\nVDD VDD 0 5\nVIN IN 0 2.2\nM1 OUT IN 0 0 NM W=10u L=1u\n"
                      "M2 OUT IN VDD VDD PM W=20u L=1u\n"
                      ".MODEL NM NMOS LEVEL=" +
                          level + " VTO=0.7 KP=100u NSUB=1e9\n.MODEL PM PMOS LEVEL=" + level +
                          " VTO=-0.7 KP=50u\n.OP MODELINFO=YES\n.END\n");
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(c.mWarning), std::string::npos) << result.out;
        std::string op = opFile(name);
        for (const std::string &block :
             {"\nModel: NM, Level " + level + ", Type: NMOS\n\n DC Parameters\n",
              "\nModel: PM, Level " + level + ", Type: PMOS\n\n", std::string(c.mProcess),
              "M1 (NM, type NMOS, model Level " + level + ", region ",
              "M2 (PM, type PMOS, model Level " + level + ", region "})
            EXPECT_NE(op.find(block), std::string::npos) << block << "\n" << op;
    }
}

} // namespace
