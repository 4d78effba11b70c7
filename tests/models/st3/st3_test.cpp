// The ST level 3 plug-in: its channel current against the equations transcribed, the
// subthreshold floor, NMOS against PMOS, the substrate current of a reversed device, the card's
// range warnings and defaults, the listing, the variables and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "models/device_driver.h"
#include "models/mos_fixture.h"

namespace {

using driver::Params;

// kT/q at 300.15 K with the model's constants.
constexpr double kSt3Vt = 1.3806226e-23 * 300.15 * 6.241449993689894e18;

// VT0 0.7, K0 50u, everything else at its default.
Params st3Card() {
    return Params().named("VT0", 0.7, "0.7").named("K0", 5e-5, "5E-5");
}

Params st3Line() {
    return Params().named("W", 1e-5, "10U").named("L", 1e-6, "1U");
}

// The drain current of the default card at VSB = 0 (alpha 1, beta K0, no body effect).
double st3DefaultIds(double inVgs, double inVds) {
    const double leff = 1e-6;
    const double u = 2.0 * 1.5 * kSt3Vt; // N1 / sqrt(1) + N2
    double vgse = inVgs;
    if (inVgs < 0.7 + u)
        vgse = 0.7 + u * std::exp(std::max((inVgs - 0.7 - u) / u, -25.0));
    double vgt = vgse - 0.7;
    double p = 1.0 * leff / 2e-7;
    double q = leff * leff + 1.0;
    double r = 1e7 * leff * leff * leff;
    double d = 2.0 * p - q;
    double b = (p - q) * vgt - r;
    double vdsat = (b + std::sqrt(b * b + 2.0 * vgt * d * r)) / d;
    double vde = std::min(inVds, vdsat);
    double ids = 5e-5 * 10.0 * (2.0 * vgt - vde) * vde;
    if (inVds > vdsat)
        ids *= 1.0 + (inVds - vdsat) / ((p * vdsat + r) / q);
    return ids;
}

class St3 : public testing::Test {
protected:
    St3() : mBench("M", "ST3") {}
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    T_DeviceInstance *device(const Params &inCard, int16_t inPolarity,
                             const Params &inLine = st3Line()) {
        return mBench.device(mBench.model(inCard, inPolarity, inPolarity > 0 ? "MN" : "MP"), inLine,
                             {1, 2, 3, 4}, 1.0, "M1");
    }

    double ids(T_DeviceInstance *inInstance, const std::vector<double> &inV) {
        kernel_double::clearCells();
        mBench.load(inInstance, device::dcLoad(), mos_test::at(inV));
        return mBench.variable(inInstance, "IDS");
    }

