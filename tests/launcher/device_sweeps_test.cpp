// DC sweeps and transients of diode, MOS and bipolar circuits run by the batch launcher, read
// back from the result files, against ngspice on the same netlists where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

const std::string kInverter = "VDD VDD 0 5\nM1 OUT IN 0 0 NM W=10u L=1u\n"
                              "M2 OUT IN VDD VDD PM W=20u L=1u\n"
                              ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02\n"
                              ".MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=50u LAMBDA=0.02\n";

// The transistor's charges and series resistors in a common-emitter stage; an input step of
// 0.2 V. The steps are bounded so that the integration error stays below the comparison's.
const std::string kCommonEmitter =
    "VCC VCC 0 5\nVIN IN 0 PULSE(0.9 1.1 10n 1n 1n 100n 200n)\nRBX IN B 10K\nRCX VCC C 2K\n"
    "REX E 0 100\nQ1 C B E QM\n"
    ".MODEL QM NPN IS=1e-15 BF=120 BR=2 VAF=60 RB=50 RC=10 RE=1 CJE=1p CJC=0.5p TF=0.3n\n"
    ".TRAN 1n 100n\n";

class DeviceSweep : public CircuitTest {
protected:
    // Writes the netlist (after a title line) and runs the launcher with the analysis option;
    // the path of the result file with the extension.
    std::string run(const char *inOption, const std::string &inCircuit, const char *inExtension) {
        std::string netlist = write("circuit.cir", "* circuit\n" + inCircuit + ".END\n");
        T_Run result = runLauncher(mDirectory, {"-b", inOption, netlist});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return mDirectory + "/circuit." + inExtension;
    }

    // ngspice's rows of the vectors after running the circuit's analysis.
    static std::vector<std::vector<double>> reference(const std::string &inCircuit,
                                                      const std::string &inVectors) {
        return ngspice::rows(ngspice::runDeck(
            "* circuit\n" + inCircuit + ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n" +
            ".control\nset numdgt=12\nrun\nprint " + inVectors + "\n.endc\n.end\n"));
    }
};

// Through RS from deep breakdown to forward conduction: node voltage and source current at
// every point of the sweep within 2e-3 (ngspice's Boltzmann constant differs in the fifth
// digit). Both keep the default gmin across the junction.
TEST_F(DeviceSweep, DiodeSweepAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit =
        "V1 1 0 DC 0\nR1 1 2 100\nD1 2 0 DM\n"
        ".MODEL DM D IS=1e-14 RS=10 CJO=2p VJ=0.8 M=0.5 BV=8 IBV=1e-4 N=1.2\n.DC V1 -12 2 0.1\n";
    std::string file = run("-d", circuit + ".PRINT DC V(2) I(V1)\n", "dmf");
    std::vector<T_Row> voltage = readColumn(file, "V(2)");
    std::vector<T_Row> current = readColumn(file, "I(V1)");
    auto rows = reference(circuit, "v(2) i(v1)");
    ASSERT_EQ(voltage.size(), rows.size());
    ASSERT_EQ(current.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(testing::Message() << "V1 = " << rows[i][0]);
        EXPECT_NEAR(voltage[i].time, rows[i][0], 1e-9);
        EXPECT_NEAR(voltage[i].value, rows[i][1], 2e-3 * std::fabs(rows[i][1]));
        EXPECT_NEAR(current[i].value, rows[i][2], 2e-3 * std::fabs(rows[i][2]) + 1e-15);
    }
    EXPECT_LT(voltage.front().value, -8.0);
}

