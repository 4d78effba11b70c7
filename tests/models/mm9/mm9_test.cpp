// The MM9 plug-in: its drain current with the empty NMOS card on a bias grid against a plain
// transcription of the model's scaling and current equations, the limiting cases (no drain
// voltage, drain and source exchanged, the subthreshold slope), the card and the reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "models/device_driver.h"
#include "models/mos_fixture.h"

namespace {

using driver::Params;

double mm9TestSmax(double inX, double inE) {
    return (inX + std::sqrt(inX * inX + 4.0 * inE * inE)) / 2.0;
}

// The size values and the drain current of the empty NMOS card, W 20u, L 1.1u, at 21 degrees
// (the reference temperature, so no temperature terms), with the limits of the scaling (THE2
// and VSBT of this size fall below 0).
struct Mm9Reference {
    double mLeff = 1.1e-6 - 2.2e-7 - 2e-7;
    double mWeff = 2e-5 - 2.5e-8;
    double dL = 1.0 / mLeff - 1.0 / 1.1e-6;
    double dW = 1.0 / mWeff - 1.0 / 2e-5;
    double mVto = 0.73 - 1.35e-7 * dL + 1.3e-7 * dW;
    double mKo = 0.65 - 1.3e-7 * dL + 2e-9 * dW;
    double mPhib = 0.65;
    double mVsbx = 0.66 - 6.75e-7 * dW;
    double mK = std::max(0.11 - 2.8e-7 * dL + 2.75e-7 * dW,
                         mKo *std::sqrt(mm9TestSmax(-mVsbx, 0.1)) / std::sqrt(mPhib + mVsbx));
    double mBet = 8.3e-5 * mWeff / mLeff;
    double mThe1 = std::max(0.19 + 1.4e-7 * dL - 5.8e-8 * dW, 0.0);
    double mThe2 = std::clamp(0.012 - 3.3e-8 * dL, 0.0, 1.0);
    double mThe3 = std::max(0.145 + 1.85e-7 * dL + 2e-8 * dW, 0.0);
    double mGam1 = std::max(0.145 - 1.6e-7 * dL - 1e-8 * dW, 0.0);
    double mAlp =
        0.0033 - 0.00565 * (std::pow(mLeff, -0.15) - std::pow(1.1e-6, -0.15)) + 1.67e-9 * dW;
    double mVp = 0.34 * mLeff / 1.1e-6;
    double mGamoo = 0.018 + 2e-14 * (1.0 / (mLeff * mLeff) - 1.0 / (1.1e-6 * 1.1e-6));
    double mPhit = 8.617086918058125e-5 * 294.15;
    double mZet1 = 0.42 - 0.39 * (std::pow(mLeff, -0.17) - std::pow(1.1e-6, -0.17));
    double mVsbt = std::max(2.1 - 4.4e-6 * dL, 0.0);
    double mA1 = std::max(6.0 + 1.3e-6 * dL + 3e-6 * dW, 0.0);
    double mA2 = 38.0 + 1e-6 * dL + 2e-6 * dW;
    double mA3 = std::max(0.65 - 5.5e-7 * dL, 0.0);
    double mCox = 3.45314379969e-11 * mWeff * mLeff / 2.5e-8;
    double mVgt3 = 0.0;

