// Transients, power-ups and DC sweeps of RC circuits run by the batch launcher: the rows of
// V(OUT) against the step response for each integration method and against ngspice on the same
// netlist, the end state of a power-up, the points of a sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"
#include "support/scratch.h"

namespace {

constexpr double kRc = 1e3 * 1e-9;
constexpr double kDelay = 1e-6;
constexpr double kRise = 1e-8;

// The pulse's rising ramp through the RC: 0 before it, the ramp response during it, and after
// it the step response delayed to the middle of the ramp (up to the ramp's small correction).
double response(double inTime) {
    double s = inTime - kDelay;
    if (s <= 0.0)
        return 0.0;
    if (s <= kRise)
        return (s - kRc * (1.0 - exp(-s / kRc))) / kRise;
    return 1.0 - kRc / kRise * (exp(kRise / kRc) - 1.0) * exp(-s / kRc);
}

class Transient : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", mDir.path().c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    // Writes the netlist (its first line a comment) and runs the launcher on it.
    T_Run run(const std::vector<std::string> &inOptions, const std::string &inLines) {
        writeFile(mDir / "rc.cir", "* RC low-pass\n" + inLines + ".END\n");
        std::vector<std::string> arguments = {"-b"};
        arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
        arguments.push_back(mDir / "rc.cir");
        return runLauncher(mDir.path(), arguments);
    }

    ScratchDir mDir;
};

constexpr const char *kPulse = "V1 IN 0 PULSE(0 1 1u 10n 10n 10u 20u)\nR1 IN OUT 1k\n"
                               "C1 OUT 0 1n\n.TRAN 10n 5u\n.PRINT TRAN V(OUT)\n";

// The column holds V(IN) - V(OUT) at every row of the master file, and the two differ.
void expectInputMinusOutput(const std::string &inMaster, const char *inColumn) {
    std::vector<T_Row> difference = readColumn(inMaster, inColumn);
    std::vector<T_Row> in = readColumn(inMaster, "V(IN)");
    std::vector<T_Row> out = readColumn(inMaster, "V(OUT)");
    ASSERT_TRUE(!difference.empty() && difference.size() == in.size() && in.size() == out.size());
    bool moved = false;
    for (size_t i = 0; i < difference.size(); i++) {
        EXPECT_NEAR(difference[i].value, in[i].value - out[i].value, 1e-12) << difference[i].time;
        moved = moved || fabs(difference[i].value) > 0.1;
    }
    EXPECT_TRUE(moved);
}

TEST_F(Transient, RowsFollowTheStepResponseWithEachMethod) {
    for (const char *method : {"", ".METHOD GEAR\n", ".METHOD BDF\n"}) {
        T_Run result = run({"-t"}, std::string(kPulse) + method);
        ASSERT_EQ(result.status, 0) << method << result.out << result.err;
        EXPECT_NE(result.out.find("Transient:  0 % done"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Transient: 100 % done"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Transient analysis completed."), std::string::npos);
        std::vector<T_Row> rows = readColumn(mDir / "rc.tmf", "V(OUT)");
        ASSERT_FALSE(rows.empty()) << method;
        bool delay = false;
        bool ramp = false;
        for (size_t i = 0; i < rows.size(); i++) {
            EXPECT_NEAR(rows[i].value, response(rows[i].time), 0.01) << method << rows[i].time;
            // Steps stay within a hundredth of the duration, and every point that passes a
            // display time is a row.
            if (i > 0) {
                EXPECT_TRUE(rows[i].time > rows[i - 1].time &&
                            rows[i].time - rows[i - 1].time <= 5e-8 * (1.0 + 1e-9))
                    << method << rows[i].time;
            }
            delay = delay || fabs(rows[i].time - kDelay) < 1e-15;
            ramp = ramp || fabs(rows[i].time - (kDelay + kRise)) < 1e-15;
        }
        // The pulse's corners are rows of their own.
        EXPECT_TRUE(delay && ramp) << method;
        EXPECT_NEAR(rows.back().time, 5e-6, 1e-15);
    }
}