// The swept resistance reaches the loads with its temperature coefficient applied: at 85 C
// R2 is 1.232 times its value, and the divider follows every point of the sweep.
TEST_F(DeviceSweep, ResistorValueSweepAgreesWithNgspice) {
    const std::string circuit = "V1 IN 0 5\nR1 IN OUT 1k\n.TEMP 85\n";
    std::vector<T_Row> curve = readColumn(
        run("-d", circuit + "R2 OUT 0 1k TC=4e-3\n.DC R2.VALUE 1k 3k 1k\n.PRINT DC V(OUT)\n",
            "dmf"),
        "V(OUT)");
    ASSERT_EQ(curve.size(), 3u);
    for (const T_Row &point : curve) {
        double r2 = point.time * (1.0 + 4e-3 * (85.0 - 27.0));
        EXPECT_NEAR(point.value, 5.0 * r2 / (1e3 + r2), 1e-6) << "R2 " << point.time;
    }
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    auto rows = reference(circuit + "R2 OUT 0 1k TC1=4e-3\n.DC R2 1k 3k 1k\n", "v(out)");
    ASSERT_EQ(curve.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_NEAR(curve[i].value, rows[i][1], 1e-6) << "R2 " << rows[i][0];
}

// A step that divides the span up to rounding ends the sweep at its stop, as ngspice ends it; one
// that does not goes once past the stop.
TEST_F(DeviceSweep, ALinearSweepEndsAtItsStop) {
    struct T_Case {
        const char *mSweep;
        size_t mPoints;
        double mLast;
    };
    const T_Case cases[] = {{"LIN V1 0 2.1 0.3", 8, 2.1}, {"LIN V1 0 1 0.3", 5, 1.2}};
    for (const T_Case &item : cases) {
        const std::string circuit = "V1 IN 0 1\nR1 IN 0 1k\n.DC " + std::string(item.mSweep) + "\n";
        std::vector<T_Row> curve =
            readColumn(run("-d", circuit + ".PRINT DC V(IN)\n", "dmf"), "V(IN)");
        ASSERT_EQ(curve.size(), item.mPoints) << item.mSweep;
        EXPECT_NEAR(curve.back().time, item.mLast, 1e-12) << item.mSweep;
    }
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    auto rows = reference("V1 IN 0 1\nR1 IN 0 1k\n.DC V1 0 2.1 0.3\n", "v(in)");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_NEAR(rows.back()[0], 2.1, 1e-12);
}

TEST_F(DeviceSweep, InverterTransferCurveAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit = kInverter + "VIN IN 0 0\n.DC VIN 0 5 0.05\n";
    std::vector<T_Row> curve =
        readColumn(run("-d", circuit + ".PRINT DC V(OUT)\n", "dmf"), "V(OUT)");
    auto rows = reference(circuit, "v(out)");
    ASSERT_EQ(curve.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_NEAR(curve[i].time, rows[i][0], 1e-9);
        EXPECT_NEAR(curve[i].value, rows[i][1], 5e-3) << "Vin " << rows[i][0];
    }
}

// Into 1 pF the output settles at the rails between the input's edges.
TEST_F(DeviceSweep, InverterSwingsRailToRail) {
    std::vector<T_Row> rows =
        readColumn(run("-t",
                       kInverter + "VIN IN 0 PULSE(0 5 1n 0.1n 0.1n 5n 10n)\nCL OUT 0 1p\n"
                                   ".TRAN 0.1n 20n\n.PRINT TRAN V(OUT)\n",
                       "tmf"),
                   "V(OUT)");
    ASSERT_FALSE(rows.empty());
    bool high = false;
    bool low = false;
    for (const T_Row &row : rows) {
        double phase = std::fmod(row.time, 10e-9);
        if (phase < 1e-9 || phase > 9e-9) {
            EXPECT_NEAR(row.value, 5.0, 5e-3) << row.time;
            high = true;
        } else if (phase > 4e-9 && phase < 6e-9) {
            EXPECT_NEAR(row.value, 0.0, 5e-3) << row.time;
            low = true;
        }
    }
    EXPECT_TRUE(high && low);
    EXPECT_NEAR(rows.back().time, 20e-9, 1e-18);
}

// The SPICE MOS levels beyond the first, with the cards both simulators read alike: NSUB given
// (without it ngspice has no body factor, depletion width or channel-length modulation of its
// own), level 2 also with velocity saturation, mobility reduction, junction depth, narrow
// width and fast surface states; level 3 without KAPPA, whose channel shortening ngspice applies
// below the saturation voltage as well.
struct T_MosLevel {
    const char *mLevel;
    const char *mCard; // after "LEVEL=n", for either type
    // The inverters too; not with VMAX and UEXP, where ngspice's level 2 conducts below
    // threshold (25 uA at 0.3 V on the gate, more than at 0.65 V), which moves its inverter's
    // output off the rail.
    bool mInverter;
};

const T_MosLevel kMosLevels[] = {
    {"2", "KP=50u TOX=20n GAMMA=0.5 PHI=0.7 NSUB=1e15", true},
    {"2", "KP=50u TOX=20n GAMMA=0.5 PHI=0.7 NSUB=1e15 VMAX=5e4 NEFF=2 UCRIT=2e4 UEXP=0.2", false},
    {"2", "KP=50u TOX=20n GAMMA=0.5 PHI=0.7 NSUB=1e15 XJ=0.3u DELTA=0.5 NFS=1e11", true},
    {"3", "KP=50u TOX=20n GAMMA=0.5 PHI=0.7 NSUB=1e15 KAPPA=0 ETA=0.1 DELTA=0.5", true},
};

std::string mosCard(const char *inName, const char *inType, double inVto,
                    const T_MosLevel &inLevel) {
    char card[256];
    snprintf(card, sizeof card, ".MODEL %s %s LEVEL=%s VTO=%g %s\n", inName, inType, inLevel.mLevel,
             inVto, inLevel.mCard);
    return card;
}

// Output curves of N and P devices at three gate and two bulk biases: the drain current at every
// point within 1e-3 of the largest current of the curve.
TEST_F(DeviceSweep, MosOutputCurvesAgreeWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    for (const T_MosLevel &level : kMosLevels) {
        for (double sign : {1.0, -1.0}) {
            for (double vg : {1.0, 2.0, 3.0}) {
                for (double vb : {0.0, -1.0}) {
                    SCOPED_TRACE(testing::Message() << "level " << level.mLevel << " sign " << sign
                                                    << " VG " << vg << " VB " << vb);
                    char sources[256];
                    snprintf(sources, sizeof sources,
                             "VD D 0 0\nVG G 0 %g\nVB B 0 %g\nM1 D G 0 B MX W=10u L=2u\n"
                             ".DC VD 0 %g %g\n",
                             sign * vg, sign * vb, sign * 5.0, sign * 0.05);
                    std::string circuit =
                        sources + mosCard("MX", sign > 0 ? "NMOS" : "PMOS", sign * 0.7, level);
                    std::vector<T_Row> curve =
                        readColumn(run("-d", circuit + ".PRINT DC I(VD)\n", "dmf"), "I(VD)");
                    auto rows = reference(circuit, "i(vd)");
                    ASSERT_EQ(curve.size(), rows.size());
                    double largest = 0.0;
                    for (const auto &row : rows)
                        largest = std::fmax(largest, std::fabs(row[1]));
                    EXPECT_GT(largest, 1e-7);
                    for (size_t i = 0; i < rows.size(); i++)
                        EXPECT_NEAR(curve[i].value, rows[i][1], 1e-3 * largest)
                            << "VD " << rows[i][0];
                }
            }
        }
    }
}

// CMOS inverters of 5 V of each level: the DC transfer within 5 mV, and driven by a pulse of
// 1 ns edges into 1 pF the output within 1 % of its swing at each of our rows.
TEST_F(DeviceSweep, MosInvertersAgreeWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    for (const T_MosLevel &level : kMosLevels) {
        if (!level.mInverter)
            continue;
        SCOPED_TRACE(testing::Message() << "level " << level.mLevel << " " << level.mCard);
        std::string inverter = "VDD VDD 0 5\nM1 OUT IN 0 0 NM W=10u L=2u\n"
                               "M2 OUT IN VDD VDD PM W=20u L=2u\n" +
                               mosCard("NM", "NMOS", 0.7, level) +
                               mosCard("PM", "PMOS", -0.7, level);
        std::string transfer = inverter + "VIN IN 0 0\n.DC VIN 0 5 0.05\n";
        std::vector<T_Row> curve =
            readColumn(run("-d", transfer + ".PRINT DC V(OUT)\n", "dmf"), "V(OUT)");
        auto rows = reference(transfer, "v(out)");
        ASSERT_EQ(curve.size(), rows.size());
        for (size_t i = 0; i < rows.size(); i++)
            EXPECT_NEAR(curve[i].value, rows[i][1], 1e-3 * 5.0) << "VIN " << rows[i][0];

        std::string step = inverter + "VIN IN 0 PULSE(0 5 2n 1n 1n 10n 24n)\nCL OUT 0 1p\n"
                                      ".TRAN 0.1n 30n\n";
        std::vector<T_Row> swing =
            readColumn(run("-t", step + ".H 10p 1f 0.05n\n.PRINT TRAN V(OUT)\n", "tmf"), "V(OUT)");
        auto reference = DeviceSweep::reference(step, "time v(out)");
        ASSERT_GE(reference.size(), 2u);
        ASSERT_FALSE(swing.empty());
        for (const T_Row &row : swing)
            EXPECT_NEAR(row.value, interpolate(reference, row.time), 0.01 * 5.0) << row.time;
        EXPECT_NEAR(swing.back().time, 30e-9, 1e-18);
    }
}

// The collector's step response within 1 % of its swing at each of our rows.
TEST_F(DeviceSweep, CommonEmitterStepAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    std::vector<T_Row> rows =
        readColumn(run("-t", kCommonEmitter + ".H 10p 1f 0.1n\n.PRINT TRAN V(C)\n", "tmf"), "V(C)");
    auto reference = DeviceSweep::reference(kCommonEmitter, "time v(c)");
    ASSERT_GE(reference.size(), 2u);
    ASSERT_FALSE(rows.empty());
    auto [lowest, highest] =
        std::minmax_element(reference.begin(), reference.end(),
                            [](const std::vector<double> &inA, const std::vector<double> &inB) {
                                return inA[1] < inB[1];
                            });
    double swing = (*highest)[1] - (*lowest)[1];
    EXPECT_GT(swing, 1.0);
    for (const T_Row &row : rows)
        EXPECT_NEAR(row.value, interpolate(reference, row.time), 0.01 * swing) << row.time;
    EXPECT_NEAR(rows.back().time, 100e-9, 1e-18);
}

// A diode switched from forward conduction to reverse: its stored charge TT·IF holds the node
// up until the reverse current has removed it, after TT·ln(1 + IF/IR) = 111 ns. Every method
// ends the storage phase within 3 ns of ngspice, the multistep ones too, whose charge moved in
// a step is the change since the last accepted point.
TEST_F(DeviceSweep, DiodeRecoveryAgreesWithNgspiceForEveryMethod) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit = "V1 IN 0 PULSE(5 -5 1u 10n 10n 2u 10u)\nR1 IN A 100\nD1 A 0 DR\n"
                                ".MODEL DR D IS=1e-14 RS=1 TT=200n CJO=5p VJ=0.7 M=0.4\n"
                                ".TRAN 1n 1.5u\n";
    auto storageEnd = [](const std::vector<std::vector<double>> &inRows) {
        for (const std::vector<double> &row : inRows)
            if (row[0] > 1.02e-6 && row[1] < 0.0)
                return row[0];
        return 0.0;
    };
    double expected = storageEnd(reference(circuit, "time v(a)"));
    EXPECT_NEAR(expected, 1.12e-6, 5e-9);
    for (const char *method : {"", ".METHOD GEAR\n", ".METHOD BDF\n"}) {
        SCOPED_TRACE(method);
        std::vector<T_Row> rows = readColumn(
            run("-t", circuit + method + ".H 0.1n 1p 1n\n.PRINT TRAN V(A)\n", "tmf"), "V(A)");
        std::vector<std::vector<double>> values;
        for (const T_Row &row : rows)
            values.push_back({row.time, row.value});
        EXPECT_NEAR(storageEnd(values), expected, 3e-9);
    }
}

} // namespace