    double ids(double inVds, double inVgs, double inVsb) {
        double us = std::sqrt(mm9TestSmax(inVsb + mPhib / 2.0, 0.01) + mPhib / 2.0);
        double us0 = std::sqrt(mPhib);
        double ust = std::sqrt(mVsbt + mPhib);
        double usx = std::sqrt(mPhib + mVsbx);
        double b = mm9TestSmax(inVsb - mVsbx, 0.1) - mm9TestSmax(-mVsbx, 0.1);
        double kx = usx * mK / mKo;
        double vt1 =
            mVto + mKo * (std::sqrt(us * us - b) - us0) + mK * (std::sqrt(b + kx * kx) - kx);
        double ut = us - mm9TestSmax(us - ust, 0.01);
        double g0 = mGamoo; // ETAGAM 0
        double vgt1 = mm9TestSmax(inVgs - vt1, 0.0005);
        double v2 = vgt1 * vgt1;
        double vt2 =
            vt1 - (g0 + (mGam1 * std::pow(inVds + 1e-4, 0.6 - 1.0) - g0) * v2 / (0.5 + v2)) *
                      inVds * inVds / (inVds + 0.1);
        double m = 1.0 + 1e-12 * std::pow(us0 / ut, 2.0);
        double vgt = inVgs - vt2;
        bool strong = vgt >= 74.0 * m * mPhit;
        double x = std::exp(vgt / (2.0 * m * mPhit));
        double vgt3 = (strong ? vgt : 2.0 * m * mPhit * std::log(1.0 + x)) + 1e-8;
        mVgt3 = vgt3;
        double r = inVsb + 0.1 * vgt1;
        double delta = 0.3 / us * (mK + (mKo - mK) * mVsbx * mVsbx / (r * r + mVsbx * mVsbx));
        double vdss = 2.0 * vgt3 / (1.0 + delta) /
                      (1.0 + std::sqrt(1.0 + 2.0 * mThe3 * vgt3 / (1.0 + delta)));
        double eps = 0.3 * vdss / (vdss + 1.0);
        double vds1 = vdss - mm9TestSmax(vdss - inVds - eps * eps / vdss, eps);
        double g1 = 1.0 + mAlp * std::log(1.0 + (inVds - vds1) / mVp);
        double g =
            strong ? g1 : (g1 * x + (1.0 - std::exp(-inVds / mPhit)) * mZet1) / (1.0 / mZet1 + x);
        double ids = g * mBet * (vgt3 * vds1 - 0.5 * (1.0 + delta) * vds1 * vds1) /
                     ((1.0 + mThe1 * vgt1 + mThe2 * (us - us0)) * (1.0 + mThe3 * vds1));
        if (inVds > mA3 * vdss)
            ids += mA1 * ids * std::exp(-mA2 / (inVds - mA3 * vdss));
        return ids;
    }
};

class Mm9 : public testing::Test {
protected:
    Mm9() : mBench("M", "MM9") {}
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    T_DeviceInstance *device(const Params &inCard, int16_t inPolarity = 1) {
        return mBench.device(mBench.model(inCard, inPolarity, inPolarity > 0 ? "MN" : "MP"),
                             Params().named("W", 2e-5, "20U").named("L", 1.1e-6, "1.1U"),
                             {1, 2, 3, 4}, 1.0, "M1", 294.15);
    }

    // The drain-side current at D, G, S, B.
    double ids(T_DeviceInstance *inInstance, const std::vector<double> &inV,
               const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        kernel_double::clearCells();
        mBench.load(inInstance, inSettings, mos_test::at(inV));
        return mBench.variable(inInstance, "IDS");
    }

