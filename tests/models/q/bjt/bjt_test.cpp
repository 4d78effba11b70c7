// The BJT plug-in through the kernel's operation table: the forward-active currents, gain and
// shot noise of the simplest card, stamps against the derivatives of the currents, the card's
// settled defaults and temperature laws, instance lines and series resistors, capacitances,
// the transient companions and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/q/bipolar_fixture.h"

namespace {

using driver::kBipolarNodes;
using driver::Params;

// Divides the voltage in the exponentials expected below. At 0.7 V the exponent is about 27, so a
// relative error in this constant grows some 27 times in the current. Tolerances of 1e-12
// therefore need it to match the plug-in's own thermal voltage to a few parts in 1e14.
constexpr double kBjtVt = 8.617086918058125e-5 * driver::kRoom;
// Shot noise is expected as this factor times the current's magnitude, so a negative base current
// still gives a positive density.
constexpr double kBjtTwoQ = 3.2043836e-19;

class Bjt : public driver::BipolarTest {
protected:
    Bjt() : BipolarTest("default") {}
};

// Returned by value, so a test can chain more parameters onto its own copy. The third argument of
// named is the parameter's source text, which warnings echo, as in 'AREA=4'.
Params simpleCard() {
    return Params().named("IS", 1e-16, "1e-16").named("BF", 100.0, "100");
}

// The forward-active device of IS=1e-16 BF=100 at VBE = 0.7, VCE = 5: with the base-collector
// diode off, ibc = -IS, so IC = IS e^(VBE/Vt) + IS and IB = IS (e^(VBE/Vt) - 1) / BF - IS.
TEST_F(Bjt, ForwardActiveCurrentsTransconductanceAndShotNoise) {
    // KF is there for the flicker term checked at the end. AF stays at its default of 1, which
    // makes that term linear in the base current.
    T_DeviceInstance *q = transistor(simpleCard().named("KF", 1e-16, "1e-16"));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(ops().mSMLink(q), 1);
    driver::Load load(4);
    load.bim.mGminjunc = 1e-12;
    // With this flag and a nonzero gmin, the terminal currents in ires carry gmin terms, while the
    // IC and IB variables are still expected without them to 1e-12.
    load.bim.mGminInDeviceCurrent = 1;
    loadAt(q, load, {5.0, 0.7, 0.0});
    double exponential = std::exp(0.7 / kBjtVt);
    double ic = 1e-16 * exponential + 1e-16;
    double ib = 1e-16 * (exponential - 1.0) / 100.0 - 1e-16;
    EXPECT_NEAR(variable(q, "IC"), ic, ic * 1e-12);
    EXPECT_NEAR(variable(q, "IB"), ib, std::fabs(ib) * 1e-12);
    EXPECT_NEAR(variable(q, "IE"), -ic - ib, ic * 1e-12);
    // What the terminals carry, gmin terms included.
    EXPECT_NEAR(load.ires[1], 1e-16 * exponential, 1e-16 * exponential * 1e-5);
    // The tolerance is wide because of gmin. With 0.7 V and -4.3 V across the junctions the base
    // gains about -3.6e-12 A, some 6e-6 of its 5.7e-7 A, which just fits within 1e-5.
    EXPECT_NEAR(load.ires[2], ic / 100.0, ic / 100.0 * 1e-5);
    // Of IC = IS e^(VBE/Vt) + IS only the exponential part depends on VBE, so one IS is taken off
    // before dividing by Vt to get the exact derivative.
    EXPECT_NEAR(variable(q, "GM"), (ic - 1e-16) / kBjtVt, ic / kBjtVt * 1e-12);

    // The small-signal transconductance is the (C, B) entry, less the collector-base gmin.
    kernel_double::clearCells();
    ops().mLoadForAC(q, &load.bim);
    EXPECT_NEAR(kernel_double::cell(1, 2), (ic - 1e-16) / kBjtVt - 1e-12, ic / kBjtVt * 1e-12);

    // Shot noise through a transfer of |xE - xC|^2 = 0.25 and |xB - xE|^2 = 0.04 at 1 kHz.
    load.bim.omega = 2.0 * M_PI * 1e3;
    // For noise, ires and jires hold the real and imaginary parts of the transfer from each node.
    // Emitter against collector is 0.3 + 0.4j, squared 0.09 + 0.16 = 0.25; base against emitter is
    // 0.2, squared 0.04.
    load.ires = {0.0, 0.3, 0.2, 0.0};
    load.jires = {0.0, 0.4, 0.0, 0.0};
    ops().mComputeNoise(q, &load.bim);
    EXPECT_NEAR(variable(q, "ICSHN") / 0.25, kBjtTwoQ * ic, kBjtTwoQ * ic * 1e-12);
    EXPECT_NEAR(variable(q, "IBSHN") / 0.04, kBjtTwoQ * std::fabs(ib),
                kBjtTwoQ * std::fabs(ib) * 1e-12);
    // KF times the base current, times the squared transfer, over the frequency of 1 kHz. It comes
    // to about 2.3e-27 against a shot noise of 4.5e-24, small but still far above the 1e-9
    // relative tolerance of the total.
    double flicker = 1e-16 * std::fabs(ib) * 0.04 / 1e3;
    EXPECT_NEAR(variable(q, "IBFLN"), flicker, flicker * 1e-9);
    double shot = variable(q, "ICSHN") + variable(q, "IBSHN");
    EXPECT_NEAR(load.bim.mNoiseTotal, shot + flicker, (shot + flicker) * 1e-9);
    EXPECT_NEAR(load.bim.mNoiseShot, shot, shot * 1e-12);
    EXPECT_NEAR(load.bim.mNoiseFlicker, flicker, flicker * 1e-9);
    EXPECT_NEAR(variable(q, "ONOISE"), std::sqrt(shot + flicker), 1e-9 * std::sqrt(shot));
    // Nothing is referred to an input outside a noise analysis; with a gain it is.
    EXPECT_EQ(variable(q, "INOISE"), 0.0);
    // The gain changes after mComputeNoise and nothing is recomputed, so the input-referred value
    // must be formed when the variable is read: the output density's root divided by 4.
    kernel_double::gNoiseGain = 4.0;
    EXPECT_NEAR(variable(q, "ISHN"), std::sqrt(shot) / 4.0, 1e-9 * std::sqrt(shot));
}

// The noise report reads the noise densities in place, in the shared head.
TEST_F(Bjt, NoiseFieldsLieInTheSharedHead) {
    // RE is left out on purpose, so that its field in the head can be checked to stay 0.
    T_DeviceInstance *q =
        transistor(simpleCard().named("RB", 100.0, "100").named("RC", 10.0, "10"));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(ops().mSMLink(q), 1);
    T_DeviceInstance *rb = mSeries->find("RB$Q1");
    T_DeviceInstance *rc = mSeries->find("RC$Q1");
    ASSERT_NE(rb, nullptr);
    ASSERT_NE(rc, nullptr);
    // Sized after the transistor is created, because its internal nets raise the number of
    // unknowns; a load of four entries would be too short for their indices.
    driver::Load load(device::unknowns());
    load.bim.omega = 2.0 * M_PI * 1e3;
    load.bim.mFourKT = 5.5224904e-23 * driver::kRoom;
    const int32_t *nodes = reinterpret_cast<T_FourNodeInstance *>(q)->mNodes;
    load.ires[nodes[1]] = 1.0;         // the internal base
    load.ires[nodes[0]] = 2.0;         // the internal collector
    ops().mComputeNoise(q, &load.bim); // reads the resistors' last noise: none yet
    mSeries->ops().mComputeNoise(rb, &load.bim);
    mSeries->ops().mComputeNoise(rc, &load.bim);
    // The transistor picks up the noise its resistors last computed, so they must run before this
    // call. The first call had nothing to read from them.
    ops().mComputeNoise(q, &load.bim);
    // The cast holds only while the plug-in's instance begins with this shared head; the
    // comparisons below would catch a field that had moved.
    auto *head = reinterpret_cast<T_BipolarInstanceHead *>(q);
    EXPECT_EQ(head->mNoiseIB, variable(q, "IBSHN"));
    EXPECT_EQ(head->mNoiseFN, variable(q, "IBFLN"));
    EXPECT_EQ(head->mNoiseIC, variable(q, "ICSHN"));
    EXPECT_EQ(head->mNoiseRB, reinterpret_cast<T_ResistorInstanceHead *>(rb)->mNoise);
    EXPECT_EQ(head->mNoiseRC, reinterpret_cast<T_ResistorInstanceHead *>(rc)->mNoise);
    EXPECT_EQ(head->mNoiseRE, 0.0);
    EXPECT_NEAR(head->mNoiseRB, load.bim.mFourKT / 100.0, load.bim.mFourKT * 1e-12);
    // The external collector's transfer is 0 and the internal one's is 2, so the squared
    // difference across RC is 4. The base resistor sees 1 in the same way.
    EXPECT_NEAR(head->mNoiseRC, load.bim.mFourKT / 10.0 * 4.0, load.bim.mFourKT * 1e-12);
    EXPECT_EQ(variable(q, "RBTHN"), head->mNoiseRB);
    // Thermal noises of separate resistors are uncorrelated, so their densities add before the
    // root is taken.
    EXPECT_NEAR(variable(q, "OTHN"), std::sqrt(head->mNoiseRB + head->mNoiseRC), 1e-20);
}

// Every stamped conductance is the derivative of the load's currents, in every region where
// the equations are continuous: central differences of the right-hand side.
TEST_F(Bjt, StampsAreTheDerivativesOfTheCurrents) {
    // Each case gives what it adds to the card, the polarity, and then the collector, base and
    // emitter voltages. The voltages are the real ones, so a PNP in forward active has a negative
    // base and collector.
    expectStampsAreDerivatives(
        simpleCard(),
        {
            {"forward active with both Early voltages",
             [](Params &p) {
                 p.named("BR", 2.0, "2").named("VAF", 50.0, "50").named("VAR", 10.0, "10");
             },
             1, 3.0, 0.7, 0.0},
            {"high injection",
             [](Params &p) {
                 // At VBE = 0.85 V the ideal current is about 19 mA, far above the 1 mA knee, so
                 // the derivative of the base charge dominates the stamps instead of being a small
                 // correction.
                 p.named("IKF", 1e-3, "1m")
                     .named("IKR", 1e-4, "0.1m")
                     .named("NKF", 0.6, "0.6")
                     .named("VAF", 40.0, "40");
             },
             1, 2.0, 0.85, 0.0},
            {"leakage in saturation",
             [](Params &p) {
                 // Here VBE is 0.75 V and VBC 0.65 V, so both junctions conduct and both leakage
                 // diodes contribute to the conductances.
                 p.named("ISE", 1e-14, "1e-14")
                     .named("NE", 1.5, "1.5")
                     .named("ISC", 1e-13, "1e-13")
                     .named("NC", 2.0, "2")
                     .named("IKF", 1e-2, "10m");
             },
             1, 0.1, 0.75, 0.0},
            {"reverse active", [](Params &p) { p.named("BR", 3.0, "3").named("VAR", 20.0, "20"); },
             1, 0.0, 0.65, 3.0},
            {"beyond the junction current limit", [](Params &p) { p.named("VAF", 30.0, "30"); }, 1,
             4.0, 1.2, 0.0},
            {"PNP forward active",
             [](Params &p) { p.named("VAF", 50.0, "50").named("IKF", 1e-3, "1m"); }, -1, -3.0,
             -0.72, 0.0},
            {"emission coefficients",
             [](Params &p) { p.named("NF", 1.2, "1.2").named("NR", 1.1, "1.1"); }, 1, 0.2, 0.8,
             0.0},
        });
}

// Checks what a card becomes once its defaults are settled, through the lines of the model dump
// and the exact warnings. Some defaults depend on the dialect, others on further parameters of the
// same card.
TEST_F(Bjt, CardSettlesSaturationCurrentsAndDialectDefaults) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        int16_t mFlavor;
        std::vector<std::string> mDumped; // lines the dump must hold
        std::string mReport;
    };
    const Case cases[] = {
        {"tiny IS",
         [](Params &p) { p.named("IS", 1e-40, "1e-40"); },
         4,
         {"\t  NR      =  1.00000e+00,  IS      =  1.00000e-30,  TF      =  0.00000e+00\n"},
         "WARNING: IS parameter in .MODEL QN statement is too small. IS set to the minimum "
         "value of 1.0e-30\n"},
        {"MJS under the HSPICE dialect",
         [](Params &) {},
         2,
         {"\t  MJC     =  3.30000e-01,  MJS     =  5.00000e-01,  FC      =  5.00000e-01\n"},
         "WARNING: MJS parameter in .MODEL QN set to 0.5 according to HSPICE flavor.\n"},
        {"MJS under the kernel's dialect",
         [](Params &) {},
         4,
         {"\t  MJC     =  3.30000e-01,  MJS     =  0.00000e+00,  FC      =  5.00000e-01\n"},
         ""},
        {"MJS given under HSPICE",
         [](Params &p) { p.named("ESUB", 0.25, "0.25"); },
         2,
         {"\t  MJC     =  3.30000e-01,  MJS     =  2.50000e-01,  FC      =  5.00000e-01\n"},
         ""},
        {"TLEV 2 takes EG 1.16",
         [](Params &p) { p.named("TLEV", 2.0, "2"); },
         4,
         {"\t  EG      =  1.16000e+00,  NS      =  1.00000e+00\n"},
         ""},
        {"TLEV 1 keeps EG 1.11",
         [](Params &p) { p.named("TLEV", 1.0, "1"); },
         4,
         {"\t  EG      =  1.11000e+00,  NS      =  1.00000e+00\n"},
         ""},
        {"DCAP 3",
         [](Params &p) { p.named("DCAP", 3.0, "3"); },
         4,
         {},
         "WARNING: DCAP parameter in .MODEL QN statement is an unvalid value. DCAP set to the "
         "default value of 1.0\n"},
        {"RB coefficients stand in for RBM's",
         [](Params &p) { p.named("TRB", 0.01, "0.01").named("TRB2", 1e-4, "1e-4"); },
         4,
         {"\t  TRB1    =  1.00000e-02,  TRB2    =  1.00000e-04,  TRM1    =  1.00000e-02\n",
          "\t  TRM2    =  1.00000e-04,  TRE1    =  0.00000e+00,  TRE2    =  0.00000e+00\n"},
         ""},
        {"an explicit RBM coefficient of 0 stays",
         [](Params &p) { p.named("TRB1", 0.01, "0.01").named("TRBM1", 0.0, "0"); },
         4,
         {"\t  TRB1    =  1.00000e-02,  TRB2    =  0.00000e+00,  TRM1    =  0.00000e+00\n"},
         ""},
        {"RBM follows RB",
         [](Params &p) { p.named("RB", 80.0, "80"); },
         4,
         {"\t  IKR     =  0.00000e+00,  RBM     =  8.00000e+01,  IRB     =  0.00000e+00\n"},
         ""},
        {"aliases and unknown keywords",
         [](Params &p) {
             // BFM and VA land in BF and VAF. FOO is unknown, and BR is given a name where a
             // number is needed, so both are reported in card order and BR keeps its default of 1.
             p.named("BFM", 50.0, "50")
                 .named("VA", 20.0, "20")
                 .named("FOO", 1.0, "1")
                 .add(PARAM_NAME, "BR", "BIG");
         },
         4,
         {"\t  BF      =  5.00000e+01,  BR      =  1.00000e+00,  NF      =  1.00000e+00\n",
          "\t  TR      =  0.00000e+00,  VAF     =  2.00000e+01,  MJE     =  3.30000e-01\n"},
         "WARNING: .MODEL QN unsupported parameter 'FOO' ignored\n"
         "WARNING: .MODEL QN unexpected parameter 'BR=BIG' ignored\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Must be set before the card is built, since the default of MJS depends on it, and set
        // for each case because the value outlives the one before.
        kernel_double::gFlavor = c.mFlavor;
        Params card;
        c.mCard(card);
        expectCard(card, c.mReport, c.mDumped);
    }
}

