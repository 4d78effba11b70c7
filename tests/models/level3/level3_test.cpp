// The level-3 MOS plug-in: what its card derives, its threshold in the n-type frame, its
// Meyer and junction capacitances, the evaluation bypass of its own load, and its listing and
// dump.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/mos_fixture.h"

namespace {

using driver::Params;
using mos_test::at;
using mos_test::card;
using mos_test::kCox;
using mos_test::line;

constexpr double kCoxWL = kCox * 1e-11;

class Level3 : public mos_test::Fixture {
protected:
    Level3() : Fixture("3") {}
};

TEST_F(Level3, CardDerivations) {
    struct Case {
        const char *mWhat;
        int16_t mPolarity;
        std::function<void(Params &)> mCard;
        double mPhi;
        double mGamma;
        double mVto; // n-type
        double mNsub;
        const char *mMessages;
    };
    const double cox = 3.45314379969e-11 / 1e-7;
    auto gammaOf = [cox](double inNsub) {
        return std::sqrt(3.3195592080504964e-29 * inNsub) / cox;
    };
    auto vtoOf = [](double inPhi, double inGamma) {
        return -(0.5575438711092567 + inPhi / 2.0) + inGamma * std::sqrt(inPhi) + inPhi;
    };
    double phi15 = 0.05172837276910292 * std::log(1e21 / 1.45e16);
    const Case cases[] = {
        {"no GAMMA without NSUB", 1, [](Params &) {}, 0.6, 0.0, 0.0, 1e22, ""},
        {"NSUB gives PHI, GAMMA and VTO", 1, [](Params &p) { p.named("NSUB", 1e15, "1E15"); },
         phi15, gammaOf(1e21), vtoOf(phi15, gammaOf(1e21)), 1e21, ""},
        {"the same for a P-type card", -1, [](Params &p) { p.named("NSUB", 1e15, "1E15"); }, phi15,
         gammaOf(1e21), vtoOf(phi15, gammaOf(1e21)), 1e21, ""},
        {"NSUB below the intrinsic density", 1, [](Params &p) { p.named("NSUB", 1e9, "1E9"); }, 0.1,
         gammaOf(1.45e16), vtoOf(0.1, gammaOf(1.45e16)), 1.45e16,
         "WARNING: model MN: given nsub is less than 1.45e+16. Nsub is set to 1.45e+16.\n"},
        {"UO too small", 1, [](Params &p) { p.named("UO", 5.0, "5"); }, 0.6, 0.0, 0.0, 1e22,
         "WARNING: UO is too small in .MODELMN\n"},
        {"LAMBDA is no level-3 keyword", 1, [](Params &p) { p.named("LAMBDA", 0.1, "0.1"); }, 0.6,
         0.0, 0.0, 1e22, "WARNING: .MODEL MN unsupported parameter 'LAMBDA' ignored\n"},
    };
    EXPECT_NEAR(phi15, 0.5763, 1e-4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params p;
        c.mCard(p);
        std::string messages;
        std::string text = dump(p, c.mPolarity, &messages);
        EXPECT_EQ(messages, c.mMessages);
        char dc[128];
        snprintf(dc, sizeof dc, "   PHI(T)  =%13g,  VTO(T)  =%13g,", c.mPhi, c.mVto);
        char process[128];
        snprintf(process, sizeof process, "   TOX     =%13g,  GAMMA   =%13g,  NSUB    =%13g\n",
                 1e-7, c.mGamma, c.mNsub);
        EXPECT_NE(text.find(dc), std::string::npos) << dc << "\n" << text;
        EXPECT_NE(text.find(process), std::string::npos) << text;
        EXPECT_NE(text.find("Model: MN, Level 3, Type: "), std::string::npos);
        EXPECT_NE(text.find("   THETA   =            0,  KAPPA   =          0.2,  "
                            "VMAX    =            0\n"),
                  std::string::npos)
            << text;
    }
}

// A PMOS of VTO -1 without body bias: the listing prints Vth = -1, the VTH variable the
// oriented +1. The short listing is two lines.
TEST_F(Level3, PmosThresholdAndListing) {
    Params c;
    c.named("VTO", -1.0, "-1").named("KP", 1e-4, "100U");
    T_DeviceInstance *instance =
        mBench.device(mBench.model(c, -1, "MP"), line(), {1, 2, 3, 4}, 2.0, "M1");
    ASSERT_NE(instance, nullptr);
    std::vector<double> v = {-3.0, -2.5, 0.0, 0.0};
    load(instance, v);
    load(instance, v, device::transientLoad(1e20));
    EXPECT_NEAR(variable(instance, "VTH"), 1.0, 1e-12);
    std::vector<double> vt = at(v);
    mReport.clear();
    ops().mOutputOpInfo(instance, vt.data(), 1);
    std::string listing = mReport.text();
    EXPECT_EQ(listing.find("M1 (MP, type PMOS, model Level 3, region SAT, multiplicity = 2):\n"),
              0u)
        << listing;
    char vth[64];
    snprintf(vth, sizeof vth, "  Vth  =%13.5e\n", -1.0);
    EXPECT_NE(listing.find(vth), std::string::npos) << listing;
    mReport.clear();
    ops().mOutputOpInfo(instance, vt.data(), 2);
    char brief[128];
    snprintf(brief, sizeof brief, "  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n",
             variable(instance, "IDS"), -3.0 - variable(instance, "VDSAT"));
    EXPECT_EQ(mReport.text(), "M1 (MP, type PMOS, model Level 3, region SAT, multiplicity = 2):\n" +
                                  std::string(brief));
}

// Meyer's capacitances by von: equal halves at Vds = 0 just above it, two thirds to the source
// in saturation, exchanged when the device runs reversed; the overlaps are apart from them.
TEST_F(Level3, MeyerAndJunctionCapacitances) {
    T_DeviceInstance *instance = transistor(1);
    ASSERT_NE(instance, nullptr);
    load(instance, {0.0, 0.0, 0.0, 0.0});
    double von = variable(instance, "VTH");
    load(instance, {0.0, von + 1e-9, 0.0, 0.0}, device::transientLoad(1e20));
    EXPECT_NEAR(variable(instance, "CGS"), kCoxWL / 2.0, 1e-6 * kCoxWL);
    EXPECT_NEAR(variable(instance, "CGD"), kCoxWL / 2.0, 1e-6 * kCoxWL);
    load(instance, {3.0, 2.0, 0.0, 0.0}, device::transientLoad(1e20));
    EXPECT_NEAR(variable(instance, "CGS"), 2.0 / 3.0 * kCoxWL, 1e-12 * kCoxWL);
    EXPECT_EQ(variable(instance, "CGD"), 0.0);
    load(instance, {0.0, 2.0, 3.0, 0.0}, device::transientLoad(1e20));
    EXPECT_NEAR(variable(instance, "CGD"), 2.0 / 3.0 * kCoxWL, 1e-12 * kCoxWL);
    EXPECT_EQ(variable(instance, "CGS"), 0.0);
    // The drain junction's charge across FC PB: continuous, with the capacitance its slope.
    auto charge = [&](double inVbd) {
        load(instance, {-inVbd, 0.0, 0.0, 0.0}, device::transientLoad(1e20));
        return std::make_pair(variable(instance, "QBDJ"), variable(instance, "CBDJ"));
    };
    const double edge = 0.5 * 0.8;
    for (double vbd : {edge - 1e-6, edge, edge + 1e-6, -1.0}) {
        auto [below, c0] = charge(vbd - 1e-7);
        auto [above, c1] = charge(vbd + 1e-7);
        EXPECT_NEAR(-(above - below) / 2e-7, (c0 + c1) / 2.0, 1e-6 * c0) << vbd;
    }
}

// With BYPASS a transient step after the start keeps the last evaluation while no terminal has
// moved by more than BYPASS from the voltages of that evaluation, however slowly it drifts.
TEST_F(Level3, BypassComparesWithTheLastEvaluation) {
    T_DeviceInstance *instance = transistor(1, [](Params &p) { p.named("BYPASS", 0.01, "0.01"); });
    ASSERT_NE(instance, nullptr);
    TRANS_PARAM_BIM step = device::transientLoad(1e-9);
    step.mTime = 1e-9;
    load(instance, {3.0, 2.0, 0.0, 0.0}, step);
    double evaluated = variable(instance, "IDS");
    load(instance, {3.0, 2.006, 0.0, 0.0}, step);
    EXPECT_EQ(variable(instance, "IDS"), evaluated);
    load(instance, {3.0, 2.012, 0.0, 0.0}, step);
    EXPECT_GT(variable(instance, "IDS"), evaluated);
    // At the start of a run the device is always evaluated.
    step.mTime = 0.0;
    double moved = variable(instance, "IDS");
    load(instance, {3.0, 2.013, 0.0, 0.0}, step);
    EXPECT_GT(variable(instance, "IDS"), moved);
}

// Without velocity saturation the channel shortens by dl = sqrt(KAPPA xd^2 (vds - vdsat)),
// and by L - L^2 / (4 dl) where that would be more than half the channel.
TEST_F(Level3, ChannelShorteningInSaturation) {
    T_DeviceInstance *instance = transistor(1);
    ASSERT_NE(instance, nullptr);
    load(instance, {3.0, 2.0, 0.0, 0.0});
    double vdsat = variable(instance, "VDSAT");
    load(instance, {vdsat, 2.0, 0.0, 0.0});
    double idsat = variable(instance, "IDS");
    load(instance, {3.0, 2.0, 0.0, 0.0});
    double shortening = std::sqrt(0.2 * 1293157460.8071268 / 1e21 * (3.0 - vdsat));
    ASSERT_GT(shortening, 0.5e-6);
    shortening = 1e-6 - 1e-12 / (4.0 * shortening);
    EXPECT_NEAR(variable(instance, "IDS"), idsat / (1.0 - shortening / 1e-6), 1e-6 * idsat);
    EXPECT_EQ(ops().mGetInternalVariableIndex(instance->mModel, "NEXT_INDEX"), 39);
}

} // namespace
