// The ACM plug-in: its drain current with the default card on a bias grid against a plain
// transcription of the model's equations, drain and source exchanged, the charges and their
// capacitances, the slope of weak inversion, the channel noise and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/device_driver.h"
#include "models/mos_fixture.h"

namespace {

using driver::Params;

// Runs the ACM plug-in at chosen terminal voltages and checks it against equations evaluated
// separately in acmTestPoint. The fixture builds a 10u by 1u transistor, ids() loads it at one
// bias and returns the drain current, and variable() then reads what that load, or a noise call
// after it, left in the instance. A test must therefore load before it reads a result. The
// reference holds only for the same card, size and temperature, here a thermal voltage of about
// 25.86 mV at 300.15 K.
constexpr double kAcmVt = 8.617086918058125e-5 * 300.15;

// A smooth max(inU, 0) that stays positive: it gives Vt at 0, nearly inU well above 0 and about
// Vt^2 / |inU| well below, so the square roots built on it keep a positive argument.
double acmTestS(double inU) {
    return 0.5 * (inU + std::sqrt(inU * inU + 4.0 * kAcmVt * kAcmVt));
}

// Approximates in closed form the y that solves y + ln(y - 1) = inU, which turns a voltage into a
// normalized charge y - 1. For inU = 2 the exact root is 2 and this yields about 1.994.
double acmTestG(double inU) {
    if (inU < -100.0)
        return 1.0;
    double a = 1.0 - 84.4839 / (inU * inU + 150.864);
    // For large inU, ln(1 + e) equals inU - 1 to double precision, so the general formula reduces
    // to this one, and exp(), which would overflow near 710, is not needed.
    if (inU > 100.0)
        return inU - std::log((inU - 1.0) * a + 1.0);
    double e = std::exp(inU - 1.0);
    return 1.0 + std::log(1.0 + e / (1.0 + a * std::log(1.0 + e)));
}

// Besides the current it keeps the intermediate values other tests need: mVp for the
// weak-inversion slope, mN for the bulk's share of the charge, mMu and mLprime for the noise.
struct T_AcmPoint {
    double mIds;
    double mVp; // with the drain-induced shift
    double mN;
    double mMu;
    double mLprime;
};

// The default NMOS card, W 10u, L 1u, at TNOM.
T_AcmPoint acmTestPoint(double inVds, double inVgs, double inVsb) {
    const double vt = kAcmVt;
    const double phi = 0.615;
    const double gamma = 0.77;
    const double cox = 3.45314379969e-11 / 1.5e-8;
    const double w = 1e-5;
    const double leff = 1e-6;
    // The equations refer to the bulk, so the source sits at inVsb and the drain at inVds + inVsb.
    double vgb = inVgs + inVsb;
    double vdb = inVds + inVsb;
    double x = vgb - 0.75 + phi + gamma * std::sqrt(phi);
    // r is the positive root of r^2 + gamma r = S(x), that is sqrt(vp + phi). With vgb = 0.75, the
    // threshold, r is about 0.7845 and vp comes out near 0.4 mV.
    double r = std::sqrt(gamma * gamma / 4.0 + acmTestS(x)) - gamma / 2.0;
    double vp = r * r - phi;
    double n = 1.0 + gamma / (2.0 * std::sqrt(vp + phi));
    // Both junction voltages raise the pinch-off voltage; with n = 1.5, each volt of S adds 2 mV
    // at this length. The mobility below still uses the unshifted vp.
    double vps = vp + 3e-15 / (n * leff * leff) * (acmTestS(phi + vdb) + acmTestS(phi + inVsb));
    double qn = n * cox * vt;
    double ys = acmTestG((vps - inVsb) / vt + 2.0);
    double qis = -qn * (ys - 1.0);
    double mu = 0.0552 / (1.0 + 0.083 * (n * vp + phi));
    double ec = 1.43e5 / mu;
    // Saturation voltage for a channel of length inX. As qis is at most 0 and qn is positive, the
    // root's argument exceeds 1; the 1e-40 floor keeps the logarithm finite.
    auto vdsat = [&](double inX) {
        double qc = n * cox * inX * ec;
        double zeta = qn / qc;
        double a1 = zeta * (1.0 - qis / (2.0 * qn));
        double b = 1.0 - (qis - qn) / qc;
        double rr = std::sqrt(zeta * zeta + 1.0 - 2.0 * (qis - qn) / qc);
        double rho = std::fmax(2.0 * a1 / (b + rr), 1e-40);
        return vt * ((2.0 * a1 * qis / (b + rr) - qis) / qn - std::log(rho));
    };
    // Smooth minimum of the drain voltage and vdsat: it follows inVds while small, levels off at
    // vdsat, and gives 0.84 vdsat where the two are equal.
    auto vde = [&](double inX) {
        return inVds / std::pow(1.0 + std::pow(inVds / vdsat(inX), 4.0), 0.25);
    };
    double lc = std::sqrt(1.0359431399069999e-10 * 2.5e-7 / cox);
    // The shortening is computed from the full length first, and the shortened length then enters
    // vde again for the drain charge. Keep this order to reproduce the two-step result.
    double dl = 0.25 * lc * std::log(1.0 + (inVds - vde(leff)) / (lc * ec));
    // Keeps the length positive however large dl gets. The smoothing also acts without shortening:
    // dl = 0 gives 1.0025 leff.
    double lp = ((leff - dl) + std::sqrt((leff - dl) * (leff - dl) + 0.01 * leff * leff)) / 2.0;
    double yd = acmTestG((vps - (vde(lp) + inVsb)) / vt + 2.0);
    double qc = n * cox * lp * ec;
    // Equal source and drain charges (inVds = 0) make the difference of squares, and so the
    // current, exactly 0. The denominator does not fall below 1.1, because of the 0.01 qc^2 term.
    double ids = mu * w / (cox * lp) * qn * qn * (ys * ys - yd * yd) / (2.0 * n) /
                 (1.0 + std::sqrt(0.01 * qc * qc + qn * qn * (yd - ys) * (yd - ys)) / qc);
    return {ids, vps, n, mu, lp};
}

class Acm : public testing::Test {
protected:
    Acm() : mBench("M", "ACM") {}
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    // W and L must match the constants in acmTestPoint. The polarity also picks the model name,
    // which the report tests look for.
    T_DeviceInstance *device(const Params &inCard, int16_t inPolarity = 1) {
        Params line;
        line.named("W", 1e-5, "10U").named("L", 1e-6, "1U");
        return mBench.device(mBench.model(inCard, inPolarity, inPolarity > 0 ? "MN" : "MP"), line,
                             {1, 2, 3, 4}, 1.0, "M1");
    }