// IBE and IBC of their own only when both are given and IS is not: the forward and reverse
// currents show which saturation current each diode has.
TEST_F(Bjt, BaseEmitterAndBaseCollectorSaturationCurrents) {
    // mIbe and mIbc are the saturation currents the diodes should end up with, not what the card
    // says; where the pair is not accepted both equal IS.
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        double mIbe, mIbc;
    };
    const Case cases[] = {
        {"both given", [](Params &p) { p.named("IBE", 1e-15, "1f").named("IBC", 2e-15, "2f"); },
         1e-15, 2e-15},
        {"IS overrides them",
         [](Params &p) {
             p.named("IBE", 1e-15, "1f").named("IBC", 2e-15, "2f").named("IS", 1e-16, "0.1f");
         },
         1e-16, 1e-16},
        {"one alone is not enough", [](Params &p) { p.named("IBE", 1e-15, "1f"); }, 1e-16, 1e-16},
    };
    // Serves both directions: the base is at 0.6 V each time, and swapping collector and emitter
    // moves the 0.6 V from one junction to the other while the opposite one sits at -2.4 V.
    double e = std::exp(0.6 / kBjtVt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params card;
        c.mCard(card);
        T_DeviceInstance *q = transistor(card);
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(ops().mSMLink(q), 1);
        driver::Load load(4);
        // Forward: ibe = IBE (e - 1), ibc = -IBC, ic = ibe - ibc + IBC / BR (BR = 1).
        loadAt(q, load, {3.0, 0.6, 0.0});
        // The constant term is really tested: with IBC = 2e-15 it adds 4e-15 A, while the
        // tolerance on a current of about 1.2e-5 A is only 1.2e-17 A.
        double ic = c.mIbe * (e - 1.0) + 2.0 * c.mIbc;
        EXPECT_NEAR(variable(q, "IC"), ic, ic * 1e-12);
        // Reverse: the emitter takes ie = -(ib + ic) = ibc - ibe = IBC (e - 1) + IBE.
        loadAt(q, load, {0.0, 0.6, 3.0});
        double ie = c.mIbc * (e - 1.0) + c.mIbe;
        EXPECT_NEAR(variable(q, "IE"), ie, ie * 1e-12);
    }
}

