// The U52, switch, relaxation, ST level 3, MM9, EKV, ACM and AMS MOS models and relaxation mode run
// by the launcher: transfer points against the models' equations worked by hand and, where U52
// reduces to level 1, against ngspice; inverters and common-source stages of the compact models
// through every analysis, with and without the transient bypass; relaxation mode against the same
// transient without it, and the circuits it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

class MosModels : public CircuitTest {
protected:
    T_Run run(const char *inOption, const std::string &inCircuit) {
        std::string netlist = write("circuit.cir", "* circuit\n" + inCircuit + ".END\n");
        return runLauncher(mDirectory, {"-b", inOption, netlist});
    }

    std::vector<T_Row> column(const char *inExtension, const char *inName) {
        return readColumn(mDirectory + "/circuit." + inExtension, inName);
    }

    // The transient of a circuit (GEAR) run with and without .RELAX: every named column equal
    // within 1e-3 VDD (3 V) at every point. The plain run's columns are returned.
    std::vector<std::vector<T_Row>> expectSameRelaxed(const std::string &inCircuit,
                                                      const std::vector<const char *> &inNames) {
        std::vector<std::vector<T_Row>> plain;
        T_Run reference = run("-t", inCircuit);
        EXPECT_EQ(reference.status, 0) << reference.out << reference.err;
        for (const char *name : inNames)
            plain.push_back(column("tmf", name));
        T_Run relaxed = run("-t", inCircuit + ".RELAX\n");
        EXPECT_EQ(relaxed.status, 0) << relaxed.out << relaxed.err;
        for (size_t k = 0; k < inNames.size(); k++) {
            std::vector<T_Row> rows = column("tmf", inNames[k]);
            EXPECT_EQ(rows.size(), plain[k].size()) << inNames[k];
            EXPECT_GT(rows.size(), 10u) << inNames[k];
            for (size_t i = 0; i < rows.size() && i < plain[k].size(); i++)
                EXPECT_NEAR(rows[i].value, plain[k][i].value, 3e-3) << inNames[k] << rows[i].time;
        }
        return plain;
    }
};

std::string relaxModels(const char *inLevel) {
    return std::string(".MODEL NM NMOS LEVEL=") + inLevel +
           " VTO=0.7 KP=100u\n.MODEL PM PMOS LEVEL=" + inLevel + " VTO=-0.7 KP=50u\n";
}

// One U52 NMOS with drain held at 3 V: zero below VTO, then KP W/L (VGS - VTO)^2 / 2 (1 + 0.01
// VDS); the PMOS card at mirrored voltages gives the negated current.
TEST_F(MosModels, U52DrainCurrentFollowsTheSquareLaw) {
    for (int p : {1, -1}) {
        SCOPED_TRACE(p);
        std::string sign = p > 0 ? "" : "-";
        std::string circuit = "VD D 0 " + sign + "3\nVG G 0 0\nM1 D G 0 0 MU W=10u L=1u\n" +
                              ".MODEL MU " + (p > 0 ? "NMOS" : "PMOS") + " LEVEL=U52 VTO=" + sign +
                              "0.7 KP=100u\n.DC VG 0 " + sign + "3 " + sign + "0.5\n" +
                              ".PRINT DC I(VD)\n";
        T_Run result = run("-d", circuit);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        std::vector<T_Row> rows = column("dmf", "I(VD)");
        ASSERT_EQ(rows.size(), 7u);
        for (const T_Row &row : rows) {
            double vgst = std::fmax(p * row.time - 0.7, 0.0);
            double ids = 1e-4 * 10.0 * vgst * vgst / 2.0 * 1.03;
            // The source delivers the drain current.
            EXPECT_NEAR(-row.value, p * ids, 1e-9 * ids + 1e-11) << row.time;
        }
    }
}