    // inV holds drain, gate, source and bulk voltages in that order. Clearing the cells first
    // keeps an earlier bias out of the matrix.
    double ids(T_DeviceInstance *inInstance, const std::vector<double> &inV,
               const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        kernel_double::clearCells();
        mBench.load(inInstance, inSettings, mos_test::at(inV));
        return mBench.variable(inInstance, "IDS");
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) {
        return mBench.variable(inInstance, inName);
    }

    // Declared ahead of the bench, so it is constructed before it and destroyed after it.
    driver::Report mReport;
    device::Bench mBench;
};

TEST_F(Acm, DrainCurrentOfTheDefaultCardFollowsTheEquations) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    for (double vsb : {0.0, 1.0})
        for (double vgs : {0.5, 0.8, 1.2, 2.0})
            for (double vds : {0.05, 0.3, 1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << vds << " " << vgs << " " << vsb);
                double expected = acmTestPoint(vds, vgs, vsb).mIds;
                EXPECT_NEAR(ids(m, {vds, vgs, 0.0, -vsb}), expected, 1e-6 * std::fabs(expected));
            }
    EXPECT_EQ(ids(m, {1.0, 2.0, 1.0, 0.0}), 0.0);
    // Exchanging the voltages of terminals 1 and 3 must only flip the sign, so the tolerance is
    // far tighter than against the transcription.
    double forward = ids(m, {1.5, 2.0, 0.2, 0.0});
    EXPECT_NEAR(ids(m, {0.2, 2.0, 1.5, 0.0}), -forward, 1e-12 * forward);
    // The PMOS card with VTO negative is the mirror image.
    T_DeviceInstance *p = device(Params().named("VTO", -0.75, "-0.75"), -1);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(ids(p, {-1.5, -2.0, -0.2, 0.0}), -forward, 1e-12 * forward);
}

// The four charges sum to 0; the bulk takes (n - 1) times the gate's share of a drain change.
TEST_F(Acm, ChargesAndCapacitances) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    for (const std::vector<double> &v :
         {std::vector<double>{0.2, 1.5, 0.0, 0.0}, {2.0, 1.2, 0.0, -1.0}, {1.0, 0.4, 0.3, 0.0}}) {
        SCOPED_TRACE(v[0]);
        ids(m, v, device::transientLoad(1e-9));
        double qg = variable(m, "QG");
        double sum = qg + variable(m, "QD") + variable(m, "QS") + variable(m, "QB");
        EXPECT_NEAR(sum, 0.0, 1e-12 * std::fabs(qg));
        // n depends on the gate-bulk voltage alone; the third bias gives 0.1 + 0.3 = 0.4 V.
        double n = acmTestPoint(v[0] - v[2], v[1] - v[2], v[2] - v[3]).mN;
        double cgd = variable(m, "CGD");
        // The absolute 1e-24 keeps the check usable where cgd is almost 0 and a relative tolerance
        // would vanish.
        EXPECT_NEAR(variable(m, "CBD"), (n - 1.0) * cgd, 1e-9 * std::fabs(cgd) + 1e-24);
        // The source row follows from conservation.
        EXPECT_NEAR(variable(m, "CSG"),
                    variable(m, "CGG") - variable(m, "CBG") - variable(m, "CDG"),
                    1e-9 * variable(m, "CGG"));
    }
}