// TLEV 3 raises each parameter to the power 1 + TX1 dT + TX2 dT^2.
TEST_F(Bjt, Tlev3RaisesParametersToTheirPolynomial) {
    // Both exponents come to 1.25 for a rise of 50 K: BF through the linear term, 1 + 5e-3 * 50,
    // and VAF through the quadratic one, 1 + 1e-4 * 2500. That gives 100^1.25 = 316.2 and 50^1.25
    // = 133.0.
    T_DeviceModel *m = model(Params()
                                 .named("TLEV", 3.0, "3")
                                 .named("BF", 100.0, "100")
                                 .named("TBF1", 5e-3, "5m")
                                 .named("VAF", 50.0, "50")
                                 .named("TVAF2", 1e-4, "0.1m"));
    ASSERT_NE(m, nullptr);
    // Settles the model again at the new temperature; the dump prints the values at that
    // temperature, so it has to come afterwards.
    ops().mInitModel(m, driver::kRoom + 50.0);
    std::string text = dump(m);
    char bf[32];
    // The same width and precision as the dump's columns, so the padding blanks after the equals
    // sign match too.
    snprintf(bf, sizeof bf, "%13.5e", std::pow(100.0, 1.25));
    char vaf[32];
    snprintf(vaf, sizeof vaf, "%13.5e", std::pow(50.0, 1.25));
    EXPECT_NE(text.find(std::string("BF      =") + bf), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("VAF     =") + vaf), std::string::npos) << text;
    // TLEV 2 leaves the gain alone whatever XTB says.
    T_DeviceModel *tlev2 = model(Params().named("TLEV", 2.0, "2").named("XTB", 2.0, "2"));
    // Under the usual power law XTB = 2 would lift the gain by (T/TNOM)^2, to about 136 here, so
    // an unchanged 100 shows the law is not applied.
    ops().mInitModel(tlev2, driver::kRoom + 50.0);
    EXPECT_NE(dump(tlev2).find("BF      =  1.00000e+02"), std::string::npos);
}

