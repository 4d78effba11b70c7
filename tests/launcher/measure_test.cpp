// Measurements run end to end: the fixture netlists' .MEASURE lines through the batch launcher,
// their values read back from the measurement result files against the analytic values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "run.h"

namespace {

// The lines "name = value" of a measurement file, values read with their scale suffixes;
// NaN for "NaN".
std::map<std::string, double> readMeasurements(const std::string &inText) {
    std::map<std::string, double> values;
    std::istringstream lines(inText);
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find(" = ");
        if (equals == std::string::npos || line.rfind("Error: ", 0) == 0)
            continue;
        std::string text = line.substr(equals + 3);
        char *rest = nullptr;
        double value = strtod(text.c_str(), &rest);
        const std::map<std::string, double> kScales = {{"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9},
                                                       {"u", 1e-6},  {"m", 1e-3},  {"K", 1e3},
                                                       {"MEG", 1e6}, {"G", 1e9},   {"T", 1e12}};
        auto scale = kScales.find(rest);
        values[line.substr(0, equals)] = scale != kScales.end() ? value * scale->second : value;
    }
    return values;
}

struct T_Expected {
    const char *mName;
    double mValue;
    double mTolerance; // relative
};

class MeasureRun : public CircuitTest {
protected:
    // Runs the fixture with the analysis option and reads its measurement file.
    std::map<std::string, double> run(const std::string &inCircuit, const char *inOption,
                                      const char *inSuffix) {
        std::string netlist = copy(inCircuit + ".cir");
        T_Run result = runLauncher(mDirectory, {"-b", inOption, netlist});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        mText = readFile(mDirectory + "/" + inCircuit + inSuffix);
        return readMeasurements(mText);
    }

    void expect(const std::map<std::string, double> &inValues,
                std::initializer_list<T_Expected> inExpected) {
        for (const T_Expected &e : inExpected) {
            auto found = inValues.find(e.mName);
            ASSERT_NE(found, inValues.end()) << e.mName << "\n" << mText;
            EXPECT_NEAR(found->second, e.mValue, fabs(e.mValue) * e.mTolerance) << e.mName;
        }
    }

    std::string mText;
};

TEST_F(MeasureRun, TransientKindsOfAnRcStep) {
    auto values = run("rc_measure", "-t", ".tran.mes");
    expect(values, {{"TAU", 1.0005e-6, 2e-3},
                    {"RISE", 2.1972e-6, 2e-3},
                    {"SETTLE", 4.6057e-6, 2e-3},
                    {"AT1U", 0.6319, 2e-3},
                    {"MEAN", 0.8012, 1e-3 / 0.8012},
                    {"RMSOUT", 0.8382, 1e-3 / 0.8382},
                    {"PEAK", 0.99326, 2e-3},
                    {"CORNER", 159.07e3, 2e-3}});
    // The wave that is not saved gives its error line and no value; the others still ran.
    EXPECT_NE(mText.find("Error: could not execute LOST measurement ( unable to find "
                         "'V(NOWHERE)' in wave file '"),
              std::string::npos)
        << mText;
    EXPECT_NE(mText.find("\nLOST = NaN\n"), std::string::npos) << mText;
}

TEST_F(MeasureRun, OperatingPointVoltageAndInternalVariable) {
    auto values = run("divider_measure", "-o", ".op.mes");
    expect(values, {{"VOUT", 3.75, 1e-9}, {"IR1", 1.25e-3, 1e-9}});
}

TEST_F(MeasureRun, SmallSignalCornerAndItsPhase) {
    auto values = run("lowpass_measure", "-a", ".ac.mes");
    expect(values, {{"FC", 159.155e3, 2e-3}, {"PHASE", -45.0, 0.1 / 45.0}});
}

TEST_F(MeasureRun, NoiseRmsIsTheBandIntegral) {
    auto values = run("divider_noise", "-n", ".noise.mes");
    double expected = sqrt(4.0 * 1.3806226e-23 * 300.15 * 500.0 * (1e6 - 1.0));
    expect(values, {{"VNOISE", expected, 5e-3}});
}

TEST_F(MeasureRun, TriggerToTargetInTheHspiceDialect) {
    auto values = run("rc_trigger", "-t", ".tran.mes");
    expect(values, {{"D", 693.1e-9, 2e-3}});
}

// Without the dialect the positional line is not a measurement: dropped with the usage text,
// which a circuit prints once.
TEST_F(MeasureRun, PositionalLineOutsideTheHspiceDialectPrintsTheUsageOnce) {
    std::string text =
        readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/rc_trigger.cir");
    std::string line = ".MEAS TRAN D TRIG V(IN) VAL=0.5 RISE=1 TARG V(OUT) VAL=0.5 RISE=1\n";
    text.replace(text.find(".FLAVOR HSPICE\n"), 15, "");
    text.replace(text.find(".END"), 4, line + ".END");
    std::string netlist = write("rc_trigger.cir", text);
    T_Run result = runLauncher(mDirectory, {"-b", "-v", netlist});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::string report = readFile(mDirectory + "/rc_trigger.rpt");
    size_t usage = report.find("\nValid syntaxes are:\n    .MEAS NAME = <measure_name> ");
    EXPECT_NE(usage, std::string::npos) << report;
    EXPECT_EQ(report.find("Valid syntaxes are:", usage + 2), std::string::npos) << report;
    EXPECT_NE(report.find("WARNING: unrecognized token 'TRAN' in directive .MEAS\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("See the valid syntaxes given above for .MEAS directive.\n"),
              std::string::npos)
        << report;

    // Nothing is measured: the file of an earlier run goes.
    write("rc_trigger.tran.mes", "D = 1\n");
    result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(readFile(mDirectory + "/rc_trigger.tran.mes"), "");
}

} // namespace
