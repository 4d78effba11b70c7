// Interface nodes run by the batch launcher: a logic source's strength sets the node through the
// default or an explicit output stage, the load refuses what the interface cannot couple, and a
// small-signal analysis sees the stage's high-impedance values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"

namespace {

class InterfaceNodes : public CircuitTest {
protected:
    T_Run run(const std::string &inNetlist, const char *inAnalysis = "-o") {
        return runLauncher(mDirectory, {"-b", inAnalysis, inNetlist});
    }
};

// 1MEG to ground against the default stage: a one sits at 5 (1e7 || 1e6) / (RTOHIGH + 1e7 ||
// 1e6), a zero at 5 (RTOLOW || 1e6) / (1e7 + RTOLOW || 1e6).
TEST_F(InterfaceNodes, TheSourcesStrengthSetsTheNodeLevel) {
    const double load = 1e7 * 1e6 / (1e7 + 1e6);
    auto one = [&](double inHigh) { return 5.0 * load / (inHigh + load); };
    auto zero = [](double inLow) {
        double parallel = inLow * 1e6 / (inLow + 1e6);
        return 5.0 * parallel / (1e7 + parallel);
    };
    struct Case {
        const char *mValue;
        double mVoltage;
    };
    const Case cases[] = {{"ST1", one(10.0)},
                          {"PU1", one(100.0)},
                          {"1", one(1.0)},
                          {"ST0", zero(10.0)},
                          {"Z", one(1e7)}};
    for (const Case &c : cases) {
        std::string netlist =
            write("level.cir",
                  std::string("* level\nR1 D15 0 1MEG\n.CLK D15 0 ") + c.mValue + "\n.END\n");
        T_Run result = run(netlist);
        ASSERT_EQ(result.status, 0) << c.mValue << result.out << result.err;
        double voltage = nodeVoltage(readFile(mDirectory + "/level.op"), "D15");
        EXPECT_NEAR(voltage, c.mVoltage, std::fabs(c.mVoltage) * 1e-6) << c.mValue;
    }
    EXPECT_NEAR(one(10.0), 4.999945, 1e-6);
}

TEST_F(InterfaceNodes, AnExplicitModelPullsUpToItsSupply) {
    T_Run result = run(copy("itf_supplies.cir"));
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NEAR(nodeVoltage(readFile(mDirectory + "/itf_supplies.op"), "D15"), 4.99451, 1e-5);
    EXPECT_NE(readFile(mDirectory + "/itf_supplies.rpt")
                  .find("WARNING: unsupported parameter 'RTOLOW_STRONG' in .MODEL MYITF "
                        "statement ignored\n"),
              std::string::npos);
}

TEST_F(InterfaceNodes, TheLoadRefusesWhatTheInterfaceCannotCouple) {
    struct Case {
        const char *mNetlist;
        std::vector<std::string> mMessages;
    };
    const Case cases[] = {
        {"itf_clock.cir",
         {"ERROR: logic source 'D15' can not directly drive interface node 'D15' (analog/logic "
          "node)\n",
          "Insert a logic buffer (buf gate) between the .CLK or WAVEFORM source and the "
          "interface node.\n"}},
        {"itf_self.cir", {"ERROR: N1: self connected N instance\n"}},
        {"itf_two_outputs.cir",
         {"ERROR: interface node 'D15' cannot be driven by more than one digital pin\n"}},
    };
    for (const Case &c : cases) {
        T_Run result = run(copy(c.mNetlist));
        EXPECT_EQ(result.status, 1) << c.mNetlist;
        std::string name = c.mNetlist;
        std::string report = readFile(mDirectory + "/" + name.substr(0, name.size() - 4) + ".rpt");
        for (const std::string &message : c.mMessages)
            EXPECT_NE(report.find(message), std::string::npos) << c.mNetlist << "\n" << report;
    }
}

// The source's X (STX, 20 ohms each side) turns into ST1 at 5 ns: over the 10 ns window both
// resistances move exponentially to ST1's (10 ohms up, 1e7 down); the stage has no capacitance,
// so each computed point sits on the divider of that moment, and the window's end is a point.
TEST_F(InterfaceNodes, AnEdgeMovesTheStageOverTheRiseTime) {
    T_Run result = run(copy("itf_edge.cir"), "-t");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/itf_edge.tmf", "V(D15)");
    ASSERT_GT(rows.size(), 10u);
    auto level = [](double inTime) {
        double s = std::clamp((inTime - 5e-9) / 10e-9, 0.0, 1.0);
        double high = 20.0 * std::pow(0.5, s);
        double low = 20.0 * std::pow(5e5, s);
        double parallel = low * 1e6 / (low + 1e6);
        return 5.0 * parallel / (high + parallel);
    };
    bool windowEnd = false;
    for (const T_Row &row : rows) {
        EXPECT_NEAR(row.value, level(row.time), 1e-6 * 5.0) << row.time;
        windowEnd = windowEnd || std::fabs(row.time - 15e-9) < 1e-15;
    }
    EXPECT_TRUE(windowEnd);
    EXPECT_NEAR(rows.front().value, 2.5, 1e-4);
    EXPECT_NEAR(rows.back().value, 4.999945, 1e-6);
}

// The word on analog nodes of 1MEG each, most significant bit first: a node at the default
// stage's one (5 (1e7 || 1e6) / (10 + 1e7 || 1e6)) is a 1, at its zero (5.0e-6) a 0, each within
// 1e-6 relative; any other voltage fails the check. The word is read as a signed number.
int64_t interfaceWord(const std::vector<double> &inVoltages, const std::string &inWhere) {
    const double load = 1e7 * 1e6 / (1e7 + 1e6);
    const double one = 5.0 * load / (10.0 + load);
    const double zero = 5.0 * (10.0 * 1e6 / (10.0 + 1e6)) / (1e7 + 10.0 * 1e6 / (10.0 + 1e6));
    int64_t word = 0;
    for (double voltage : inVoltages) {
        bool high = std::fabs(voltage - one) <= one * 1e-6;
        EXPECT_TRUE(high || std::fabs(voltage - zero) <= zero * 1e-6) << voltage << " " << inWhere;
        word = word * 2 + (high ? 1 : 0);
    }
    const int64_t range = int64_t{1} << inVoltages.size();
    return word >= range / 2 ? word - range : word;
}

// The columns V(<name><high>) ... V(<name><low>) (or V(<name>[k]) with brackets), row by row.
std::vector<std::vector<T_Row>> interfaceBus(const std::string &inPath, const std::string &inName,
                                             int inHigh, int inLow, bool inBrackets) {
    std::vector<std::vector<T_Row>> columns;
    for (int bit = inHigh; bit >= inLow; bit--) {
        std::string index = inBrackets ? "[" + std::to_string(bit) + "]" : std::to_string(bit);
        columns.push_back(readColumn(inPath, ("V(" + inName + index + ")").c_str()));
        EXPECT_EQ(columns.back().size(), columns.front().size());
    }
    return columns;
}

// The sampled sine (100 kHz) clocked every microsecond from 0.5 us: between the edges its top
// byte sits on D15 ... D8 through their default stages, clamped at 32767 and negative after the
// half period.
TEST_F(InterfaceNodes, AModulesOutputsSetTheirAnalogNodes) {
    T_Run result = run(copy("itf_sine.cir"), "-t");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(readFile(mDirectory + "/itf_sine.rpt").find("      8  Verilog/SPICE interfaces\n"),
              std::string::npos);
    std::vector<std::vector<T_Row>> bus =
        interfaceBus(mDirectory + "/itf_sine.tmf", "D", 15, 8, false);
    std::set<int64_t> bytes;
    for (size_t row = 0; row < bus.front().size(); row++) {
        const double time = bus.front()[row].time;
        const double edge = std::floor((time - 500e-9) / 1e-6) * 1e-6 + 500e-9;
        if (edge < 0.0 || time - edge < 50e-9)
            continue;
        std::vector<double> voltages;
        for (const std::vector<T_Row> &column : bus)
            voltages.push_back(column[row].value);
        const double code = std::min(std::round(32768.0 * std::sin(kTwoPi * 1e5 * edge)), 32767.0);
        const int64_t byte = static_cast<int64_t>(std::floor(code / 256.0));
        EXPECT_EQ(interfaceWord(voltages, std::to_string(time)), byte) << time;
        bytes.insert(byte);
    }
    EXPECT_EQ(bytes, (std::set<int64_t>{39, 103, 127, -40, -104}));
}

// Over .LRISEDUAL 10N the stage of D14, rising at the edge of 1.5 us (byte 39 to 103), moves
// from ST0 to ST1: halfway both resistances are 1e4, so the node passes 2.4875 V (against 1MEG)
// 5 ns after the edge, and from the window's end on it holds the stage's one.
TEST_F(InterfaceNodes, AModulesEdgeRisesOverTheRiseTime) {
    std::string netlist = readFile(copy("itf_sine.cir"));
    netlist.replace(netlist.find(".TRAN 100N 7U"), 13, ".LRISEDUAL 10N\n.TRAN 0.2N 1.52U 1.49U");
    T_Run result = run(write("itf_sine.cir", netlist), "-t");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/itf_sine.tmf", "V(D14)");
    const double halfway = 5.0 * 1e4 * 1e6 / (1e4 + 1e6) / (1e4 + 1e4 * 1e6 / (1e4 + 1e6));
    EXPECT_NEAR(halfway, 2.4875, 1e-4);
    double crossing = -1.0;
    for (size_t k = 1; k < rows.size(); k++) {
        const T_Row &a = rows[k - 1];
        const T_Row &b = rows[k];
        if (a.value < halfway && b.value >= halfway)
            crossing = a.time + (b.time - a.time) * (halfway - a.value) / (b.value - a.value);
        if (a.time < 1.5e-6) {
            EXPECT_LT(a.value, 1e-5) << a.time;
        }
        if (b.time >= 1.51e-6) {
            EXPECT_NEAR(b.value, 4.999945, 1e-6) << b.time;
        }
    }
    EXPECT_NEAR(crossing - 1.5e-6, 5e-9, 5e-9 * 0.02);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.back().time, 1.52e-6 - 1e-15);
}