TEST_F(Bjt, InstanceLineAreaMultiplicityAndWarnings) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mLine;
        // The multiplicity handed to create from outside the line; mM below is what the instance
        // must hold once the line's own M is multiplied in, 3 * 2 = 6 in one case.
        double mMultiplicity;
        const char *mAreas; // the AREA line of the long listing
        double mM;
        const char *mReport;
    };
    const Case cases[] = {
        {"positional area", [](Params &p) { p.value(2.0, "2"); }, 1.0,
         "  AREA =  2.00000e+00,  AREAB=  2.00000e+00,  AREAC=  2.00000e+00\n", 1.0, ""},
        {"own base and collector areas",
         [](Params &p) {
             // AREAB and AREAC follow AREA unless given, as the positional case shows with three
             // equal areas, so all three differ here to tell them apart.
             p.named("AREA", 2.0, "2").named("AREAB", 3.0, "3").named("AREAC", 4.0, "4");
         },
         1.0, "  AREA =  2.00000e+00,  AREAB=  3.00000e+00,  AREAC=  4.00000e+00\n", 1.0, ""},
        {"second areas and OFF",
         [](Params &p) {
             // The first area wins, whether the later one is positional or named; each later one
             // is reported and dropped. OFF is accepted without a warning.
             p.value(2.0, "2")
                 .value(3.0, "3")
                 .add(PARAM_NAME, nullptr, "OFF")
                 .named("AREA", 4.0, "4");
         },
         1.0, "  AREA =  2.00000e+00,  AREAB=  2.00000e+00,  AREAC=  2.00000e+00\n", 1.0,
         "WARNING: Q1: unexpected instance parameter '3' ignored (area already specified)\n"
         "WARNING: Q1: unexpected instance parameter 'AREA=4' ignored (area already "
         "specified)\n"},
        {"multiplicities multiply", [](Params &p) { p.named("M", 2.0, "2"); }, 3.0,
         "  AREA =  1.00000e+00,  AREAB=  1.00000e+00,  AREAC=  1.00000e+00\n", 6.0, ""},
        {"what the line cannot hold",
         [](Params &p) {
             // Seven entries, each refused for a different combination of keyword and value kind.
             // The areas and the multiplicity must stay at 1, so a refused value leaves no trace
             // beyond its warning.
             p.named("W", 1.0, "1")
                 .add(PARAM_NAME, "AREA", "BIG")
                 .add(PARAM_TEXT, "M", "two")
                 .add(PARAM_FORMULA, "AREAB", "TIME()")
                 .add(PARAM_NAME, nullptr, "ON")
                 .add(PARAM_TEXT, nullptr, "\"x\"")
                 .add(PARAM_FORMULA, nullptr, "TIME()");
         },
         1.0, "  AREA =  1.00000e+00,  AREAB=  1.00000e+00,  AREAC=  1.00000e+00\n", 1.0,
         "WARNING: Q1: unexpected instance parameter 'W=1' ignored\n"
         "WARNING: Q1: unexpected instance parameter 'AREA=BIG' ignored (unexpected identifier "
         "value)\n"
         "WARNING: Q1: unexpected instance parameter 'M=\"two\"' ignored (unexpected string "
         "value)\n"
         "WARNING: Q1: unexpected instance parameter 'AREAB=TIME()' ignored (unexpected dynamic "
         "formula value)\n"
         "WARNING: Q1: unexpected instance parameter 'ON' ignored\n"
         "WARNING: Q1: unexpected instance parameter '\"x\"' ignored\n"
         "WARNING: Q1: unexpected instance parameter 'TIME()' ignored (unexpected dynamic "
         "formula value)\n"},
    };
    // One model serves all cases, so differences between them can come only from the instance line
    // and the multiplicity.
    T_DeviceModel *m = model(simpleCard());
    std::vector<double> vt(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        mReport.clear();
        Params line;
        c.mLine(line);
        T_DeviceInstance *q = create(m, line, kBipolarNodes, c.mMultiplicity);
        ASSERT_NE(q, nullptr);
        // Kept aside because the buffer is cleared below, so that the listing can be searched
        // without the warnings in front of it.
        std::string warnings = report();
        EXPECT_EQ(warnings, c.mReport);
        EXPECT_EQ(reinterpret_cast<T_BipolarInstanceHead *>(q)->mM, c.mM);
        mReport.clear();
        ops().mOutputOpInfo(q, vt.data(), 3);
        EXPECT_NE(report().find(c.mAreas), std::string::npos) << report();
    }
}