// In weak inversion the current follows exp(VP / Vt).
TEST_F(Acm, WeakInversionSlope) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    for (double vgs : {0.2, 0.35}) {
        SCOPED_TRACE(vgs);
        double current = ids(m, {1.0, vgs, 0.0, 0.0});
        double h = 1e-4;
        double slope =
            (acmTestPoint(1.0, vgs + h, 0.0).mVp - acmTestPoint(1.0, vgs - h, 0.0).mVp) / (2 * h);
        // For a current proportional to exp(VP / Vt), GM / IDS is dVP/dVGS / Vt, so the ratio
        // tends to 1. The 5 % allows for the exponential being only a limit.
        EXPECT_NEAR(variable(m, "GM") / current * kAcmVt / slope, 1.0, 0.05);
    }
}

// The channel's thermal noise is 4kT mu |QI| / L'^2.
TEST_F(Acm, ChannelNoise) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    // The noise call takes its operating point from this load, so it has to come first.
    ids(m, {1.0, 1.5, 0.0, 0.0}, device::transientLoad(1e-9));
    std::vector<double> real(device::unknowns(), 0.0);
    std::vector<double> imaginary(device::unknowns(), 0.0);
    real[1] = 1.0; // the drain of the adjoint solution: unit gain
    TRANS_PARAM_BIM bim = device::dcLoad();
    bim.mAnalysis = ANALYSIS_NOISE;
    bim.ires = real.data();
    bim.jires = imaginary.data();
    bim.omega = 2.0 * M_PI * 1e6;
    bim.mFourKT = 4.0 * 1.380649e-23 * 300.15;
    mBench.ops().mComputeNoise(m, &bim);
    T_AcmPoint point = acmTestPoint(1.0, 1.5, 0.0);
    // The drain and source charges together make up the mobile channel charge QI.
    double qi = std::fabs(variable(m, "QD") + variable(m, "QS"));
    double expected = bim.mFourKT * point.mMu * qi / (point.mLprime * point.mLprime);
    double othn = variable(m, "OTHN");
    // OTHN is an amplitude, so its square is compared with the spectral density.
    EXPECT_NEAR(othn * othn, expected, 1e-6 * expected);
}

// The card's units, the variable table, the listing and the dump.
TEST_F(Acm, CardReportsAndDump) {
    T_DeviceInstance *m = device(
        Params().named("UO", 5.0, "5").named("CGSO", 1e-10, "1E-10").named("CGDO", 3e-10, "3E-10"));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(mReport.text().find(".MODEL MN UO is too small\n"), std::string::npos)
        << mReport.text();
    // These indices pin the table's order: a variable inserted ahead of cbsj would move 52 and 55.
    // An unknown name gives -1.
    EXPECT_EQ(mBench.ops().mGetInternalVariableIndex(m->mModel, "next_index"), 55);
    EXPECT_EQ(mBench.ops().mGetInternalVariableIndex(m->mModel, "VTH"), -1);
    EXPECT_EQ(mBench.ops().mGetInternalVariableIndex(m->mModel, "cbsj"), 52);
    mReport.clear();
    ids(m, {1.0, 1.5, 0.0, 0.0}, device::transientLoad(1e-9));
    mBench.ops().mOutputOpInfo(m, mos_test::at({1.0, 1.5, 0.0, 0.0}).data(), 1);
    std::string listing = mReport.text();
    // Fragments are matched so the region stays open. Overlaps scale with the device: 3e-10 times
    // W = 1e-5 gives Cgdo = 3e-15, and 2e-10 times L = 1e-6 gives Cgbo = 2e-16.
    for (const char *line : {"M1 (MN, type NMOS, model ACM, region ",
                             "  Cgbo =  2.00000e-16,  Cgso =  3.00000e-15,  Cgdo =  3.00000e-15\n",
                             "  Cdd  =", "  Cbd  ="})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    mReport.clear();
    mBench.ops().mDumpModel(m->mModel);
    std::string dump = mReport.text();
    for (const char *line :
         {"Model: MN, ACM, Type: NMOS\n\n DC Parameters\n",
          "   PHI(T)  =        0.615,  VTO(T)  =         0.75,  UO(T)    =       0.0005\n",
          "   CGSO    =        3e-10,  CGDO    =        3e-10,  CGBO     =        2e-10\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

} // namespace
