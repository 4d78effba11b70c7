// The table-controlled sources run by the launcher: linear and spline tables swept across their
// points against their closed forms and ngspice between its rounded corners, the multiplicity of a
// table current source inside a scaled sub-circuit instance, a current control and the refused
// lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

class LookupCircuit : public CircuitTest {
protected:
    T_Run run(const std::string &inName, const char *inOption) {
        return runLauncher(mDirectory, {"-b", inOption, copy(inName + ".cir")});
    }
};

// The tables through (0,0) (1,1) (2,0), symmetric about 1 and held beyond their ends.
double held(double inX, double (*inRise)(double)) {
    if (inX <= 0.0 || inX >= 2.0)
        return 0.0;
    return inRise(inX <= 1.0 ? inX : 2.0 - inX);
}

TEST_F(LookupCircuit, TablesFollowTheSweep) {
    T_Run result = run("lookup_table", "-d");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const struct {
        const char *mColumn;
        double (*mRise)(double);
    } cases[] = {
        {"V(2)", [](double x) { return x; }},
        // Natural spline: zero second derivative at both ends.
        {"V(3)", [](double x) { return 1.5 * x - 0.5 * x * x * x; }},
        // Clamped spline: zero slope at both ends.
        {"V(4)", [](double x) { return 3.0 * x * x - 2.0 * x * x * x; }},
    };
    for (const auto &c : cases) {
        std::vector<T_Row> rows = readColumn(mDirectory + "/lookup_table.dmf", c.mColumn);
        ASSERT_EQ(rows.size(), 17u) << c.mColumn;
        for (const T_Row &row : rows)
            EXPECT_NEAR(row.value, held(row.time, c.mRise), 1e-9)
                << c.mColumn << " at V(1) = " << row.time;
    }
}

TEST_F(LookupCircuit, LinearTableAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    T_Run result = run("lookup_table", "-d");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/lookup_table.dmf", "V(2)");
    std::string raw = mDirectory + "/ngspice.raw";
    writeFile(mDirectory + "/ngspice.cir",
              "* table\nV1 1 0 0\nE1 2 0 TABLE {V(1)} = (0,0) (1,1) (2,0)\nR2 2 0 1k\n"
              ".DC V1 -1 3 0.25\n.control\nrun\nwrite " +
                  raw + " v(2)\n.endc\n.end\n");
    ASSERT_TRUE(WIFEXITED(ngspice::run(mDirectory + "/ngspice.cir", mDirectory + "/ngspice.out")));
    std::vector<std::vector<double>> reference = ngspice::printRows(raw, "print v(v-sweep) v(2)");
    ASSERT_EQ(reference.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_NEAR(rows[i].time, reference[i][0], 1e-12);
        // ngspice rounds the corners of its table, so the points on them are left out.
        double x = rows[i].time;
        if (x != 0.0 && x != 1.0 && x != 2.0) {
            EXPECT_NEAR(rows[i].value, reference[i][1], 1e-9) << x;
        }
    }
}

// The slopes at the operating points: TABLE at 1.5, N_TABLE and S_TABLE at 0.5, S_TABLE at both
// ends.
TEST_F(LookupCircuit, SmallSignalGainIsTheSlope) {
    T_Run result = run("lookup_ac", "-a");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const struct {
        const char *mColumn;
        double mGain;
    } cases[] = {{"V(2)", -1.0}, {"V(6)", 1.125}, {"V(7)", 1.5}, {"V(9)", 0.0}, {"V(11)", 0.0}};
    for (const auto &c : cases) {
        std::vector<T_ComplexRow> rows =
            readComplexColumn(mDirectory + "/lookup_ac.amf", c.mColumn);
        ASSERT_EQ(rows.size(), 1u) << c.mColumn;
        EXPECT_NEAR(rows[0].real, c.mGain, 1e-9) << c.mColumn;
        EXPECT_NEAR(rows[0].imaginary, 0.0, 1e-12) << c.mColumn;
    }
}

// 0.5 mA x M=2 x the instance's M=3 into 1k; the current gain 2 on VS's -1 mA; the second
// table of E7 at V(3) = 1.
TEST_F(LookupCircuit, CurrentTablesScaleAndFollowACurrent) {
    T_Run result = run("lookup_current", "-o");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/lookup_current.op");
    EXPECT_NEAR(nodeVoltage(op, "2"), 3.0, 1e-9) << op;
    EXPECT_NEAR(nodeVoltage(op, "6"), -2.0, 1e-9) << op;
    EXPECT_NEAR(nodeVoltage(op, "7"), 6.0, 1e-9) << op;
}

TEST_F(LookupCircuit, RefusedLines) {
    const struct {
        const char *mLine;
        const char *mError;
    } cases[] = {
        {"E1 2 0 TABLE {V(1)} = (0,0) (1,1) (1,2)",
         "E1: expected increasing x values (found 1.000000e+00 <= 1.000000e+00)"},
        {"E1 2 0 TABLE {V(1)} = (0,0) (1,1) (0.5,2)",
         "E1: expected increasing x values (found 5.000000e-01 <= 1.000000e+00)"},
        {"E1 2 0 TABLE {V(1)} = (0,0) (1)", "E1: expected pairs for look-up table description"},
        {"E1 2 0 N_TABLE {V(1)} = (0,0)",
         "E1: lookup table - construction of the spline vector failed..."},
        {"G1 2 0 TABLE {V(9)} = (0,0) (1,1)", "G1: plus controlling node '9' does not exist"},
    };
    for (const auto &c : cases) {
        std::string netlist = write("refused.cir", std::string("* refused\nV1 1 0 1\n") + c.mLine +
                                                       "\nR2 2 0 1k\n.OP\n.END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        EXPECT_EQ(result.status, 1) << c.mLine;
        EXPECT_NE((result.out + result.err).find(c.mError), std::string::npos)
            << c.mLine << "\n"
            << result.out << result.err;
    }
    // The count of points is 16 bits wide: one more is refused, not wrapped.
    std::string points;
    for (int k = 0; k < 32768; k++)
        points += " (" + std::to_string(k) + ",0)";
    std::string netlist = write("large.cir", "* large\nV1 1 0 1\nE1 2 0 TABLE {V(1)} =" + points +
                                                 "\nR2 2 0 1k\n.OP\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        (result.out + result.err).find("E1: too many points in look-up table description (32768)"),
        std::string::npos)
        << result.out << result.err;
}

} // namespace