// A saved voltage difference is the difference of its nodes' voltages at every row.
TEST_F(Transient, PrintSavesAVoltageDifference) {
    T_Run result = run({"-t"}, std::string(kPulse) + ".PRINT TRAN V(IN,OUT) V(IN)\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    expectInputMinusOutput(mDir / "rc.tmf", "V(IN,OUT)");
}

// A .TRACE formula is computed at every row; one that does not parse is reported and dropped.
TEST_F(Transient, TraceFormulasAreComputedAndBadOnesDropped) {
    T_Run result =
        run({"-t"}, std::string(kPulse) + ".PRINT TRAN V(IN)\n.TRACE TRAN {D=V(IN)-V(OUT)}\n"
                                          ".TRACE TRAN {BAD=V(IN)+*}\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string report = readFile(mDir / "rc.rpt");
    EXPECT_NE(report.find("ignoring formula 'V(IN)+*' in .TRACE directive...\n"), std::string::npos)
        << report;
    expectInputMinusOutput(mDir / "rc.tmf", "D");
    FILE *master = fopen((mDir / "rc.tmf").c_str(), "rb");
    ASSERT_NE(master, nullptr);
    int32_t count = 0;
    int32_t column = -1;
    EXPECT_EQ(master_ReadHeader(master, "BAD", &count, &column, 0), 1);
    EXPECT_EQ(column, -1);
    fclose(master);
}

// The DAT export resamples the run at the display step, or at its own step, up to the end.
TEST_F(Transient, DatExportHoldsEveryGridRow) {
    const struct {
        const char *mOption;
        double mStep;
    } cases[] = {{"DAT", 10e-9}, {"DAT=PRINTSTEP", 10e-9}, {"DAT=50n", 50e-9}};
    for (const auto &item : cases) {
        T_Run result = run({"-t"}, std::string(kPulse) + ".OPTIONS " + item.mOption + "\n");
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        std::vector<double> times;
        std::istringstream text(readFile(mDir / "rc.dat"));
        std::string line;
        while (std::getline(text, line)) {
            double time = 0.0;
            if (sscanf(line.c_str(), "%lf", &time) == 1)
                times.push_back(time);
        }
        ASSERT_EQ(times.size(), static_cast<size_t>(std::lround(5e-6 / item.mStep)) + 1)
            << item.mOption;
        EXPECT_NEAR(times.back(), 5e-6, 1e-9) << item.mOption;
    }
}

// A waveform written after the DC and AC values drives the run as written first would.
TEST_F(Transient, AWaveformAfterDcAndAcValuesDrivesTheRun) {
    for (const char *source : {"V1 IN 0 DC 0 AC 1 PULSE(0 1 1u 10n 10n 10u 20u)\n",
                               "V1 IN 0 DC=0 AC=1 PULSE(0 1 1u 10n 10n 10u 20u)\n"}) {
        std::string netlist = std::string(kPulse);
        netlist.replace(0, netlist.find('\n') + 1, source);
        T_Run result = run({"-t"}, netlist);
        ASSERT_EQ(result.status, 0) << source << result.out << result.err;
        EXPECT_EQ(result.out.find("WARNING"), std::string::npos) << result.out;
        std::vector<T_Row> rows = readColumn(mDir / "rc.tmf", "V(OUT)");
        ASSERT_FALSE(rows.empty()) << source;
        for (const T_Row &row : rows)
            EXPECT_NEAR(row.value, response(row.time), 0.01) << source << row.time;
        EXPECT_GT(rows.back().value, 0.9) << source;
    }
}

TEST_F(Transient, AgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    T_Run result = run({"-t"}, kPulse);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDir / "rc.tmf", "V(OUT)");

    std::string raw = mDir / "ngspice.raw";
    writeFile(mDir / "ngspice.cir", std::string("* RC low-pass\n") + kPulse +
                                        ".control\nrun\nwrite " + raw + " v(out)\n.endc\n.end\n");
    ASSERT_TRUE(WIFEXITED(ngspice::run(mDir / "ngspice.cir", mDir / "ngspice.out")));
    std::vector<std::vector<double>> reference = ngspice::printRows(raw, "print time v(out)");
    ASSERT_GE(reference.size(), 2u);
    for (const T_Row &row : rows)
        EXPECT_NEAR(row.value, interpolate(reference, row.time), 0.01) << row.time;
}

// A power-up far longer than RC reaches the operating point of a circuit with a DC level: the
// transient that starts from it without an operating point of its own stays there.
TEST_F(Transient, PowerupEndsAtTheOperatingPoint) {
    T_Run result = run({"-p", "-t"}, "V1 IN 0 DC 2\nR1 IN OUT 1k\nR2 OUT 0 1k\nC1 OUT 0 1n\n"
                                     ".POWERUP 1u 20u\n.TRAN 10n 1u 0 op=no\n.PRINT TRAN V(OUT)\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Power-up analysis completed."), std::string::npos) << result.out;
    std::vector<T_Row> rows = readColumn(mDir / "rc.tmf", "V(OUT)");
    ASSERT_FALSE(rows.empty());
    for (const T_Row &row : rows)
        EXPECT_NEAR(row.value, 1.0, 1e-3) << row.time;
}

TEST_F(Transient, DcSweepRecordsEveryPoint) {
    T_Run result = run({"-d"}, "V1 IN 0 DC 0\nR1 IN OUT 1k\nR2 OUT 0 1k\n.DC V1 0 5 1\n"
                               ".PRINT DC V(OUT)\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("DC transfer analysis completed."), std::string::npos);
    std::vector<T_Row> rows = readColumn(mDir / "rc.dmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_DOUBLE_EQ(rows[i].time, static_cast<double>(i));
        EXPECT_NEAR(rows[i].value, 0.5 * static_cast<double>(i), 1e-9);
    }
}

} // namespace