// The multiplier reads A from analog nodes held at 0 and 5 V (-6) and drives A x B + C (B = 3,
// C = 1 from the waveform) onto 17 analog nodes after its 10 ns: -17, all ones but bit 4. A[0]
// at 3 V reads 1 (A = -5) with the default zone, X with .UNKZONE 1 4, so A reads 0 and the
// result is C.
TEST_F(InterfaceNodes, AModuleReadsAnalogInputsAndDrivesAnalogOutputs) {
    const struct {
        const char *mTo;
        int64_t mProduct;
    } cases[] = {{"VA0 A[0] 0 0", -17}, {"VA0 A[0] 0 3", -14}, {"VA0 A[0] 0 3\n.UNKZONE 1 4", 1}};
    for (const auto &c : cases) {
        std::string netlist = readFile(copy("itf_multiplier.cir"));
        netlist.replace(netlist.find("VA0 A[0] 0 0"), 12, c.mTo);
        T_Run result = run(write("itf_multiplier.cir", netlist), "-t");
        ASSERT_EQ(result.status, 0) << c.mTo << result.out << result.err;
        std::vector<std::vector<T_Row>> bus =
            interfaceBus(mDirectory + "/itf_multiplier.tmf", "P", 16, 0, true);
        size_t checked = 0;
        for (size_t row = 0; row < bus.front().size(); row++) {
            if (bus.front()[row].time < 20e-9)
                continue;
            std::vector<double> voltages;
            for (const std::vector<T_Row> &column : bus)
                voltages.push_back(column[row].value);
            EXPECT_EQ(interfaceWord(voltages, c.mTo), c.mProduct) << bus.front()[row].time;
            checked++;
        }
        EXPECT_GT(checked, 3u) << c.mTo;
    }
}

// 1MEG into the node's HIZ stage: 1e7 to each level and 1p on each side.
TEST_F(InterfaceNodes, SmallSignalSeesTheHighImpedanceStage) {
    T_Run result = run(copy("itf_ac.cir"), "-a");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_ComplexRow> rows = readComplexColumn(mDirectory + "/itf_ac.amf", "V(D15)");
    ASSERT_EQ(rows.size(), 7u);
    for (const T_ComplexRow &row : rows) {
        std::complex<double> admittance(2e-7, kTwoPi * row.frequency * 2e-12);
        std::complex<double> expected = 1.0 / (1.0 + 1e6 * admittance);
        EXPECT_NEAR(row.real, expected.real(), 1e-6) << row.frequency;
        EXPECT_NEAR(row.imaginary, expected.imag(), 1e-6) << row.frequency;
    }
}

} // namespace
