// The level-2 MOS plug-in: what its card derives, the n-type frame its threshold and
// saturation voltage are kept in, DELVTO in its drain current, its listing and dump, and the
// Meyer capacitances it shares with level 1.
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

class Level2 : public mos_test::Fixture {
protected:
    Level2() : Fixture("2") {}
};

TEST_F(Level2, CardDerivations) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        double mPhi;
        double mGamma;
        double mNsub; // per cm^3
        const char *mMessages;
    };
    const double cox = 3.45314379969e-11 / 1e-7;
    auto gammaOf = [cox](double inNsub) {
        return std::sqrt(3.3195592080504966e-23 * inNsub) / cox;
    };
    double phi15 = 0.05172837276910292 * std::log(1e15 / 1.45e10);
    const Case cases[] = {
        {"no level keyword", [](Params &) {}, 0.6, gammaOf(1e16), 1e16, ""},
        {"nsub gives PHI and GAMMA", [](Params &p) { p.named("nsub", 1e15, "1E15"); }, phi15,
         gammaOf(1e15), 1e15, ""},
        {"a given GAMMA stays",
         [](Params &p) { p.named("NSUB", 1e15, "1E15").named("GAMMA", 0.4, "0.4"); }, phi15, 0.4,
         1e15, ""},
        {"nsub below the intrinsic density", [](Params &p) { p.named("nsub", 1e9, "1E9"); }, 0.1,
         gammaOf(1.45e10), 1.45e10,
         "WARNING: model MN: given nsub is less than 1.45e+10. nsub is set to 1.45e+10.\n"},
        {"UO too small", [](Params &p) { p.named("UO", 5.0, "5"); }, 0.6, gammaOf(1e16), 1e16,
         "WARNING: UO is too small in .MODELMN\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params p;
        c.mCard(p);
        std::string messages;
        std::string text = dump(p, 1, &messages);
        EXPECT_EQ(messages, c.mMessages);
        char dc[128];
        snprintf(dc, sizeof dc, "   PHI(T)  =%13g,", c.mPhi);
        char process[128];
        snprintf(process, sizeof process, "   TOX     =%13g,  GAMMA   =%13g,  nsub    =%13g\n",
                 1e-7, c.mGamma, c.mNsub);
        EXPECT_NE(text.find(dc), std::string::npos) << dc << "\n" << text;
        EXPECT_NE(text.find(process), std::string::npos) << text;
    }
}

// Threshold and saturation voltage are kept in the n-type frame as in every MOS level: a PMOS
// mirrors the NMOS, VTH is the oriented value, VDSAT and the listing carry the polarity.
// DELVTO moves the threshold of the drain current as well.
TEST_F(Level2, PolarityAndDelvto) {
    T_DeviceInstance *n = transistor(1);
    T_DeviceInstance *p = transistor(-1);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(p, nullptr);
    load(n, {3.0, 2.0, 0.0, -1.0});
    load(p, {-3.0, -2.0, 0.0, 1.0});
    EXPECT_GT(variable(n, "VTH"), 0.7);
    EXPECT_DOUBLE_EQ(variable(p, "VTH"), variable(n, "VTH"));
    EXPECT_GT(variable(n, "VDSAT"), 0.0);
    EXPECT_DOUBLE_EQ(variable(p, "VDSAT"), -variable(n, "VDSAT"));
    EXPECT_DOUBLE_EQ(variable(p, "IDS"), -variable(n, "IDS"));
    EXPECT_EQ(variable(n, "DELVTO"), 0.0);

    // A shift of 0.2 V is the same device at 0.2 V less gate voltage.
    T_DeviceInstance *shifted = transistor(1, nullptr, line().named("DELVTO", 0.2, "0.2"));
    ASSERT_NE(shifted, nullptr);
    load(shifted, {3.0, 2.2, 0.0, -1.0});
    EXPECT_NEAR(variable(shifted, "IDS"), variable(n, "IDS"), 1e-12 * variable(n, "IDS"));
    EXPECT_NEAR(variable(shifted, "VTH"), variable(n, "VTH") + 0.2, 1e-12);
}