// Series resistors sit between the line's nodes and internal nets, valued per unit area and
// multiplicity; the transistor works on the internal nets.
TEST_F(Bjt, SeriesResistorsAndInternalNets) {
    // The area of 2 halves each resistance: 100, 20 and 4 ohms on the card become 50, 10 and 2.
    // The nets and resistors are made in the order collector, base, emitter.
    T_DeviceInstance *q = create(
        model(simpleCard().named("RB", 100.0, "100").named("RC", 20.0, "20").named("RE", 4.0, "4")),
        Params().value(2.0, "2"), kBipolarNodes);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(kernel_double::gNets, (std::vector<std::string>{"C$Q1", "B$Q1", "E$Q1"}));
    const auto &made = mSeries->made();
    ASSERT_EQ(made.size(), 3u);
    struct Expected {
        const char *mName;
        int32_t mNode1;
        const char *mNet;
        double mOhms;
    };
    const Expected expected[] = {
        {"RC$Q1", 1, "C$Q1", 10.0}, {"RB$Q1", 2, "B$Q1", 50.0}, {"RE$Q1", 3, "E$Q1", 2.0}};
    // The instance's own node list must name the internal nets, in the terminal order, since the
    // transistor's currents and stamps go there and not to the line's nodes.
    const int32_t *nodes = reinterpret_cast<T_FourNodeInstance *>(q)->mNodes;
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(made[i].mName, expected[i].mName);
        EXPECT_EQ(made[i].mNode1, expected[i].mNode1);
        EXPECT_STREQ(KORVA_GetNetName(made[i].mNode2), expected[i].mNet);
        EXPECT_EQ(nodes[i], made[i].mNode2);
        EXPECT_EQ(made[i].mOhms, expected[i].mOhms);
        EXPECT_EQ(made[i].mInstance->mFlags & INSTANCE_INTERNAL, INSTANCE_INTERNAL);
    }
    // The substrate has no series resistor, so it keeps the node given on the line.
    EXPECT_EQ(nodes[3], 0);
    // Without IRB the base resistance is RBM + (RB - RBM) / qb, RB itself at rest.
    ASSERT_EQ(ops().mSMLink(q), 1);
    driver::Load rest(device::unknowns());
    ops().mBim(q, &rest.bim);
    EXPECT_DOUBLE_EQ(variable(q, "RB"), 50.0);
    EXPECT_EQ(variable(q, "RC"), 10.0);
    EXPECT_EQ(variable(q, "RE"), 2.0);
    // The base resistance falls with the base charge; the base resistor follows.
    T_DeviceModel *knee = model(
        simpleCard().named("RB", 100.0, "100").named("RBM", 10.0, "10").named("IKF", 1e-4, "0.1m"),
        1, "QK");
    // Nodes of its own and another name keep this transistor's nets and resistors apart from the
    // first one's.
    T_DeviceInstance *q2 = create(knee, Params(), std::array<int32_t, 4>{4, 5, 6, 0}, 1.0, "Q2");
    ASSERT_NE(q2, nullptr);
    ASSERT_EQ(ops().mSMLink(q2), 1);
    const int32_t *nodes2 = reinterpret_cast<T_FourNodeInstance *>(q2)->mNodes;
    driver::Load load(device::unknowns());
    load.vt[nodes2[0]] = 3.0;
    // The external and the internal base are held at the same voltage, so there is no drop across
    // RB and VBE is the full 0.8 V.
    load.vt[5] = 0.8;
    load.vt[nodes2[1]] = 0.8;
    ops().mBim(q2, &load.bim);
    // The ideal current of about 2.7 mA is 27 times IKF, which puts qb near 5.7 and RB near 10 +
    // 90 / 5.7 = 26 ohms. RBM has to be given, for it defaults to RB and the resistance would then
    // not move.
    double rb = variable(q2, "RB");
    EXPECT_GT(rb, 10.0);
    EXPECT_LT(rb, 60.0);
    // The transistor's own load must write the new conductance into the series resistor; otherwise
    // the circuit would keep using the resistance at rest.
    EXPECT_DOUBLE_EQ(
        reinterpret_cast<T_ResistorInstanceHead *>(mSeries->find("RB$Q2"))->mConductanceT,
        1.0 / rb);
}

