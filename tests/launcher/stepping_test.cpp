// Transients whose time steps meet source breaks, steep edges and the error control, run by the
// batch launcher on the netlists in tests/circuits: each runs to its end, and its rows follow
// ngspice (or the exact response) within a stated share of the swing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

class Stepping : public CircuitTest {
protected:
    // Copies the netlist, adds the lines and runs its transient: the rows of the column.
    std::vector<T_Row> run(const std::string &inName, const std::string &inColumn,
                           const std::string &inLines = "") {
        std::string netlist = copy(inName + ".cir");
        if (!inLines.empty())
            write(inName + ".cir", withoutEnd(readFile(netlist)) + inLines + ".END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("Transient analysis completed."), std::string::npos);
        return readColumn(mDirectory + "/" + inName + ".tmf", inColumn.c_str());
    }

    // ngspice's rows of time and the vector for the netlist, at tight tolerances and with steps
    // of at most inMaxStep; the lines only we read are left out.
    std::vector<std::vector<double>> reference(const std::string &inName,
                                               const std::string &inVector, double inMaxStep) {
        std::istringstream lines(withoutEnd(readFile(mDirectory + "/" + inName + ".cir")));
        std::string deck;
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(".TRAN", 0) == 0) {
                std::ostringstream tran;
                tran << line << " 0 " << inMaxStep;
                line = tran.str();
            } else if (line.rfind(".H ", 0) == 0 || line.rfind(".PRINT", 0) == 0 ||
                       line.rfind(".METHOD", 0) == 0) {
                continue;
            }
            deck += line + "\n";
        }
        return ngspice::rows(ngspice::runDeck(
            deck + ".options reltol=1e-6 abstol=1e-15 vntol=1e-9\n" +
            ".control\nset numdgt=12\nrun\nprint time " + inVector + "\n.endc\n.end\n"));
    }

    static std::string withoutEnd(const std::string &inText) {
        return inText.substr(0, inText.rfind(".END"));
    }
};

double swing(const std::vector<std::vector<double>> &inRows) {
    auto [lowest, highest] =
        std::minmax_element(inRows.begin(), inRows.end(),
                            [](const std::vector<double> &inA, const std::vector<double> &inB) {
                                return inA[1] < inB[1];
                            });
    return (*highest)[1] - (*lowest)[1];
}

// Every row within the share of the reference's swing, and the last row at the end time.
void expectFollows(const std::vector<T_Row> &inRows,
                   const std::vector<std::vector<double>> &inReference, double inShare,
                   double inEnd) {
    ASSERT_GE(inReference.size(), 2u);
    ASSERT_FALSE(inRows.empty());
    double range = swing(inReference);
    for (const T_Row &row : inRows)
        EXPECT_NEAR(row.value, interpolate(inReference, row.time), inShare * range) << row.time;
    EXPECT_NEAR(inRows.back().time, inEnd, 1e-12 * inEnd);
}

// The sine moves at once while the coupling capacitor holds 2 V: at the first, tiny steps the
// rounding of its charge exceeds the current accuracy, which must not stop the run.
TEST_F(Stepping, SineIntoACapacitorHoldingDcStarts) {
    std::vector<T_Row> rows = run("ac_coupled", "V(2)");
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front().value, 2.0, 1e-9);
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    expectFollows(rows, reference("ac_coupled", "v(2)", 1e-6), 0.01, 2e-3);
}

// Hundreds of 1 us steps from one quarter-period break land a few femtoseconds short of the
// next: the break merges with that point instead of asking for a step of the remainder.
TEST_F(Stepping, BridgeRectifierRunsPastItsSourceBreaks) {
    std::vector<T_Row> rows = run("diode_bridge", "V(P)");
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.back().time, 20e-3, 1e-12);
    EXPECT_GT(rows.back().value, 8.0);
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    expectFollows(rows, reference("diode_bridge", "v(p)", 1e-6), 0.01, 20e-3);
}

// Converged references, from runs whose steps were at most 10 fs (the inverter) and 1 ps and
// 0.1 ps (the ring, whose period moves with the step as Meyer's charges integrate in first
// order: the two extrapolated), which ngspice at 1 ps and RELTOL 1e-5 confirms (2.0321 ns).
constexpr double kInverterAt25ns = -0.3454;
constexpr double kRingPeriod = 2.0318e-9;