    driver::Report mReport;
    device::Bench mBench;
};

// Below Vdsat the current is K0 W/L (2 (VGS - 0.7) - VDS) VDS exactly; above it and below
// threshold it follows the equations, and far below threshold the exponent stops at -25. The
// PMOS card (same VT0) at mirrored voltages carries the negated current.
TEST_F(St3, DrainCurrentFollowsTheEquations) {
    struct Case {
        const char *mWhat;
        double mVgs;
        double mVds;
        double mExact; // 0: the transcription only
    };
    const Case cases[] = {
        {"linear", 2.0, 0.5, 5e-5 * 10.0 * (2.0 * 1.3 - 0.5) * 0.5},
        {"linear, low gate", 1.5, 0.2, 5e-5 * 10.0 * (2.0 * 0.8 - 0.2) * 0.2},
        {"saturation", 2.0, 3.0, 0.0},
        {"just below threshold", 0.75, 1.0, 0.0},
        {"subthreshold", 0.4, 1.0, 0.0},
        {"at the exponent limit", -3.0, 1.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        double expected = st3DefaultIds(c.mVgs, c.mVds);
        if (c.mExact != 0.0) {
            EXPECT_NEAR(expected, c.mExact, 1e-12 * c.mExact);
        }
        for (int16_t p : {1, -1}) {
            T_DeviceInstance *m = device(st3Card(), p);
            ASSERT_NE(m, nullptr);
            EXPECT_NEAR(ids(m, {p * c.mVds, p * c.mVgs, 0.0, 0.0}), p * expected, 1e-9 * expected)
                << "polarity " << p;
        }
    }
    T_DeviceInstance *m = device(st3Card(), 1);
    EXPECT_EQ(ids(m, {1.0, -2.0, 0.0, 0.0}), ids(m, {1.0, -3.0, 0.0, 0.0}));
    EXPECT_GT(ids(m, {1.0, -2.0, 0.0, 0.0}), 0.0);
}

// With impact ionisation the substrate current enters at the terminal acting as drain and
// leaves at the bulk, whichever way round the device is named.
TEST_F(St3, SubstrateCurrentLeavesThroughTheBulk) {
    T_DeviceInstance *m = device(st3Card().named("AN", 1e4, "1E4"), 1);
    ASSERT_NE(m, nullptr);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        std::vector<double> v = swapped ? std::vector<double>{0.0, 2.0, 3.0, 0.0}
                                        : std::vector<double>{3.0, 2.0, 0.0, 0.0};
        kernel_double::clearCells();
        std::vector<double> ires = mBench.load(m, device::dcLoad(), mos_test::at(v));
        double drainSide = swapped ? ires[3] : ires[1];
        double sourceSide = swapped ? ires[1] : ires[3];
        double ids = st3DefaultIds(2.0, 3.0);
        EXPECT_NEAR(sourceSide, -ids, 1e-9 * ids);
        EXPECT_GT(drainSide, ids * 1.01);
        EXPECT_NEAR(ires[4], -(drainSide + sourceSide), 1e-12 * ids);
        EXPECT_LT(ires[4], 0.0);
    }
}

// Out-of-range values are reported and kept; TMEAS inside its range says nothing; JSSW is JSW;
// a repeated word takes the last value; HDIF becomes XA / 2 (the default ACM 2 junction areas
// 2 HDIF Weff show it).
TEST_F(St3, CardRangesAndDefaults) {
    T_DeviceInstance *m = device(st3Card()
                                     .named("UO", 5.0, "5")
                                     .named("TMEAS", 50.0, "50")
                                     .named("K0", 1e-5, "1E-5")
                                     .named("K0", 5e-5, "5E-5")
                                     .named("XA", 4e-6, "4U")
                                     .named("HDIF", 0.0, "0")
                                     .named("JSSW", 1e-9, "1N")
                                     .named("VTO", 1.0, "1"),
                                 1);
    ASSERT_NE(m, nullptr);
    std::string text = mReport.text();
    EXPECT_NE(text.find("ST model (ST level 3): invalid value for parameter 'UO' (min = 10, max = "
                        "1e+30)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("TMEAS"), std::string::npos) << text;
    EXPECT_EQ(text.find("JSSW"), std::string::npos) << text;
    EXPECT_NE(text.find(".MODEL MN unsupported parameter 'VTO' ignored"), std::string::npos)
        << text;
    EXPECT_NEAR(ids(m, {0.5, 2.0, 0.0, 0.0}), 5e-5 * 10.0 * 2.1 * 0.5, 1e-15);
    EXPECT_NEAR(mBench.variable(m, "AD"), 2.0 * 2e-6 * 1e-5, 1e-22);
    EXPECT_NEAR(mBench.variable(m, "WEFF"), 1e-5, 1e-20);
    EXPECT_NEAR(mBench.variable(m, "COX"), 3.45314379969e-11 / 5e-8, 1e-12);
}

// The listing of a device never evaluated says OFF; mode 2 is two lines; NEXT_INDEX is 52 and
// index 52 has no value; the charges sum to zero; the dump lists the card, the working and the
// derived values and the geometry ranges.
TEST_F(St3, ReportsVariablesAndDump) {
    T_DeviceInstance *m = device(
        st3Card().named("REC", 1e-7, "0.1U").named("CJS", 1e-4, "1E-4").named("KB1", 0.5, "0.5"),
        1);
    ASSERT_NE(m, nullptr);
    std::vector<double> vt = mos_test::at({3.0, 2.0, 0.0, -1.0});
    mReport.clear();
    mBench.ops().mOutputOpInfo(m, vt.data(), 2);
    EXPECT_EQ(mReport.text(),
              "M1 (MN, type NMOS, model ST level 3, region OFF, multiplicity = 1):\n"
              "  Id   =  0.00000e+00,  Vds-Vdsat  =  3.00000e+00\n");
    mBench.load(m, device::transientLoad(1e20), vt);
    int16_t next = mBench.ops().mGetInternalVariableIndex(m->mModel, "next_index");
    EXPECT_EQ(next, 52);
    EXPECT_EQ(mBench.ops().mGetInternalVariableValue(m, next, ANALYSIS_OP), 0.0);
    double sum = 0.0;
    for (const char *q : {"QG", "QD", "QS", "QB"})
        sum += mBench.variable(m, q);
    EXPECT_NEAR(sum, 0.0, 1e-12 * std::fabs(mBench.variable(m, "QG")));
    EXPECT_NE(mBench.variable(m, "QG"), 0.0);
    for (const char *row : {"CG", "CB", "CD"}) {
        double total = 0.0;
        for (const char *column : {"G", "D", "S", "B"})
            total += mBench.variable(m, (std::string(row) + column).c_str());
        EXPECT_NEAR(total, 0.0, 1e-30) << row;
    }
    mReport.clear();
    mBench.ops().mOutputOpInfo(m, vt.data(), 3);
    mBench.ops().mDumpModel(m->mModel);
    std::string text = mReport.text();
    for (const char *line : {"M1 (MN, type NMOS, model ST level 3, region SAT, multiplicity = 1):",
                             "  Weff =  1.00000e-05,  Leff =  1.00000e-06",
                             "Model: MN, ST level 3, Type: NMOS\n\n         A1     0.000e+00\n",
                             "\n         K0     5.000e-05\n", "\n        WLO     1.000e+00\n",
                             "\n       WVT0     7.000e-01\n", "\n       WCOX     6.906e-04\n",
                             "\n       WCC0     0.000e+00\nGeometry Range Parameters\n"
                             "  lmin =             0,    lmax =             0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A load that asks for no stamp leaves the matrix alone and keeps the diagonal of the stamp
// beside the terminal currents.
TEST_F(St3, LoadWithoutStampKeepsTheDiagonal) {
    T_DeviceInstance *m = device(st3Card().named("CJS", 1e-4, "1E-4"), 1);
    ASSERT_NE(m, nullptr);
    std::vector<double> vt = mos_test::at({1.0, 2.0, 0.0, -0.5});
    kernel_double::clearCells();
    mBench.load(m, device::transientLoad(1e-9), vt);
    double diagonal[4];
    for (int x = 0; x < 4; x++)
        diagonal[x] = kernel_double::cell(x + 1, x + 1);
    TRANS_PARAM_BIM settings = device::transientLoad(1e-9);
    settings.mConductanceOnly = 1;
    kernel_double::clearCells();
    mBench.load(m, settings, vt);
    const auto *head = reinterpret_cast<const T_MosInstanceHead *>(m);
    for (int x = 0; x < 4; x++) {
        SCOPED_TRACE(x);
        EXPECT_EQ(kernel_double::cell(x + 1, x + 1), 0.0);
        EXPECT_NE(diagonal[x], 0.0);
        EXPECT_NEAR(head->mTerminalCurrents[x][1], diagonal[x], 1e-12 * std::fabs(diagonal[x]));
    }
}

} // namespace