// Either failure must make the creation return null and leave an error naming the net or resistor
// concerned.
TEST_F(Bjt, AFailedNetOrResistorFailsTheInstance) {
    T_DeviceModel *m = model(simpleCard().named("RB", 100.0, "100").named("RE", 1.0, "1"));
    kernel_double::gFailingNet = "B$Q1";
    EXPECT_EQ(create(m, Params(), kBipolarNodes), nullptr);
    // Cleared so that the second attempt gets past its nets and reaches the resistors. The failing
    // one is the emitter's, which comes after the base resistor in the order of creation.
    kernel_double::gFailingNet.clear();
    kernel_double::gFailingResistor = "RE$Q2";
    EXPECT_EQ(create(m, Params(), kBipolarNodes, 1.0, "Q2"), nullptr);
    EXPECT_EQ(report(), "ERROR: unable to create internal net 'B$Q1'\n"
                        "ERROR: unable to create series R instance 'RE$Q2' (out of memory)\n");
}

// XCJC leaves part of the base-collector capacitance at the external base; the small-signal
// stamp puts it between the external base and the collector.
TEST_F(Bjt, SplitBaseCollectorCapacitance) {
    // RB is needed here: without it there is no internal base net, and the two parts of the
    // capacitance would lie between the same nodes.
    T_DeviceInstance *q = transistor(
        simpleCard().named("RB", 100.0, "100").named("CJC", 1e-12, "1p").named("XCJC", 0.6, "0.6"));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(ops().mSMLink(q), 1);
    driver::Load load(device::unknowns());
    ops().mBim(q, &load.bim); // all nodes at 0 V: J = 1
    EXPECT_NEAR(variable(q, "CBC"), 0.6e-12, 1e-24);
    EXPECT_NEAR(variable(q, "CBCX"), 0.4e-12, 1e-24);
    kernel_double::clearCells();
    load.bim.omega = 1e9;
    ops().mLoadForAC(q, &load.bim);
    EXPECT_NEAR(kernel_double::cellImaginary(2, 1), -0.4e-3, 1e-15);     // (Bx, C)
    int32_t base = reinterpret_cast<T_FourNodeInstance *>(q)->mNodes[1]; // the internal net
    EXPECT_NEAR(kernel_double::cellImaginary(base, 1), -0.6e-3, 1e-15);
    // Both parts end at the collector, so its diagonal entry takes their sum: 1e9 * (0.4e-12 +
    // 0.6e-12) = 1e-3, while each base sees only its own share.
    EXPECT_NEAR(kernel_double::cellImaginary(1, 1), 1e-3, 1e-15);
}

