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

} // namespace