// The Meyer capacitances of the linear region in their standard form, with body bias too:
// equal halves at Vds = 0, Cgd falling continuously to 0 at Vds = Vdsat; levels 1 and 2 alike.
TEST_F(Level2, MeyerCapacitancesOfTheLinearRegion) {
    for (const char *level : {"1", "2"}) {
        SCOPED_TRACE(level);
        device::Bench bench("M", level);
        Params c;
        card(c, 0.7);
        T_DeviceInstance *instance =
            bench.device(bench.model(c, 1, "MN"), line(), {1, 2, 3, 4}, 1.0, "M1");
        ASSERT_NE(instance, nullptr);
        auto capacitances = [&](double inVd) {
            bench.load(instance, device::transientLoad(1e20), at({inVd, 3.0, 0.0, -1.0}));
            return std::make_pair(bench.variable(instance, "CGS"), bench.variable(instance, "CGD"));
        };
        auto [cgs, cgd] = capacitances(0.0);
        EXPECT_NEAR(cgs, kCox * 1e-11 / 2.0, 1e-12 * kCox * 1e-11);
        EXPECT_NEAR(cgd, cgs, 1e-12 * kCox * 1e-11);
        bench.load(instance, device::dcLoad(), at({5.0, 3.0, 0.0, -1.0}));
        double vdsat = bench.variable(instance, "VDSAT");
        auto [cgsBelow, cgdBelow] = capacitances(vdsat * (1.0 - 1e-9));
        EXPECT_NEAR(cgdBelow, 0.0, 1e-6 * kCox * 1e-11);
        EXPECT_NEAR(cgsBelow, 2.0 / 3.0 * kCox * 1e-11, 1e-6 * kCox * 1e-11);
    }
}

TEST_F(Level2, OperatingPointListing) {
    T_DeviceInstance *instance = transistor(-1, nullptr, line(), 2.0);
    ASSERT_NE(instance, nullptr);
    std::vector<double> v = {-0.3, -2.5, 0.0, 0.0};
    load(instance, v);
    load(instance, v, device::transientLoad(1e20));
    std::vector<double> vt = at(v);
    auto listing = [&](int16_t inMode) {
        mReport.clear();
        ops().mOutputOpInfo(instance, vt.data(), inMode);
        return mReport.text();
    };
    std::string header = "M1 (MP, type PMOS, model Level 2, region LIN, multiplicity = 2):\n";
    double ids = variable(instance, "IDS");
    double vdsat = variable(instance, "VDSAT");
    char buffer[512];
    snprintf(buffer, sizeof buffer,
             "  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n"
             "  Vds  =%13.5e,  Vgs  =%13.5e,  Vbs  =%13.5e\n"
             "  Gds  =%13.5e,  Gm   =%13.5e,  Gmbs =%13.5e\n"
             "  Cgbo =%13.5e,  Cgso =%13.5e,  Cgdo =%13.5e\n"
             "  Cbd  =%13.5e,  Cbs  =%13.5e\n",
             ids, vdsat, -variable(instance, "VTH"), -0.3, -2.5, 0.0, variable(instance, "GDS"),
             variable(instance, "GM"), variable(instance, "GMBS"), 2.0 * 5e-10 * 1e-6,
             2.0 * 1e-9 * 1e-5, 2.0 * 1e-9 * 1e-5, variable(instance, "CBDJ"),
             variable(instance, "CBSJ"));
    std::string full = buffer;
    snprintf(buffer, sizeof buffer,
             "  Weff =%13.5e,  Leff =%13.5e,  Beta =%13.5e\n"
             "  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps=%13.5e\n"
             "  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs=%13.5e\n",
             2e-5, 1e-6, 2e-3, 4e-11, 0.0, 4e-11, 0.0, 0.0, 0.0, 0.0, 0.0);
    std::string geometry = buffer;
    // The short form: Vds - Vdsat in the device's own signs, the current of all M devices.
    snprintf(buffer, sizeof buffer, "  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n", ids, -0.3 - vdsat);
    std::string brief = buffer;
    EXPECT_GT(-0.3 - vdsat, 0.0); // linear: |Vds| below |Vdsat|
    EXPECT_EQ(listing(0), header);
    EXPECT_EQ(listing(1), header + full);
    EXPECT_EQ(listing(3), header + geometry + full);
    EXPECT_EQ(listing(2), header + brief);
    EXPECT_EQ(listing(7), header);
}