// DCAP 2 extends the depletion capacitance linearly from 0 V on; DCAP 1 from FC VJE on.
TEST_F(Bjt, DepletionCapacitanceForms) {
    Params junction =
        simpleCard().named("CJE", 2e-12, "2p").named("VJE", 0.8, "0.8").named("MJE", 0.4, "0.4");
    // Built from a copy, so that DCAP = 2 does not slip into the card the other transistor uses.
    T_DeviceInstance *linear = transistor(Params(junction).named("DCAP", 2.0, "2"));
    T_DeviceInstance *spice = transistor(junction);
    ASSERT_EQ(ops().mSMLink(linear), 1);
    ASSERT_EQ(ops().mSMLink(spice), 1);
    driver::Load load(4);
    // The points straddle FC VJE = 0.5 * 0.8 = 0.4 V, two on either side. At 0.7 V the linear form
    // gives 2e-12 * 1.35 = 2.7e-12 F; at 0.5 V the other gives 2e-12 * 2.639 * (0.3 + 0.25) =
    // 2.90e-12 F.
    for (double vbe : {0.1, 0.3, 0.5, 0.7}) {
        SCOPED_TRACE(vbe);
        loadAt(linear, load, {2.0, vbe, 0.0});
        EXPECT_NEAR(variable(linear, "CBE"), 2e-12 * (1.0 + 0.4 * vbe / 0.8), 1e-24);
        loadAt(spice, load, {2.0, vbe, 0.0});
        double expected = vbe < 0.4
                              ? 2e-12 * std::pow(1.0 - vbe / 0.8, -0.4)
                              : 2e-12 / std::pow(0.5, 1.4) * (1.0 - 0.5 * 1.4 + 0.4 * vbe / 0.8);
        EXPECT_NEAR(variable(spice, "CBE"), expected, 1e-21);
    }
}

// A lateral PNP carries its substrate diode from the substrate into the base when the
// junction is forward biased; a vertical NPN has it at the collector.
TEST_F(Bjt, SubstrateDiodeAndCapacitanceByOrientation) {
    // The card names no orientation, so the polarity alone decides: the PNP comes out lateral and
    // the NPN vertical.
    Params card = Params().named("ISS", 1e-15, "1f").named("CJS", 1e-12, "1p");
    T_DeviceInstance *lateral = transistor(card, Params(), -1);
    ASSERT_NE(lateral, nullptr);
    ASSERT_EQ(ops().mSMLink(lateral), 1);
    driver::Load load(4);
    // PNP at rest, substrate (node 0) 0.5 V above the base: p (vB - vS) = 0.5.
    loadAt(lateral, load, {-2.0, -0.5, 0.0});
    double diode = 1e-15 * (std::exp(0.5 / kBjtVt) - 1.0);
    EXPECT_NEAR(load.ires[0], diode, diode * 1e-9); // taken from the substrate
    EXPECT_NEAR(load.ires[2] - variable(lateral, "IB"), -diode, diode * 1e-9); // into the base
    // In the lateral device the substrate junction hangs on the base, so nothing is reported
    // between substrate and collector although CJS is given.
    EXPECT_EQ(variable(lateral, "CSC"), 0.0);

    T_DeviceInstance *vertical = transistor(card);
    ASSERT_EQ(ops().mSMLink(vertical), 1);
    loadAt(vertical, load, {2.0, 0.0, 0.0});
    // The full CJS in spite of 2 V of reverse bias, because MJS rests at 0 outside the HSPICE
    // dialect; with a grading of 0.5 the value would shrink.
    EXPECT_NEAR(variable(vertical, "CSC"), 1e-12, 1e-24);
}

