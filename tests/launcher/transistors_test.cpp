// Operating points of bipolar transistors and JFETs run by the launcher from the netlists in
// tests/circuits, read back from the operating-point file: against the model equations worked out
// by hand, and against ngspice where it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "run.h"
#include "support/ngspice.h"

namespace {

// The thermal voltage of the plug-ins at 27 C.
constexpr double kVt = 1.3806226e-23 * 300.15 / 1.6021918e-19;

double relative(double inOurs, double inTheirs) {
    return std::fabs(inOurs - inTheirs) / std::fabs(inTheirs);
}

class TransistorCircuit : public CircuitTest {
protected:
    // Copies the netlist and runs its operating point; the launcher's output.
    T_Run run(const std::string &inName) {
        std::string netlist = copy(inName + ".cir");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        mOp = readFile(mDirectory + "/" + inName + ".op");
        return result;
    }

    // A node voltage of the operating-point file ("    B  =  7.0000000e-01 V.").
    double node(const std::string &inName) const {
        std::string name = std::regex_replace(inName, std::regex(R"(\$)"), R"(\$$)");
        return find("\n    " + name + " +=  ?(\\S+) V\\.", 0);
    }

    // A value of a device's listing ("IC   =  5.67468e-05"), after the line that opens it.
    double device(const std::string &inDevice, const std::string &inName) const {
        size_t at = mOp.find("\n" + inDevice + " (");
        EXPECT_NE(at, std::string::npos) << inDevice << " in\n" << mOp;
        return find("\\b" + inName + " *=  ?(\\S+?),?(\\s|$)", at == std::string::npos ? 0 : at);
    }

    double find(const std::string &inPattern, size_t inFrom) const {
        std::smatch match;
        std::string text = mOp.substr(inFrom);
        if (!std::regex_search(text, match, std::regex(inPattern))) {
            ADD_FAILURE() << inPattern << " not in\n" << mOp;
            return std::nan("");
        }
        return std::stod(match[1]);
    }

    // The netlist run by ngspice at our thermal voltage, printing the values named.
    std::string ngspiceRun(const std::string &inName, const std::string &inPrints) const {
        std::string deck = readFile(mDirectory + "/" + inName + ".cir");
        deck.erase(deck.find(".OP\n"));
        return ngspice::runDeck(deck + ngspice::matchedTemperature() +
                                ".control\nset numdgt=12\nop\nprint " + inPrints +
                                "\n.endc\n.end\n");
    }

    std::string mOp;
};

// IC = IS (exp(VBE/Vt) - 1) and IB = IC / BF; the listing prints six digits, and the gmin
// terms lie far below them. GM is the derivative (IC + IS) / Vt - IS / Vt.
TEST_F(TransistorCircuit, NpnAtSevenTenthsOfAVolt) {
    run("npn");
    double ic = 1e-16 * std::expm1(0.7 / kVt);
    EXPECT_LT(relative(device("Q1", "IC"), ic), 1e-5);
    EXPECT_LT(relative(device("Q1", "IB"), ic / 100.0), 1e-5);
    EXPECT_LT(relative(device("Q1", "IE"), -ic * 1.01), 1e-5);
    EXPECT_LT(relative(device("Q1", "GM"), ic / kVt), 1e-5);
    EXPECT_EQ(node("B"), 0.7);
    EXPECT_EQ(node("C"), 5.0);
}

// The stage's series resistors are resistors of the circuit, made by the kernel: the listing
// shows the transistor's internal nodes beside the circuit's.
TEST_F(TransistorCircuit, CommonEmitterStageAgreesWithNgspice) {
    run("common_emitter");
    for (const char *net : {"B$Q1", "C$Q1", "E$Q1"})
        EXPECT_FALSE(std::isnan(node(net))) << net;
    EXPECT_NEAR(node("C") - node("C$Q1"), device("Q1", "IC") * 10.0, 1e-7);
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    auto printed =
        ngspice::printed(ngspiceRun("common_emitter", "v(b) v(c) v(e) @q1[ic] @q1[ib] @q1[gm]"));
    ASSERT_EQ(printed.size(), 6u);
    const double ours[] = {node("B"),          node("C"),          node("E"),
                           device("Q1", "IC"), device("Q1", "IB"), device("Q1", "GM")};
    for (size_t i = 0; i < std::size(ours); i++)
        EXPECT_LT(relative(ours[i], printed[i].mValues.at(0)), 2e-3)
            << printed[i].mName << ": ours " << ours[i] << ", ngspice " << printed[i].mValues[0];
}

// In saturation ID = BETA (VGS - VTO)^2 (1 + LAMBDA VDS) = 1e-4 A, GM = 2 BETA (VGS - VTO).
TEST_F(TransistorCircuit, NJfetInSaturation) {
    run("njfet");
    EXPECT_LT(relative(device("J1", "Ids"), 1e-4), 1e-5);
    EXPECT_LT(relative(device("J1", "Gm"), 2e-4), 1e-5);
    EXPECT_NE(mOp.find("J1 (NJF, SAT, multiplicity = 1):"), std::string::npos) << mOp;
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    auto printed = ngspice::printed(ngspiceRun("njfet", "@j1[id] @j1[gm]"));
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_LT(relative(device("J1", "Ids"), printed[0].mValues.at(0)), 2e-3);
    EXPECT_LT(relative(device("J1", "Gm"), printed[1].mValues.at(0)), 2e-3);
}

// Values out of their ranges warn and are kept; IC and IB as worked out by hand.
TEST_F(TransistorCircuit, BjtstCardsWarnAndKeepTheirValues) {
    T_Run result = run("bjtst_table");
    for (const char *warning :
         {"WARNING: ST model (BJT): invalid value for parameter 'BF' (min = 0, max = 100000)\n",
          "WARNING: ST model (BJT): invalid value for parameter 'VAF' (min = 0, max = 10000)\n"})
        EXPECT_NE(result.out.find(warning), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Load completed with 2 warning(s)"), std::string::npos) << result.out;
    // Forward active, the current of the default card; with VAF the base charge falls to
    // 1 / (1 - VBC / VAF).
    const double forward = 5.6746834464301066e-05;
    struct Case {
        const char *mDevice;
        double mIc, mIb;
    };
    const Case cases[] = {
        {"Q1", forward, forward / 100.0},
        {"Q2", 0.0012206588699097047, 2.7106669465884433e-05},   // IKF 1 mA, VBE 0.8 V
        {"Q3", -3.9283121944385684e-05, 1.3094373981427563e-05}, // reverse active, BR 2
        {"Q4", forward * (1.0 + 4.3 / 2e4), forward / 2e5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mDevice);
        EXPECT_LT(relative(device(c.mDevice, "IC"), c.mIc), 1e-5);
        EXPECT_LT(relative(device(c.mDevice, "IB"), c.mIb), 1e-5);
    }
}

} // namespace
