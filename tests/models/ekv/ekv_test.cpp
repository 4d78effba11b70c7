// The EKV plug-in: its drain current with the default card on a bias grid against a plain
// transcription of the model's equations, the limits of strong and weak inversion, the shape of
// gm / Ids, the symmetry of drain and source, the channel noise, the card's checks and the
// reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/device_driver.h"
#include "models/mos_fixture.h"

namespace {

using driver::Params;

constexpr double kEkvVt = 8.617086918058125e-5 * 300.15;

// F of the charge-based interpolation (EKVINT 0) or of the smooth one.
double ekvTestF(bool inSmooth, double inV) {
    if (inSmooth) {
        double g = std::log(1.0 + std::exp(inV / 2.0));
        return g * g;
    }
    double q = 1e-64;
    if (inV > -15.0) {
        double d = inV > -0.35 ? 2.0 / (inV + 1.3 - std::log(inV + 1.6)) : std::exp(-inV) + 1.55;
        double e = (d + 2.0) / (inV + std::log(d) + 1.0);
        q = (inV + std::log(e) + 1.0) / (e + 2.0);
    } else if (inV > -23.0) {
        q = 1.0 / (std::exp(-inV) + 2.0);
    } else if (inV > -175.0) {
        q = std::exp(inV) + 1e-64;
    }
    return q * (q + 1.0);
}

// The drain current of the default NMOS card, W 10u, L 1u, at TNOM.
double ekvTestIds(double inVds, double inVgs, double inVsb) {
    const double vt = kEkvVt;
    const double phi = 0.7;
    const double gamma = 1.0;
    const double eps = 1.0359431399069999e-10 / 7e-4;
    const double lc = std::sqrt(eps * 1e-7);
    const double epsL = 0.1 * eps / 1e-6;
    const double epsW = 3.0 * 0.25 * eps / 1e-5;
    const double vc = 2e6 * 1e-6;
    double vs = inVsb;
    double vd = inVds + inVsb;
    double vgp = inVgs + inVsb - 0.5 + phi + gamma * std::sqrt(phi);
    double vp = -phi;
    if (vgp > 0.0) {
        double vss = 0.5 * (vs + phi + std::sqrt((vs + phi) * (vs + phi) + 16.0 * vt * vt));
        double vds = 0.5 * (vd + phi + std::sqrt((vd + phi) * (vd + phi) + 16.0 * vt * vt));
        double g0 = gamma - epsL * (std::sqrt(vss) + std::sqrt(vds)) + epsW * std::sqrt(vss);
        double gp = 0.5 * (g0 + std::sqrt(g0 * g0 + 0.1 * vt));
        vp = vgp - phi - gp * (std::sqrt(vgp + gp * gp / 4.0) - gp / 2.0);
    }
    double n = 1.0 + gamma / (2.0 * std::sqrt(vp + phi + 4.0 * vt));
    double iff = ekvTestF(false, (vp - vs) / vt);
    double vdss = vc * (std::sqrt(0.25 + vt / vc * std::sqrt(iff)) - 0.5);
    double dv = 4.0 * vt * std::sqrt(0.5 * (std::sqrt(iff) - vdss / vt) + 1.0 / 64.0);
    double half = (vd - vs) / 2.0;
    double vip =
        std::sqrt(vdss * vdss + dv * dv) - std::sqrt((half - vdss) * (half - vdss) + dv * dv);
    double vdssp =
        vc * (std::sqrt(0.25 + vt / vc * (std::sqrt(iff) - 0.75 * std::log(iff))) - 0.5) +
        vt * (std::log(vc / (2.0 * vt)) - 1.0);
    double ir = ekvTestF(false, (vp - vs - half - std::sqrt(vdssp * vdssp + dv * dv) +
                                 std::sqrt((half - vdssp) * (half - vdssp) + dv * dv)) /
                                    vt);
    double dL = lc * 0.5 * std::log(1.0 + (half - vip) / (lc * 2e6));
    double lp = 1e-6 - dL + (half + vip) / 2e6;
    double leq = 0.5 * (lp + std::sqrt(lp * lp + 1e-14));
    double beta = 5e-5 * 1e-5 / leq;
    return 2.0 * n * beta * vt * vt * (iff - ir);
}

class Ekv : public testing::Test {
protected:
    Ekv() : mBench("M", "EKV") {}
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    T_DeviceInstance *device(const Params &inCard, int16_t inPolarity = 1,
                             Params inLine = Params()) {
        inLine.named("W", 1e-5, "10U").named("L", 1e-6, "1U");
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

TEST_F(Ekv, DrainCurrentOfTheDefaultCardFollowsTheEquations) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    for (double vsb : {0.0, 1.0})
        for (double vgs : {0.3, 0.8, 1.2, 2.0})
            for (double vds : {0.05, 0.5, 1.5, 3.0}) {
                SCOPED_TRACE(testing::Message() << vds << " " << vgs << " " << vsb);
                double expected = ekvTestIds(vds, vgs, vsb);
                EXPECT_NEAR(ids(m, {vds, vgs, 0.0, -vsb}), expected, 1e-6 * std::fabs(expected));
            }
    // No drain-source voltage, no current; drain and source exchanged, the current turns.
    EXPECT_EQ(ids(m, {1.0, 2.0, 1.0, 0.0}), 0.0);
    double forward = ids(m, {1.5, 2.0, 0.2, 0.0});
    EXPECT_NEAR(ids(m, {0.2, 2.0, 1.5, 0.0}), -forward, 1e-12 * forward);
}

// A PMOS card with the SPICE sign of VTO is off at no gate drive; a card without junction
// depth has no channel-length reduction and still a finite current.
TEST_F(Ekv, PmosThresholdAndNoJunctionDepth) {
    T_DeviceInstance *p = device(Params().named("VTO", -0.5, "-0.5"), -1);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(std::fabs(ids(p, {-2.0, 0.0, 0.0, 0.0})), 0.0);
    EXPECT_LT(std::fabs(ids(p, {-2.0, 0.0, 0.0, 0.0})), 1e-8);
    EXPECT_NEAR(ids(p, {-2.0, -2.0, 0.0, 0.0}), -ekvTestIds(2.0, 2.0, 0.0),
                1e-6 * ekvTestIds(2.0, 2.0, 0.0));
    T_DeviceInstance *m = device(Params().named("XJ", 0.0, "0"));
    ASSERT_NE(m, nullptr);
    double current = ids(m, {2.0, 2.0, 0.0, 0.0});
    EXPECT_TRUE(std::isfinite(current));
    EXPECT_GT(current, 0.0);
}

// Without channel-length modulation, mobility reduction, velocity saturation and short- or
// narrow-channel effects, the smooth interpolation gives n beta (VP - VS)^2 / 2 far above
// threshold and 2 n beta Vt^2 exp((VP - VS) / Vt) far below.
TEST_F(Ekv, InversionLimits) {
    T_DeviceInstance *m = device(Params()
                                     .named("EKVINT", 1.0, "1")
                                     .named("LAMBDA", 0.0, "0")
                                     .named("THETA", 0.0, "0")
                                     .named("UCRIT", 1e12, "1E12")
                                     .named("LETA", 0.0, "0")
                                     .named("WETA", 0.0, "0"));
    ASSERT_NE(m, nullptr);
    const double vt = kEkvVt;
    for (double vgs : {3.0, -0.3}) {
        SCOPED_TRACE(vgs);
        double current = ids(m, {3.0, vgs, 0.0, 0.0});
        double beta = mBench.variable(m, "BETA");
        double vgp = vgs - 0.5 + 0.7 + std::sqrt(0.7);
        double gp = 0.5 * (1.0 + std::sqrt(1.0 + 0.1 * vt));
        double vp = vgp - 0.7 - gp * (std::sqrt(vgp + gp * gp / 4.0) - gp / 2.0);
        double n = 1.0 + 1.0 / (2.0 * std::sqrt(vp + 0.7 + 4.0 * vt));
        double expected =
            vgs > 1.0 ? n * beta * vp * vp / 2.0 : 2.0 * n * beta * vt * vt * std::exp(vp / vt);
        EXPECT_NEAR(current, expected, 1e-3 * expected);
    }
}

// gm / Ids changes smoothly with the gate voltage, with either interpolation function; from the
// end of weak inversion on it falls monotonically. (Deep in weak inversion it is 1 / (n Vt) and
// rises a little with VP, as n does not stay constant.)
TEST_F(Ekv, TransconductanceEfficiency) {
    for (double form : {0.0, 1.0}) {
        SCOPED_TRACE(form);
        T_DeviceInstance *m = device(Params().named("EKVINT", form, "FORM"));
        ASSERT_NE(m, nullptr);
        double previous = 0.0;
        for (double vgs = -0.5; vgs <= 3.0; vgs += 0.05) {
            double current = ids(m, {2.0, vgs, 0.0, 0.0});
            double efficiency = mBench.variable(m, "GM") / current;
            EXPECT_LT(efficiency, 1.0 / kEkvVt) << vgs;
            if (previous != 0.0) {
                EXPECT_NEAR(efficiency / previous, 1.0, 0.25) << vgs;
                if (vgs > 0.4) {
                    EXPECT_LT(efficiency, previous) << vgs;
                }
            }
            previous = efficiency;
        }
    }
}

// With NLEV below 3 the channel's thermal noise is 2/3 4kT gm.
TEST_F(Ekv, ChannelNoise) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    ids(m, {2.0, 1.5, 0.0, 0.0});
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
    double othn = mBench.variable(m, "OTHN");
    double expected = 2.0 / 3.0 * bim.mFourKT * mBench.variable(m, "GM");
    EXPECT_NEAR(othn * othn, expected, 1e-9 * expected);
    EXPECT_NEAR(bim.mNoiseThermal, expected, 1e-9 * expected);
}

// The card's checks (UCRIT 0 becomes 1e8 V/m, 100 V/um once the card speaks in micrometres)
// and unit switch, DELVTO refused on the line, the listing and the dump.
TEST_F(Ekv, CardReportsAndDump) {
    T_DeviceInstance *m = device(Params()
                                     .named("PHI", 0.05, "0.05")
                                     .named("UCRIT", 0.0, "0")
                                     .named("GAMMA", -0.2, "-0.2")
                                     .named("FC", 1.0, "1")
                                     .named("SCALEM", 1e-6, "1U")
                                     .named("XJ", 0.1e-6, "0.1U")
                                     .named("DELVTO", 0.3, "0.3"),
                                 1, Params().named("DELVTO", 0.2, "0.2"));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(mReport.text().find("M1: unexpected instance parameter 'DELVTO=0.2' ignored"),
              std::string::npos)
        << mReport.text();
    EXPECT_EQ(mBench.ops().mGetInternalVariableIndex(m->mModel, "next_index"), 57);
    EXPECT_EQ(mBench.ops().mGetInternalVariableIndex(m->mModel, "ISUB"), 27);
    mReport.clear();
    mBench.ops().mDumpModel(m->mModel);
    std::string dump = mReport.text();
    for (const char *line :
         {"Model: MN, EKV 2.5, Type: NMOS\n\n Control Parameters\n",
          "   PHI(T)  =          0.1,  VTO(T)  =          0.5,", "UCRIT(T)=          100,",
          "SCALEM  =        1e-06\n", "XJ      =          0.1\n", "FC(T)   =         0.99\n",
          "   GAMMA   =            0,  COX     =        7e-16,\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

} // namespace