// Trapezoidal companions: at a constant voltage the capacitor current keeps its magnitude and
// alternates its sign from point to point; backward Euler lets it die at once.
TEST_F(Bjt, CapacitorCompanionsInTheTimeDomain) {
    // CJE is the only capacitance on the card, and the helper steps the base between -1.0 and -0.9
    // V, where the diodes are off. What changes in the emitter's current is then the companion's
    // doing.
    expectCompanionsAlternate(transistor(simpleCard().named("CJE", 1e-12, "1p")));
}

TEST_F(Bjt, InternalVariableNames) {
    T_DeviceModel *m = model();
    // The indices are fixed numbers that callers may hold, so a new variable must not shift them.
    // Lookup ignores case, as gm shows, and an unknown name gives -1.
    const std::pair<const char *, int16_t> names[] = {
        {"IB", 0},     {"gm", 3},     {"POWER", 7},   {"ONOISE", 15},     {"RS", 19}, {"FT", 24},
        {"LOGFT", 25}, {"RBTHN", 26}, {"IBFLNV", 37}, {"NEXT_INDEX", 38}, {"VBE", -1}};
    for (const auto &[name, index] : names)
        EXPECT_EQ(ops().mGetInternalVariableIndex(m, name), index) << name;
    T_DeviceInstance *q = create(m, Params(), kBipolarNodes);
    std::vector<double> vt(4);
    ops().mCurrent(q, vt.data());
    EXPECT_EQ(variable(q, "RS"), 0.0);
    EXPECT_EQ(variable(q, "LOGFT"), 0.0);
    EXPECT_EQ(variable(q, "FT"), 1e20); // no capacitance at all
    // 38 is the index of NEXT_INDEX, one past the last quantity listed here; it must read as 0.
    EXPECT_EQ(ops().mGetInternalVariableValue(q, 38, ANALYSIS_OP), 0.0);
}

TEST_F(Bjt, OperatingPointListingAndModelDump) {
    T_DeviceInstance *q = transistor(simpleCard().named("CJE", 1e-12, "1p").named("RE", 2.0, "2"));
    ASSERT_EQ(ops().mSMLink(q), 1);
    driver::Load load(device::unknowns());
    load.vt[1] = 5.0;
    load.vt[2] = 0.7;
    ops().mBim(q, &load.bim);
    mReport.clear();
    // The last argument picks the listing: 0 gives the heading alone, 2 adds the line of currents,
    // and 1 gives the full listing. It is a selector and not a rising level of detail.
    ops().mOutputOpInfo(q, load.vt.data(), 2);
    std::string shortListing = report();
    EXPECT_EQ(std::count(shortListing.begin(), shortListing.end(), '\n'), 2);
    EXPECT_EQ(shortListing.substr(0, shortListing.find('\n') + 1),
              "Q1 (QN, type NPN, model BJT, multiplicity = 1):\n");
    EXPECT_NE(shortListing.find("  IE   ="), std::string::npos);
    mReport.clear();
    ops().mOutputOpInfo(q, load.vt.data(), 1);
    std::string listing = report();
    const char *starts[] = {
        "Q1 (QN", "  IE   =", "  CBE  =", "  RPI  =", "  VBE  =", " xVBE  =", "  Bdc  ="};
    // Walks the listing line by line: each expected prefix must stand exactly at position, which
    // then moves past the next newline. Order and absence of extra lines between them are thus
    // checked too.
    size_t position = 0;
    for (const char *start : starts) {
        EXPECT_EQ(listing.compare(position, strlen(start), start), 0) << listing;
        position = listing.find('\n', position) + 1;
    }
    // A base-collector conductance of 0 is listed as 1e12 ohms, so the listing has no division by
    // zero.
    EXPECT_NE(listing.find("  RMU  =  1.00000e+12"), std::string::npos) << listing; // gmu 0
    EXPECT_NE(listing.find(",  FT   ="), std::string::npos);
    mReport.clear();
    ops().mOutputOpInfo(q, load.vt.data(), 0);
    std::string header = report();
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 1);

    std::string text = dump(q->mModel);
    EXPECT_EQ(text.substr(0, text.find(" DC")), "Model: QN, Default model, Type: NPN\n\n");
    EXPECT_NE(text.find("\t  TNOM    =  2.70000e+01,  XTB     =  0.00000e+00\n"),
              std::string::npos);
    EXPECT_NE(text.find(" Flicker Noise Parameters\n\t  AF      =  1.00000e+00,  KF      =  "
                        "0.00000e+00\n"),
              std::string::npos);
}

} // namespace