TEST_F(Level2, ModelDump) {
    T_DeviceModel *loaded = mBench.model(Params()
                                             .named("VTO", -0.8, "-0.8")
                                             .named("KP", 5e-5, "50U")
                                             .named("PHI", 0.65, "0.65")
                                             .named("UCRIT", 2e4, "2E4")
                                             .named("UEXP", 0.1, "0.1")
                                             .named("LAMBDA", 0.03, "0.03")
                                             .named("CGSO", 2e-10, "0.2N")
                                             .named("CGDO", 5e-10, "0.5N")
                                             .named("LD", 1e-7, "0.1U"),
                                         -1, "MP");
    ASSERT_NE(loaded, nullptr);
    ops().mInitModel(loaded, device::kRoom);
    mReport.clear();
    ops().mDumpModel(loaded);
    // The layout is level 1's; level 2 prints its DC heading capitalised, VTO(T) with the
    // card's sign, its mobility line, its own LD and nsub per cm^3.
    std::string dump = mReport.text();
    char lines[4][128];
    snprintf(lines[0], sizeof lines[0],
             "Model: MP, Level 2, Type: PMOS\n\n DC Parameters\n"
             "   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n",
             0.65, -0.8, 5e-5);
    snprintf(lines[1], sizeof lines[1],
             "   UCRIT   =%13g,  UEXP    =%13g,  LAMBDA  =%13g\n   UO(T)   =%13g\n", 2e4, 0.1, 0.03,
             0.06);
    snprintf(lines[2], sizeof lines[2], "   CGSO    =%13g,  CGDO    =%13g,  CGBO    =%13g\n", 5e-10,
             5e-10, 0.0);
    snprintf(lines[3], sizeof lines[3], "   DL      =%13g,  DW      =%13g,  LD      =%13g\n", 0.0,
             0.0, 1e-7);
    EXPECT_EQ(dump.find(lines[0]), 0u) << dump;
    for (const char *expected : {lines[1], lines[2], lines[3]})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << dump;
}

TEST_F(Level2, InternalVariableNames) {
    T_DeviceModel *loaded = mBench.model(Params(), 1, "MN");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, "NEXT_INDEX"), 39);
    EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, "qbsj"), 38);
    EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, "VON"), -1);
}

} // namespace

namespace {

// At TNOM every temperature law of levels 2 and 3 leaves PHI and VTO as the card has them,
// also TLEVC 1 without PHI on the card (the intrinsic-density law); away from TNOM that law
// keeps PHI positive.
TEST(SpiceLevels, TemperatureLawsAtAndAwayFromTnom) {
    for (const char *level : {"2", "3"}) {
        device::Bench bench("M", level);
        ASSERT_TRUE(bench.bound());
        for (double tlev : {0.0, 1.0, 2.0}) {
            for (double tlevc : {0.0, 1.0, 2.0, 3.0}) {
                SCOPED_TRACE(testing::Message() << level << " " << tlev << " " << tlevc);
                T_DeviceModel *model = bench.model(Params()
                                                       .named("VTO", -0.7, "-0.7")
                                                       .named("TLEV", tlev, "TLEV")
                                                       .named("TLEVC", tlevc, "TLEVC")
                                                       .named("TCV", 1e-3, "1M"),
                                                   -1, "MP");
                ASSERT_NE(model, nullptr);
                driver::Report report;
                bench.ops().mInitModel(model, device::kRoom);
                bench.ops().mDumpModel(model);
                double vto = std::string(level) == "2" ? -0.7 : 0.7; // as each level prints it
                char dc[128];
                snprintf(dc, sizeof dc, "   PHI(T)  =%13g,  VTO(T)  =%13g,", 0.6, vto);
                EXPECT_NE(report.text().find(dc), std::string::npos) << report.text();
                report.clear();
                bench.ops().mInitModel(model, device::kRoom + 50.0);
                bench.ops().mDumpModel(model);
                double phi = 0.0;
                ASSERT_EQ(sscanf(report.text().c_str() + report.text().find("PHI(T)  ="),
                                 "PHI(T)  =%lf", &phi),
                          1);
                EXPECT_GT(phi, 0.1);
                EXPECT_LE(phi, 0.6);
            }
        }
    }
}

} // namespace