// At each edge the gate capacitances lift the output above VDD (or below ground), which turns
// the conducting transistor round onto a forward-biased bulk: the run goes on through every
// edge, and the output crosses the middle of the rails after each. Under the truncation-error
// test the steps follow the edges closely enough to show the output beyond the rails, and at
// 25 ns, 2 ns after the input fell, it is within 0.5 % of the rails' 5 V of the converged
// value; the default control, whose steps reach a tenth of the run's length after easy points,
// meets 1.6 V there.
TEST_F(Stepping, InverterOfDefaultTransistorsRunsThroughItsEdges) {
    struct Phase {
        double from;
        double to;
        bool inputHigh;
    } phases[] = {
        {2e-9, 22e-9, true}, {23e-9, 42e-9, false}, {43e-9, 62e-9, true}, {63e-9, 80e-9, false}};
    for (bool errorControl : {false, true}) {
        SCOPED_TRACE(errorControl ? "GEAR" : "default control");
        std::vector<T_Row> rows =
            run("cmos_inverter", "V(OUT)", errorControl ? ".METHOD GEAR\n" : "");
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR(rows.back().time, 80e-9, 1e-18);
        for (const Phase &phase : phases) {
            double lowest = 1e9;
            double highest = -1e9;
            for (const T_Row &row : rows) {
                if (row.time >= phase.from && row.time <= phase.to) {
                    lowest = std::min(lowest, row.value);
                    highest = std::max(highest, row.value);
                }
            }
            if (phase.inputHigh) {
                EXPECT_LT(lowest, 2.5) << phase.from;
                if (errorControl) {
                    EXPECT_GT(highest, 5.0) << phase.from;
                }
            } else {
                EXPECT_GT(highest, 2.5) << phase.from;
                if (errorControl) {
                    EXPECT_LT(lowest, 0.0) << phase.from;
                }
            }
        }
        EXPECT_NEAR(valueAt(rows, 25e-9), kInverterAt25ns, errorControl ? 0.005 * 5.0 : 1.6);
    }
}

// The ring's period over its 10th to 90th rising crossings of the middle of the rails: within
// 0.5 % of the converged period under the truncation-error test, within the 9 % that the
// default control meets: its Newton converges at every point, so its steps stay at the
// maximum step, a twentieth of the period, and the period comes out as 22 of them.
TEST_F(Stepping, RingOscillatorPeriod) {
    for (bool errorControl : {false, true}) {
        SCOPED_TRACE(errorControl ? "GEAR" : "default control");
        std::vector<double> rises =
            risingCrossings(run("ring11", "V(N0)", errorControl ? ".METHOD GEAR\n" : ""), 2.5);
        ASSERT_GE(rises.size(), 90u);
        double period = (rises[89] - rises[9]) / 80.0;
        EXPECT_NEAR(period, kRingPeriod, (errorControl ? 0.005 : 0.09) * kRingPeriod);
    }
}

// The pulse train through the RC, exact: each edge is a ramp of 1 ns, whose response is
// (s - RC (1 - exp(-s/RC))) / rise at s after its start.
double pulseResponse(double inTime) {
    constexpr double kRc = 1e-6;
    constexpr double kRise = 1e-9;
    auto ramp = [](double inS) {
        return inS <= 0.0 ? 0.0 : (inS - kRc * (1.0 - std::exp(-inS / kRc))) / kRise;
    };
    double value = 0.0;
    for (double rise = 0.0; rise < inTime; rise += 20e-6) {
        double fall = rise + kRise + 10e-6;
        value += ramp(inTime - rise) - ramp(inTime - rise - kRise);
        value -= ramp(inTime - fall) - ramp(inTime - fall - kRise);
    }
    return value;
}

// Under error control the steps after each edge start afresh instead of taking back the step
// saved before it; with a display step as long as RC that saved step would be RC itself.
TEST_F(Stepping, ErrorControlledStepsFollowThePulseAfterEachEdge) {
    for (const char *method : {"GEAR", "BDF"}) {
        for (const char *display : {"10n", "1u"}) {
            SCOPED_TRACE(testing::Message() << method << " every " << display);
            std::vector<T_Row> rows =
                run("rc_pulse", "V(OUT)",
                    std::string(".TRAN ") + display + " 40u\n.METHOD " + method + "\n");
            ASSERT_GT(rows.size(), 40u);
            for (const T_Row &row : rows)
                EXPECT_NEAR(row.value, pulseResponse(row.time), 0.005) << row.time;
            EXPECT_NEAR(rows.back().time, 40e-6, 1e-18);
        }
    }
}

// Sixteen periods of a ring: the step errors that the error test allows one by one add up
// over the periods unless the steps stay within the display step.
TEST_F(Stepping, RingUnderErrorControlAgreesWithNgspice) {
    std::vector<T_Row> rows = run("rlc_ring", "V(OUT)");
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    expectFollows(rows, reference("rlc_ring", "v(out)", 5e-9), 0.01, 100e-6);
}

} // namespace