    driver::Report mReport;
    device::Bench mBench;
};

TEST_F(Mm9, DrainCurrentOfTheEmptyCardFollowsTheEquations) {
    T_DeviceInstance *m = device(Params());
    ASSERT_NE(m, nullptr);
    Mm9Reference reference;
    EXPECT_NEAR(mBench.variable(m, "LEFF"), 0.68e-6, 1e-18);
    EXPECT_NEAR(mBench.variable(m, "WEFF"), 2e-5 - 2.5e-8, 1e-18);
    for (double vsb : {0.0, 1.0})
        for (double vgs : {0.3, 0.8, 1.2, 2.0})
            for (double vds : {0.05, 0.5, 1.5, 3.0}) {
                SCOPED_TRACE(testing::Message() << vds << " " << vgs << " " << vsb);
                double expected = reference.ids(vds, vgs, vsb);
                EXPECT_NEAR(ids(m, {vds, vgs, 0.0, -vsb}), expected, 1e-6 * expected);
            }
}

// No drain voltage, no current and equal drain and source charges -COX VGT3 / 2; drain and
// source exchanged (avalanche off), the currents exchange; far below threshold the current
// falls by 1 / PHIT per volt of gate voltage (MO 0, so m is 1).
TEST_F(Mm9, LimitingCases) {
    T_DeviceInstance *m = device(Params().named("A1R", 0.0, "0"));
    ASSERT_NE(m, nullptr);
    Mm9Reference reference;
    EXPECT_NEAR(ids(m, {0.0, 1.5, 0.0, 0.0}, device::transientLoad(1e20)), 0.0, 1e-15);
    reference.ids(0.0, 1.5, 0.0);
    double half = -reference.mCox * reference.mVgt3 / 2.0;
    EXPECT_NEAR(mBench.variable(m, "QD"), half, 1e-6 * std::fabs(half));
    EXPECT_NEAR(mBench.variable(m, "QS"), half, 1e-6 * std::fabs(half));
    for (const std::vector<double> &v :
         {std::vector<double>{2.0, 1.5, 0.0, -0.5}, std::vector<double>{0.3, 2.0, 0.1, 0.0}}) {
        kernel_double::clearCells();
        std::vector<double> normal = mBench.load(m, device::dcLoad(), mos_test::at(v));
        kernel_double::clearCells();
        std::vector<double> swapped =
            mBench.load(m, device::dcLoad(), mos_test::at({v[2], v[1], v[0], v[3]}));
        EXPECT_NEAR(swapped[1], normal[3], 1e-12 * std::fabs(normal[1]));
        EXPECT_NEAR(swapped[3], normal[1], 1e-12 * std::fabs(normal[1]));
    }
    ids(m, {1.0, 0.0, 0.0, 0.0});
    double vt2 = mBench.variable(m, "VTH");
    double low = ids(m, {1.0, vt2 - 0.45, 0.0, 0.0});
    double high = ids(m, {1.0, vt2 - 0.4, 0.0, 0.0});
    double phit = 8.617086918058125e-5 * 294.15;
    EXPECT_NEAR(std::log(high / low) / 0.05, 1.0 / phit, 0.03 / phit);
}

// Card values: VTO replaces the scaled threshold, HDIF defaults to LDIF / 2 and CBD replaces
// CJ AD; the listing's short form, the variables' end and the dump.
TEST_F(Mm9, CardReportsAndDump) {
    T_DeviceInstance *m = device(Params()
                                     .named("VT0", 0.5, "0.5")
                                     .named("LDIF", 2e-6, "2U")
                                     .named("ACM", 2.0, "2")
                                     .named("CBD", 1e-15, "1F")
                                     .named("COL", 3e-10, "3E-10"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mReport.text().find("unsupported"), std::string::npos) << mReport.text();
    std::vector<double> vt = mos_test::at({0.0, 0.0, 0.0, 0.0});
    mBench.load(m, device::transientLoad(1e20), vt);
    // ACM 2: AD = 2 HDIF Weff.
    EXPECT_NEAR(mBench.variable(m, "AD"), 2.0 * 1e-6 * (2e-5 - 2.5e-8), 1e-20);
    EXPECT_NEAR(mBench.variable(m, "CBDJ"), 1e-15, 1e-24);
    // At no bias VT1 is VTO plus the smoothing of the body terms.
    EXPECT_NEAR(mBench.variable(m, "VTH"), 0.5, 0.01);
    int16_t next = mBench.ops().mGetInternalVariableIndex(m->mModel, "NEXT_INDEX");
    EXPECT_EQ(next, 56);
    EXPECT_EQ(mBench.ops().mGetInternalVariableIndex(m->mModel, "iqb"), 35);
    mReport.clear();
    mBench.ops().mOutputOpInfo(m, vt.data(), 2);
    std::string shortForm = mReport.text();
    EXPECT_EQ(std::count(shortForm.begin(), shortForm.end(), '\n'), 2) << shortForm;
    mReport.clear();
    mBench.ops().mDumpModel(m->mModel);
    std::string dump = mReport.text();
    for (const char *line :
         {"\nModel name: MN, Philips MM9, Type: NMOS\n\n DC Parameters\n"
          "   WER     =        2e-05,  LVAR    =     -2.2e-07,  LAP     =        1e-07\n",
          "   A3R     =         0.65,  SLA3    =     -5.5e-07,  SWA3    =            0\n"
          "   LER     =      1.1e-06,  NFR     =        7e-11,  MULT    =            0\n",
          "   JS      =            0,  LDIF    =        2e-06,  HDIF    =        1e-06\n",
          "   COL     =        3e-10,  NTR     =     2.44e-20\n C-V Parameters\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

} // namespace