// A U52 CMOS inverter without body effect is a level-1 inverter: its transfer curve against
// ngspice's.
TEST_F(MosModels, U52InverterAgreesWithLevelOneInNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string devices = "VDD VDD 0 5\nVIN IN 0 0\nM1 OUT IN 0 0 NM W=10u L=1u\n"
                                "M2 OUT IN VDD VDD PM W=20u L=1u\n.DC VIN 0 5 0.25\n";
    T_Run result =
        run("-d", devices + ".MODEL NM NMOS LEVEL=U52 VTO=0.7 KP=100u\n"
                            ".MODEL PM PMOS LEVEL=U52 VTO=-0.7 KP=50u\n.PRINT DC V(OUT)\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> curve = column("dmf", "V(OUT)");
    auto rows = ngspice::rows(
        ngspice::runDeck("* inverter\n" + devices +
                         ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.01\n"
                         ".MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=50u LAMBDA=0.01\n"
                         ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n"
                         ".control\nset numdgt=12\nrun\nprint v(out)\n.endc\n.end\n"));
    ASSERT_EQ(curve.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_NEAR(curve[i].value, rows[i][1], 1e-4) << rows[i][0];
}

// AMS without mobility reduction, velocity saturation and weak-inversion slope is level 2 in
// strong inversion: the current of a drain 5 mV above the source against ngspice's, at two bulk
// voltages, and the PMOS card at mirrored voltages.
TEST_F(MosModels, AmsInStrongInversionAgreesWithLevelTwoInNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string card = " VTO=0.8 KP=5e-5 GAMMA=0.5 PHI=0.7 NSUB=1e16 TOX=2e-8 XJ=2e-7 "
                             "UCRIT=1e12 VMAX=1e7 NFS=0";
    for (const char *vb : {"0", "-1"}) {
        SCOPED_TRACE(vb);
        const std::string devices = std::string("VD D 0 5m\nVG G 0 0\nVB B 0 ") + vb +
                                    "\nM1 D G 0 B MA W=10u L=2u\n.DC VG 3.5 5 0.5\n";
        auto rows = ngspice::rows(
            ngspice::runDeck("* level 2\n" + devices + ".MODEL MA NMOS LEVEL=2 LAMBDA=1e-9" + card +
                             "\n.options reltol=1e-7 abstol=1e-16 vntol=1e-10\n"
                             ".control\nset numdgt=12\nrun\nprint i(vd)\n.endc\n.end\n"));
        ASSERT_EQ(rows.size(), 4u);
        for (int p : {1, -1}) {
            std::string mirrored = devices;
            if (p < 0)
                mirrored = std::string("VD D 0 -5m\nVG G 0 0\nVB B 0 ") +
                           (vb[0] == '0' ? "0" : "1") +
                           "\nM1 D G 0 B MA W=10u L=2u\n.DC VG -3.5 -5 -0.5\n";
            T_Run result = run(
                "-d", mirrored + ".MODEL MA " + (p > 0 ? "NMOS" : "PMOS") + " LEVEL=AMS" +
                          (p > 0 ? card : " VTO=-0.8" + card.substr(8)) + "\n.PRINT DC I(VD)\n");
            ASSERT_EQ(result.status, 0) << result.out << result.err;
            std::vector<T_Row> currents = column("dmf", "I(VD)");
            ASSERT_EQ(currents.size(), rows.size());
            for (size_t i = 0; i < rows.size(); i++)
                EXPECT_NEAR(p * currents[i].value, rows[i][1], 1e-5 * std::fabs(rows[i][1]))
                    << p << " " << rows[i][0];
        }
    }
}

// Switches of W/L 10, RON 1k (100 ohm when on), TRW 0.5 in dividers with 1 kohm: off, half way
// through the window, on; the PMOS switch conducts with its gate 1 V below its source. Off, the
// solver's minimum conductances (a few pS) join GOFF.
TEST_F(MosModels, SwitchDividersGiveTheWindowsConductances) {
    const std::string nmos = "VIN IN 0 1\nRL IN OUT 1k\nVG G 0 0\nM1 OUT G 0 0 MS W=10u L=1u\n"
                             ".MODEL MS NMOS LEVEL=SWITCH VTO=1 RON=1k TRW=0.5\n"
                             ".DC VG 0 2.5 1.25\n.PRINT DC V(OUT)\n";
    ASSERT_EQ(run("-d", nmos).status, 0);
    std::vector<T_Row> rows = column("dmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 3u);
    auto divider = [](double inG) { return 1.0 / (1.0 + 1e3 * inG); };
    EXPECT_NEAR(rows[0].value, divider(1e-12), 1e-8);
    EXPECT_NEAR(rows[1].value, divider(1e-12 + 5e-3), 1e-9);
    EXPECT_NEAR(rows[2].value, divider(1e-12 + 1e-2), 1e-9);

    const std::string pmos = "VDD VDD 0 3\nVG G 0 3\nM1 OUT G VDD VDD MP W=10u L=1u\n"
                             "RL OUT 0 1k\n.MODEL MP PMOS LEVEL=0 VTO=-1 RON=1k TRW=0.5\n"
                             ".DC VG 1.5 2 0.5\n.PRINT DC V(OUT)\n";
    ASSERT_EQ(run("-d", pmos).status, 0);
    rows = column("dmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].value, 3.0 * 1e3 / (1e3 + 1.0 / (1e-2 + 1e-12)), 1e-9);
    EXPECT_NEAR(rows[1].value, 3.0 * 1e3 / (1e3 + 1e12), 1e-8);
}

// A card whose lateral diffusion eats up the drawn length has no channel: the load says so.
TEST_F(MosModels, ChannelWithoutLengthFailsTheLoad) {
    T_Run result = run("-o", "VD D 0 1\nM1 D D 0 0 MU W=10u L=1u\n"
                             ".MODEL MU NMOS LEVEL=U52 LD=0.6u\n.OP\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE((result.out + result.err).find("M1: effective channel size is not positive"),
              std::string::npos)
        << result.out << result.err;
}

// Three inverters with RC loads from a pulse: every printed node voltage of the relaxation
// mode run equals the run without it (both GEAR), with level 1 and with the relaxation model.
TEST_F(MosModels, RelaxationModeReachesTheSameStates) {
    const std::string chain =
        "VDD VDD 0 3\nVIN IN 0 PULSE(0 3 2n 1n 1n 10n 40n)\n"
        "MN1 A IN 0 0 NM W=4u L=1u\nMP1 A IN VDD VDD PM W=8u L=1u\nRA A A2 1k\nCA A2 0 20f\n"
        "MN2 B A2 0 0 NM W=4u L=1u\nMP2 B A2 VDD VDD PM W=8u L=1u\nRB B B2 1k\nCB B2 0 20f\n"
        "MN3 C B2 0 0 NM W=4u L=1u\nMP3 C B2 VDD VDD PM W=8u L=1u\nCC C 0 20f\n"
        ".IC V(A)=3 V(B)=0\n.METHOD GEAR\n.TRAN 0.1n 30n\n.PRINT TRAN V(A) V(B2) V(C)\n";
    for (const char *level : {"1", "RELAX"}) {
        SCOPED_TRACE(level);
        std::vector<std::vector<T_Row>> plain =
            expectSameRelaxed(chain + relaxModels(level), {"V(A)", "V(B2)", "V(C)"});
        // The chain switched: the last stage follows the input's pulse.
        ASSERT_EQ(plain.size(), 3u);
        ASSERT_FALSE(plain[2].empty());
        EXPECT_GT(plain[2].back().value, 2.5);
    }
}

// The same chain written from its last stage back, so that the signal-flow order moves every
// node, with slower stages, voltage-controlled sources, a formula that reads its own output
// through a divider (its slopes must follow the nodes, or Newton diverges), and .IC against
// the chain's resting state: every output still names the node it named.
TEST_F(MosModels, RelaxationRenumberingKeepsEveryNodeReference) {
    const std::string chain =
        "MN3 C B2 0 0 NM W=4u L=1u\nMP3 C B2 VDD VDD PM W=8u L=1u\nCC C 0 20f\n"
        "RB B B2 1k\nCB B2 0 1p\nMN2 B A2 0 0 NM W=4u L=1u\nMP2 B A2 VDD VDD PM W=8u L=1u\n"
        "RA A A2 1k\nCA A2 0 1p\nMN1 A IN 0 0 NM W=4u L=1u\nMP1 A IN VDD VDD PM W=8u L=1u\n"
        "EB EO 0 B2 0 0.5\nRE EO 0 1k\nGA 0 GO A 0 1m\nRG GO 0 1k\n"
        "EF FO 0 VALUE={-4*V(FM)}\nRF1 FO FM 1k\nRF2 FM A2 1k\n"
        "VDD VDD 0 3\nVIN IN 0 PULSE(0 3 12n 1n 1n 10n 40n)\n"
        ".IC V(A)=0 V(B)=3\n.NODESET V(C)=0\n.METHOD GEAR\n.TRAN 0.1n 30n\n"
        ".PRINT TRAN V(A) V(B2) V(C) V(EO) V(GO) V(FO) V(A2)\n";
    for (const char *level : {"1", "RELAX"}) {
        SCOPED_TRACE(level);
        std::vector<std::vector<T_Row>> plain =
            expectSameRelaxed(chain + relaxModels(level),
                              {"V(A)", "V(B2)", "V(C)", "V(EO)", "V(GO)", "V(FO)", "V(A2)"});
        ASSERT_EQ(plain.size(), 7u);
        ASSERT_FALSE(plain[0].empty());
        // .IC holds A low at the start, A rises before the pulse; the sources follow their
        // controlling nodes, the formula its divider: FO = -2/3 V(A2).
        EXPECT_NEAR(plain[0].front().value, 0.0, 1e-3);
        EXPECT_NEAR(plain[4].front().value, 0.0, 1e-3);
        EXPECT_NEAR(plain[3].front().value, 1.5, 1e-3);
        for (const T_Row &row : plain[0]) {
            if (row.time > 10e-9 && row.time < 12e-9) {
                EXPECT_GT(row.value, 1.5) << row.time;
            }
        }
        for (size_t i = 0; i < plain[5].size(); i++)
            EXPECT_NEAR(plain[5][i].value, -2.0 / 3.0 * plain[6][i].value, 1e-6);
    }
}

// An operating point that does not converge (one iteration, no other heuristics) fails in
// relaxation mode as it does without it: the message and exit status 1.
TEST_F(MosModels, RelaxationModeFailsAnOperatingPointThatDoesNotConverge) {
    const std::string circuit = "VDD VDD 0 3\nVIN IN 0 1.5\n"
                                "MN1 A IN 0 0 NM W=4u L=1u\nMP1 A IN VDD VDD PM W=8u L=1u\n"
                                "MN2 B A 0 0 NM W=4u L=1u\nMP2 B A VDD VDD PM W=8u L=1u\n" +
                                relaxModels("1") + ".OP MAXITER=1 TRYALL=NO\n";
    for (const char *mode : {"", ".RELAX\n"}) {
        SCOPED_TRACE(mode);
        T_Run result = run("-o", circuit + mode);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.out.find("Operating point analysis failed (could not converge)."),
                  std::string::npos)
            << result.out << result.err;
    }
}

// The circuits relaxation mode refuses: the reason, the loader's error and exit status 1.
TEST_F(MosModels, RelaxationModeRefusesWhatItCannotSolve) {
    struct Case {
        const char *mWhat;
        const char *mLines;
        const char *mReason;
    };
    const Case cases[] = {
        {"diode", "D1 A 0 DM\n.MODEL DM D\n",
         "the .RELAX algorithm cannot be used with circuits containing diodes."},
        {"JFET", "J1 A A 0 JM\n.MODEL JM NJF\n",
         "the .RELAX algorithm cannot be used with circuits containing JFETs."},
        {"inductor", "L1 A 0 1u\n",
         "the .RELAX algorithm cannot be used with circuits containing inductors."},
        {"BJT", "Q1 A A 0 QM\n.MODEL QM NPN\n",
         "the .RELAX algorithm cannot be used with circuits containing BJTs."},
        {"floating source", "V2 A B 1\nRB B 0 1k\n",
         "the .RELAX algorithm cannot be used with floating voltage sources (V2)."},
        {"clock on a source's node", "V2 CK 0 1\nRC CK 0 1k\n.CLK CK 0 0 500 1 .REP 1000\n",
         "circuit is not compatible with the .RELAX algorithm."},
        {"two sources on one node", "V2 VDD 0 3\n",
         "internal error while building data structures for relaxation mode."},
    };
    const std::string base = "VDD VDD 0 3\nR1 VDD A 1k\nR2 A 0 1k\n.RELAX\n.OP\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_Run result = run("-o", base + c.mLines);
        EXPECT_EQ(result.status, 1);
        std::string text = result.out + result.err;
        EXPECT_NE(text.find(c.mReason), std::string::npos) << text;
        if (std::string(c.mWhat) != "two sources on one node") {
            EXPECT_NE(text.find("circuit is not compatible with the .RELAX algorithm."),
                      std::string::npos)
                << text;
        }
    }
}

// The compact models' cards for an NMOS NS and a PMOS PS. ST level 3 with RSH: the default
// ACM 2 puts RSH HDIF / Weff = 30 ohm in front of the 10u NMOS drain (HDIF = XA / 2).
struct T_CompactCards {
    const char *mName;
    const char *mCards;
    bool mDrainResistor;
    const char *mInverter; // devices of an inverter with their sizes
    const char *mMidway;   // an input near its switching point
    const char *mGds;      // how the listing starts its conductance line
};

const T_CompactCards kCompactCards[] = {
    {"ST3",
     ".MODEL NS NMOS LEVEL=ST3 VT0=0.7 K0=5e-5 RSH=100 CJS=1e-4 CJP=1e-10 REC=0.1u RECL=0.05u "
     "KF=1e-26 KB1=0.4\n"
     ".MODEL PS PMOS LEVEL=ST3 VT0=0.7 K0=2.5e-5 RSH=100 CJS=1e-4 CJP=1e-10 REC=0.1u RECL=0.05u "
     "KF=1e-26 KB1=0.4\n",
     true, "M1 OUT IN 0 0 NS W=10u L=1u\nM2 OUT IN VDD VDD PS W=20u L=1u\n", "1.3", "  Gds  ="},
    {"MM9",
     ".MODEL NS NMOS LEVEL=MM9 COL=3e-10 CGBO=1e-10 ACM=2 LDIF=2u CJ=1e-4 CJSW=1e-10\n"
     ".MODEL PS PMOS LEVEL=MM9 COL=3e-10 CGBO=1e-10 ACM=2 LDIF=2u CJ=1e-4 CJSW=1e-10\n",
     false,
     // At the reference lengths: the default card's ZET1 vanishes at much shorter ones.
     "M1 OUT IN 0 0 NS W=20u L=1.1u\nM2 OUT IN VDD VDD PS W=40u L=1.25u\n", "1.2", "  Gds  ="},
    {"EKV",
     ".MODEL NS NMOS LEVEL=EKV CGSO=3e-10 CGBO=1e-10 CJ=1e-4 CJSW=1e-10 KF=1e-26\n"
     ".MODEL PS PMOS LEVEL=EKV VTO=-0.5 KP=2e-5 CGSO=3e-10 CGBO=1e-10 CJ=1e-4 CJSW=1e-10 "
     "KF=1e-26\n",
     false, "M1 OUT IN 0 0 NS W=10u L=1u\nM2 OUT IN VDD VDD PS W=20u L=1u\n", "1.5", "  Gds     ="},
    {"AMS",
     ".MODEL NS NMOS LEVEL=AMS VTO=0.7 KP=2e-4 VMAX=1e5 UTRA=0.5 CGSO=3e-10 CGBO=1e-10 CJ=1e-4 "
     "CJSW=1e-10 KF=1e-26\n"
     ".MODEL PS PMOS LEVEL=AMS VTO=-0.7 KP=1e-4 VMAX=1e5 UTRA=0.5 CGSO=3e-10 CGBO=1e-10 "
     "CJ=1e-4 CJSW=1e-10 KF=1e-26\n",
     false, "M1 OUT IN 0 0 NS W=10u L=1u\nM2 OUT IN VDD VDD PS W=20u L=1u\n", "1.5", "  Gds  ="},
    {"ACM",
     ".MODEL NS NMOS LEVEL=ACM TOX=4e-8 CGSO=3e-10 CJ=1e-4 CJSW=1e-10 KF=1e-26\n"
     ".MODEL PS PMOS LEVEL=ACM VTO=-0.75 UO=200 TOX=4e-8 CGSO=3e-10 CJ=1e-4 CJSW=1e-10 KF=1e-26\n",
     false, "M1 OUT IN 0 0 NS W=10u L=1u\nM2 OUT IN VDD VDD PS W=20u L=1u\n", "1.5", "  Gds  ="},
};

// Gm and Gds of a device in the operating-point listing.
void compactConductances(const std::string &inListing, const T_CompactCards &inModel,
                         const char *inDevice, double *ioGm, double *ioGds) {
    std::string block = inListing.substr(inListing.find(std::string("\n") + inDevice + " ("));
    *ioGds += valueAfter(block, inModel.mGds);
    *ioGm += valueAfter(block, inModel.mGds, 1);
}

// A CMOS inverter of each model: the operating point (with the ST level 3 drain resistor's
// drop), the DC transfer, a small-signal gain of -(gm1 + gm2) / (gds1 + gds2) at low frequency,
// and a noise spectrum whose flicker part falls with frequency.
TEST_F(MosModels, CompactInvertersRunEveryAnalysis) {
    for (const T_CompactCards &model : kCompactCards) {
        SCOPED_TRACE(model.mName);
        const std::string circuit =
            std::string(model.mCards) + model.mInverter +
            "VDD VDD 0 3\nCL OUT 0 20f\nVIN IN 0 DC " + model.mMidway +
            " AC 1\n.DC VIN 0 3 0.25\n.AC DEC 2 1k 100G\n"
            ".NOISE V(OUT) VIN 10\n.PRINT DC V(OUT)\n.PRINT AC V(OUT)\n.PRINT NOISE ONOISE\n";
        T_Run op = run("-o", circuit);
        ASSERT_EQ(op.status, 0) << op.out << op.err;
        std::string listing = readFile(mDirectory + "/circuit.op");
        if (model.mDrainResistor) {
            double current =
                -sourceCurrent(listing.substr(listing.find("Voltage sources:")), "VDD");
            EXPECT_GT(current, 1e-5);
            // The listing prints voltages to 1e-7 V.
            EXPECT_NEAR(nodeVoltage(listing, "OUT") - nodeVoltage(listing, "D$M1"), 30.0 * current,
                        2e-7)
                << listing;
        }

        T_Run dc = run("-d", circuit);
        ASSERT_EQ(dc.status, 0) << dc.out << dc.err;
        std::vector<T_Row> transfer = column("dmf", "V(OUT)");
        ASSERT_EQ(transfer.size(), 13u);
        EXPECT_NEAR(transfer.front().value, 3.0, 1e-3);
        EXPECT_NEAR(transfer.back().value, 0.0, 1e-3);
        for (size_t i = 1; i < transfer.size(); i++)
            EXPECT_LE(transfer[i].value, transfer[i - 1].value + 1e-9) << transfer[i].time;

        T_Run ac = run("-a", circuit);
        ASSERT_EQ(ac.status, 0) << ac.out << ac.err;
        std::vector<T_ComplexRow> gain = readComplexColumn(mDirectory + "/circuit.amf", "V(OUT)");
        ASSERT_FALSE(gain.empty());
        double gm = 0.0;
        double gds = 0.0;
        compactConductances(listing, model, "M1", &gm, &gds);
        compactConductances(listing, model, "M2", &gm, &gds);
        // The 30 ohm resistors change the gain by less than 1 %.
        EXPECT_NEAR(gain.front().real, -gm / gds, 0.01 * gm / gds);
        // Far above the output pole only the gate-drain overlaps still feed the input through.
        EXPECT_LT(std::hypot(gain.back().real, gain.back().imaginary),
                  0.25 * std::fabs(gain.front().real));

        T_Run noise = run("-n", circuit);
        ASSERT_EQ(noise.status, 0) << noise.out << noise.err;
        std::vector<T_Row> spectrum = column("nmf", "ONOISE");
        ASSERT_FALSE(spectrum.empty());
        for (const T_Row &row : spectrum)
            EXPECT_TRUE(std::isfinite(row.value) && row.value > 0.0) << row.time;
        EXPECT_GT(spectrum.front().value, spectrum.back().value);
    }
}

// A resistor-loaded common-source stage of each model: its low-frequency gain is
// -GM (RL || 1 / GDS) of the operating point.
TEST_F(MosModels, CompactCommonSourceGain) {
    for (const T_CompactCards &model : kCompactCards) {
        SCOPED_TRACE(model.mName);
        T_Run result = run("-a", std::string(model.mCards) +
                                     "VDD VDD 0 3\nVIN IN 0 DC 1.2 AC 1\nRL VDD OUT 5k\n"
                                     "M1 OUT IN 0 0 NS W=10u L=2u\n.AC DEC 1 10 100\n"
                                     ".PRINT AC V(OUT)\n");
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        T_Run op = run("-o", std::string(model.mCards) +
                                 "VDD VDD 0 3\nVIN IN 0 DC 1.2 AC 1\nRL VDD OUT 5k\n"
                                 "M1 OUT IN 0 0 NS W=10u L=2u\n.AC DEC 1 10 100\n"
                                 ".PRINT AC V(OUT)\n");
        ASSERT_EQ(op.status, 0) << op.out << op.err;
        std::vector<T_ComplexRow> gain = readComplexColumn(mDirectory + "/circuit.amf", "V(OUT)");
        ASSERT_FALSE(gain.empty());
        double gm = 0.0;
        double gds = 0.0;
        compactConductances(readFile(mDirectory + "/circuit.op"), model, "M1", &gm, &gds);
        double expected = -gm / (1.0 / 5e3 + gds);
        EXPECT_LT(expected, -0.2);
        // ST level 3's source resistor degenerates the stage by about gm RS.
        EXPECT_NEAR(gain.front().real, expected,
                    (model.mDrainResistor ? 0.02 : 1e-4) * std::fabs(expected));
    }
}

// The ST level 3 inverter driven by a pulse: the transient with the bypass on stays within 1 %
// of the swing of the one without it; the MM9 inverter runs the same transient.
TEST_F(MosModels, CompactTransientsWithAndWithoutBypass) {
    for (const T_CompactCards &model : kCompactCards) {
        SCOPED_TRACE(model.mName);
        const std::string circuit =
            std::string(model.mCards) + model.mInverter +
            "VDD VDD 0 3\nCL OUT 0 20f\nVIN IN 0 PULSE(0 3 1n 1n 1n 10n 20n)\n.TRAN 0.05n 40n\n"
            ".PRINT TRAN V(OUT)\n";
        T_Run plain = run("-t", circuit);
        ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
        std::vector<T_Row> reference = column("tmf", "V(OUT)");
        T_Run bypassed = run("-t", circuit + ".OPTIONS TUNING=SWIFT\n");
        ASSERT_EQ(bypassed.status, 0) << bypassed.out << bypassed.err;
        std::vector<T_Row> fast = column("tmf", "V(OUT)");
        ASSERT_GT(reference.size(), 10u);
        ASSERT_GT(fast.size(), 10u);
        std::vector<std::vector<double>> rows;
        for (const T_Row &row : fast)
            rows.push_back({row.time, row.value});
        double low = 3.0;
        double high = 0.0;
        for (const T_Row &row : reference) {
            low = std::fmin(low, row.value);
            high = std::fmax(high, row.value);
            EXPECT_NEAR(interpolate(rows, row.time), row.value, 0.03) << row.time;
        }
        EXPECT_GT(high - low, 2.9);
    }
}

} // namespace
