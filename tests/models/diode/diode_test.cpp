// The junction diode plug-in: its card and the defaults that follow other keywords or the
// dialect, instance lines and geometry, the series resistor, the current in each region, the
// temperature laws, the charge history, small signal, noise, variables and listings, and the
// equations against ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/device_driver.h"
#include "support/ngspice.h"

namespace {

using driver::Params;

// The thermal voltage at the default instance temperature. Expected currents below are held to
// about 1e-12, and near 300 K exp(0.7 / Vt) multiplies a relative error in Vt by about 27, so the
// constant keeps its full digits.
constexpr double kDiodeVt = 8.617086918058125e-5 * device::kRoom;
// Twice the electron charge in coulombs, the factor 2q of the shot noise density 2qI.
constexpr double kDiodeTwoQ = 3.2043836e-19;

// Each test gets a fresh fixture. Tests go from a card to an instance, load that instance at
// chosen node voltages, then read back what the load left in it by variable name.
class Diode : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use ops() without
    // checking the binding again.
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    // The plug-in's entry points, for the calls the bench does not wrap: listings, history, small
    // signal and noise.
    const T_DeviceModelOperations &ops() const { return mBench.ops(); }

    // The name DM is part of the expected messages, listing headers and model dump, so changing it
    // breaks those texts.
    T_DeviceModel *model(Params inCard = Params()) { return mBench.model(inCard, 0, "DM"); }

    // A diode from node 1 to node 2.
    T_DeviceInstance *diode(T_DeviceModel *inModel, Params inLine = Params(),
                            double inMultiplicity = 1.0, double inTemperature = device::kRoom) {
        // Returns null when the plug-in refuses the instance. Without RS the anode stays on node
        // 1; with RS the plug-in moves it to an internal net, so tests find it through head().
        return mBench.device(inModel, inLine, {1, 2}, inMultiplicity, "D1", inTemperature);
    }

    // The cast is unchecked and holds only for instances made by this diode plug-in. It opens the
    // nodes, geometry, series resistor and small-signal current that have no variable name.
    static T_DiodeInstanceHead *head(T_DeviceInstance *inInstance) {
        return reinterpret_cast<T_DiodeInstanceHead *>(inInstance);
    }

    // An operating-point load at the junction voltage (across the device's own nodes); the
    // right-hand side.
    std::vector<double> loadAt(T_DeviceInstance *inInstance, double inVd,
                               const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        // Every other unknown stays at 0 V, the cathode on node 2 included, so the anode voltage
        // is also the junction voltage.
        std::vector<double> vt(device::unknowns(), 0.0);
        // Taking the anode from the instance rather than writing node 1 puts the voltage behind a
        // series resistor when RS is given, so no drop across RS has to be allowed for.
        vt[head(inInstance)->mHead.mNode1] = inVd;
        // Old stamps are dropped first, so that cell() afterwards shows the contribution of this
        // load alone.
        kernel_double::clearCells();
        return mBench.load(inInstance, inSettings, vt);
    }

    // Uses the default DC settings, so ID holds conduction current and no charge current. The
    // value is for the whole instance, multiplicity included.
    double currentAt(T_DeviceInstance *inInstance, double inVd) {
        loadAt(inInstance, inVd);
        return variable(inInstance, "ID");
    }

    // Reads state left by the last load or noise call; it computes no new operating point.
    double variable(T_DeviceInstance *inInstance, const char *inName) {
        return mBench.variable(inInstance, inName);
    }

    // Clears the report before printing, so any message still to be checked must be read earlier.
    // It performs no load, so a test that compares currents or capacitances calls loadAt first.
    std::string listing(T_DeviceInstance *inInstance, double inVd, int16_t inMode) {
        mReport.clear();
        std::vector<double> vt(device::unknowns(), 0.0);
        vt[head(inInstance)->mHead.mNode1] = inVd;
        ops().mOutputOpInfo(inInstance, vt.data(), inMode);
        return mReport.text();
    }

    // Collects the messages and listings that the tests compare as text. Being declared before
    // mBench, it is constructed first and destroyed last.
    driver::Report mReport;
    device::Bench mBench{"D", "default"};
};

// The base case for the other current tests: no knee, no breakdown and an exponent below the
// linear continuation.
TEST_F(Diode, CurrentAtTheOperatingPointIsTheExponentialLaw) {
    T_DeviceInstance *instance = diode(model(Params().named("IS", 1e-14, "1E-14")));
    ASSERT_NE(instance, nullptr);
    double expected = 1e-14 * (std::exp(0.7 / kDiodeVt) - 1.0);
    EXPECT_NEAR(currentAt(instance, 0.7), expected, expected * 1e-12);
    // The derivative of the current, in which the -1 of the law drops out. The tolerance is scaled
    // by the current, not by the conductance, which is about 39 times larger in number, so it is
    // the tighter choice.
    EXPECT_NEAR(variable(instance, "GD"), 1e-14 * std::exp(0.7 / kDiodeVt) / kDiodeVt,
                expected * 1e-10);
    // Power is the junction voltage times the current; without RS there is no other dissipation to
    // add.
    EXPECT_NEAR(variable(instance, "POWER"), 0.7 * expected, 0.7 * expected * 1e-12);
}

// The regions of the current: bounded exponentials, breakdown, the high-injection knees and
// an instance held off.
TEST_F(Diode, CurrentInEveryRegion) {
    // A null mCard or mLine leaves the card with IS alone or the instance line empty.
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::function<void(Params &)> mLine;
        double mVd;
        double mExpected;
    };
    auto is = [](Params &p) { p.named("IS", 1e-14, "1E-14"); };
    // The exponent at 0.5 V is about 19, well above the LINEXPVAL of 10 used in the first case.
    double x = 0.5 / kDiodeVt;
    // The current before the knee at 0.8 V, which the forward knee case divides by 1 + sqrt(idf /
    // IKF).
    double idf = 1e-14 * (std::exp(0.8 / kDiodeVt) - 1.0);
    // Above LINEXPVAL the exponential follows its tangent, exp(10) (1 + x - 10), which keeps value
    // and slope at x = 10. Below -LINEXPVALM it stays constant, giving 1e-14 (exp(-5) - 1), about
    // -9.93e-15 A. At -BV the breakdown exponent is zero, so exactly IBV flows besides -IS. Area
    // and sidewall add before M multiplies: 2 * 1e-14 + 4 * 1e-15 = 2.4e-14, then times 3.
    const Case cases[] = {
        {"continued linearly above LINEXPVAL", [](Params &p) { p.named("LINEXPVAL", 10.0, "10"); },
         nullptr, 0.5, 1e-14 * (std::exp(10.0) * (1.0 + x - 10.0) - 1.0)},
        {"held below -LINEXPVALM", [](Params &p) { p.named("LINEXPVALM", 5.0, "5"); }, nullptr,
         -0.5, 1e-14 * (std::exp(-5.0) - 1.0)},
        {"breakdown at BV", [](Params &p) { p.named("BV", 5.0, "5").named("IBV", 1e-3, "1M"); },
         nullptr, -5.0, -1e-3 - 1e-14},
        {"forward knee", [](Params &p) { p.named("IKF", 1e-3, "1M"); }, nullptr, 0.8,
         idf / (1.0 + std::sqrt(idf / 1e-3))},
        {"reverse knee on the breakdown current",
         [](Params &p) {
             // The knee acts on the breakdown part alone: sqrt(1 mA / 4 mA) = 0.5, so 1 mA falls
             // to 1 mA / 1.5, about 0.667 mA, while the -IS part is added unchanged.
             p.named("BV", 5.0, "5").named("IBV", 1e-3, "1M").named("IKR", 4e-3, "4M");
         },
         nullptr, -5.0, -1e-14 - 1e-3 / (1.0 + std::sqrt(1e-3 / 4e-3))},
        {"area, sidewall and multiplicity", [](Params &p) { p.named("ISW", 1e-15, "1F"); },
         [](Params &p) { p.named("AREA", 2.0, "2").named("PJ", 4.0, "4").named("M", 3.0, "3"); },
         0.6, 3.0 * 2.4e-14 * (std::exp(0.6 / kDiodeVt) - 1.0)},
        {"held off", nullptr, [](Params &p) { p.add(PARAM_NAME, nullptr, "OFF"); }, 0.7, 0.0},
    };
    for (const Case &c : cases) {
        // Puts the name of the case into any failure message, since all cases share the same
        // assertion lines.
        SCOPED_TRACE(c.mWhat);
        Params card;
        // IS goes on the card first and the case's own keywords follow it.
        is(card);
        if (c.mCard)
            c.mCard(card);
        Params line;
        if (c.mLine)
            c.mLine(line);
        T_DeviceInstance *instance = diode(model(card), line);
        ASSERT_NE(instance, nullptr);
        // The tolerance is relative, so for the held-off case it is zero and the current must be
        // exactly 0.
        EXPECT_NEAR(currentAt(instance, c.mVd), c.mExpected, std::fabs(c.mExpected) * 1e-11);
    }
}

// An instance held off carries nothing in the operating point but keeps its zero-bias
// conductance, so the matrix stays regular.
TEST_F(Diode, OffDiodeLoadsItsZeroBiasConductance) {
    // The multiplicity of 2 comes from the bench's argument here, not from an M on the instance
    // line; the conductance must scale with it all the same.
    T_DeviceInstance *instance = diode(model(Params().named("IS", 1e-14, "1E-14")),
                                       Params().add(PARAM_NAME, nullptr, "OFF"), 2.0);
    ASSERT_NE(instance, nullptr);
    TRANS_PARAM_BIM settings = device::dcLoad();
    // A junction GMIN large enough to see beside the zero-bias conductance, so that both parts can
    // be told apart in the checks.
    settings.mGminjunc = 1e-12;
    std::vector<double> ires = loadAt(instance, 0.7, settings);
    // Only GMIN carries current: 1e-12 * 0.7 = 7e-13 A, not multiplied by the multiplicity. The
    // zero-bias conductance adds nothing to the right-hand side.
    EXPECT_DOUBLE_EQ(ires[1], 1e-12 * 0.7);
    // The slope of the exponential law at 0 V is IS / Vt. Two devices give about 7.7e-13 S, and
    // GMIN is added once, for about 1.77e-12 S in the matrix.
    EXPECT_NEAR(kernel_double::cell(1, 1), 2.0 * 1e-14 / kDiodeVt + 1e-12, 1e-24);
}

// Follows each card through its messages and then through a listing, which shows the values the
// defaults settled on.
TEST_F(Diode, CardDefaultsAndTheirMessages) {
    struct Case {
        const char *mWhat;
        // 1 selects the ELDO dialect, with its own defaults for PB, XOM, XOI and FCS; the cases
        // with 4 get the ordinary defaults.
        int16_t mFlavor;
        std::function<void(Params &)> mCard;
        // The complete text expected while the card is loaded, in order; an empty string demands
        // silence.
        const char *mMessages;
        const char *mListing; // the PB(T), PHP(T) line of the listing
    };
    // PHP takes the final PB, whether that came from the card under its other name VJ (0.7) or
    // from the dialect (1.0). PBSW sets PHP without touching PB, so the dependence runs one way
    // only.
    const Case cases[] = {
        {"defaults", 4, [](Params &) {}, "",
         "  PB(T)=  8.00000e-01,  PHP(T) =  8.00000e-01,  ISAT =  1.00000e-14\n"},
        {"IS=0 is replaced", 4, [](Params &p) { p.named("IS", 0.0, "0"); },
         "WARNING: IS parameter in .MODEL DM statement is 0. IS set to the default value: "
         "1.0e-14\n",
         "  PB(T)=  8.00000e-01,  PHP(T) =  8.00000e-01,  ISAT =  1.00000e-14\n"},
        {"PHP follows VJ", 4, [](Params &p) { p.named("VJ", 0.7, "0.7"); }, "",
         "  PB(T)=  7.00000e-01,  PHP(T) =  7.00000e-01,  ISAT =  1.00000e-14\n"},
        {"PHP alone", 4, [](Params &p) { p.named("PBSW", 0.6, "0.6"); }, "",
         "  PB(T)=  8.00000e-01,  PHP(T) =  6.00000e-01,  ISAT =  1.00000e-14\n"},
        {"ELDO dialect", 1, [](Params &) {},
         "WARNING: PB parameter in .MODEL DM set to 1.0 according to ELDO flavor.\n"
         "WARNING: XOM parameter in .MODEL DM set to 1k according to ELDO flavor.\n"
         "WARNING: XOI parameter in .MODEL DM set to 1k according to ELDO flavor.\n"
         "WARNING: FCS parameter in .MODEL DM set to FC according to ELDO flavor.\n",
         "  PB(T)=  1.00000e+00,  PHP(T) =  1.00000e+00,  ISAT =  1.00000e-14\n"},
        {"ELDO dialect, all given", 1,
         [](Params &p) {
             // Giving all four keywords must silence all four dialect warnings. PHP is still left
             // out and follows the given PB of 0.9.
             p.named("PB", 0.9, "0.9").named("XOM", 1e4, "10K").named("XOI", 1e4, "10K");
             p.named("FCS", 0.4, "0.4");
         },
         "", "  PB(T)=  9.00000e-01,  PHP(T) =  9.00000e-01,  ISAT =  1.00000e-14\n"},
        {"unknown and unexpected", 4,
         [](Params &p) {
             // Three kinds of refusal: an unknown name, a known name with a run-time formula, and
             // a value with no name. The refused IS does not disturb the default, so ISAT stays at
             // 1e-14.
             p.named("FOO", 1.0, "1")
                 .add(PARAM_FORMULA, "IS", "TIME()")
                 .add(PARAM_REAL, nullptr, "3", 3.0);
         },
         "WARNING: .MODEL DM unsupported parameter 'FOO' ignored\n"
         "WARNING: .MODEL DM unexpected parameter 'IS=TIME()' ignored\n"
         "WARNING: .MODEL DM unexpected parameter '3' ignored\n",
         "  PB(T)=  8.00000e-01,  PHP(T) =  8.00000e-01,  ISAT =  1.00000e-14\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The dialect has to be in place before the card is loaded, because the defaults and their
        // warnings are settled at that point.
        kernel_double::gFlavor = c.mFlavor;
        // Drops what earlier cases printed, since the messages are compared as a whole.
        mReport.clear();
        Params card;
        c.mCard(card);
        T_DeviceModel *loaded = model(card);
        ASSERT_NE(loaded, nullptr);
        // Checked before the instance is made and before listing() clears the report.
        EXPECT_EQ(mReport.text(), c.mMessages);
        T_DeviceInstance *instance = diode(loaded);
        ASSERT_NE(instance, nullptr);
        // The instance sits at the default temperature, where the T values equal the card's, so
        // the line shows the defaults themselves.
        std::string text = listing(instance, 0.0, 1);
        EXPECT_NE(text.find(c.mListing), std::string::npos) << text;
    }
}

// The ELDO plates: XOM and XOI of 1k instead of 10k make the plate capacitances ten times
// larger; FCS takes FC.
TEST_F(Diode, PlateCapacitancesFollowTheOxides) {
    // XM and XP widen both sides of their plates, so each width and length below grows by the full
    // amount.
    auto plates = [](Params &p) {
        p.named("LM", 1e-5, "10U").named("WM", 2e-5, "20U").named("LP", 3e-5, "30U");
        p.named("WP", 1e-5, "10U").named("XM", 1e-6, "1U").named("XP", 2e-6, "2U");
    };
    const double eps = 3.45314379969e-11;
    // Metal plate (LM + XM)(WM + XM) = 11 um * 21 um = 2.31e-10 square metres; the poly plate on
    // the next line is 12 um * 32 um = 3.84e-10.
    double cm = 11e-6 * 21e-6;
    double cp = 12e-6 * 32e-6;
    // The same card is read under both dialects, and only the default oxides may change the
    // result. The dialect is again set before the model is made.
    for (int16_t flavor : {4, 1}) {
        kernel_double::gFlavor = flavor;
        double oxide = flavor == 1 ? 1000.0 : 10000.0;
        Params card;
        plates(card);
        T_DeviceInstance *instance = diode(model(card));
        ASSERT_NE(instance, nullptr);
        // The capacitance is worked out during a load. CJO and TT are left at zero, so at 0 V the
        // plates are the whole of CD.
        loadAt(instance, 0.0);
        EXPECT_NEAR(variable(instance, "CD"), eps / oxide * (cm + cp), 1e-30) << flavor;
    }
}

// Checks the effective geometry stored in the instance together with the exact text for whatever
// the line reader turned down.
TEST_F(Diode, InstanceLinesAndGeometry) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::function<void(Params &)> mLine;
        // The effective area and perimeter after XW has been added, before any multiplicity.
        double mArea;
        double mPeri;
        const char *mMessages;
    };
    auto none = [](Params &) {};
    // With nothing given the area is 1 and the perimeter 0. The instance takes the model's AREA
    // and PJ when its own line is silent, and W with L overrides both: 11 um * 6 um = 6.6e-11 for
    // the area and 2 * 17 um = 34 um for the perimeter.
    const Case cases[] = {
        {"no area anywhere", none, none, 1.0, 0.0, ""},
        {"the model's area and perimeter",
         [](Params &p) { p.named("AREA", 3.0, "3").named("PJ", 5.0, "5"); }, none, 3.0, 5.0, ""},
        {"W and L grown by XW replace area and perimeter",
         [](Params &p) {
             // PERI is another name for the PJ used in the case above. Both it and AREA are given
             // so that the test shows W and L winning over them.
             p.named("XW", 1e-6, "1U").named("AREA", 3.0, "3").named("PERI", 5.0, "5");
         },
         [](Params &p) { p.named("W", 1e-5, "10U").named("L", 5e-6, "5U"); }, 11e-6 * 6e-6,
         2.0 * (11e-6 + 6e-6), ""},
        {"positional area and OFF, then a second area", none,
         [](Params &p) {
             // The first bare number is the area. A later one is refused, and so is a named AREA,
             // so 2 stands. OFF between the two numbers does not end the reading of positional
             // values.
             p.value(2.0, "2").add(PARAM_NAME, nullptr, "OFF").value(4.0, "4");
             p.named("AREA", 5.0, "5");
         },
         2.0, 0.0,
         "WARNING: D1: unexpected instance parameter '4' ignored (area already specified)\n"
         "WARNING: D1: unexpected instance parameter 'AREA=5' ignored (area already specified)\n"},
        {"words, strings, formulas and unknown names", none,
         [](Params &p) {
             // A refused value leaves its parameter free. AREA=BIG is turned down, so the last
             // entry, a parameter reference worth 7, is still accepted as the positional area.
             p.add(PARAM_NAME, nullptr, "ON").add(PARAM_TEXT, nullptr, "abc");
             p.add(PARAM_FORMULA, nullptr, "TIME()").add(PARAM_NAME, "AREA", "BIG");
             p.add(PARAM_TEXT, "PJ", "x").add(PARAM_FORMULA, "W", "TIME()");
             p.named("FOO", 1.0, "1").add(PARAM_PARAMETER, nullptr, "A2", 7.0);
         },
         7.0, 0.0,
         "WARNING: D1: unexpected instance parameter 'ON' ignored\n"
         "WARNING: D1: unexpected instance parameter 'abc' ignored\n"
         "WARNING: D1: unexpected instance parameter 'TIME()' ignored (unexpected dynamic formula "
         "value)\n"
         "WARNING: D1: unexpected instance parameter 'AREA=BIG' ignored (unexpected identifier "
         "value)\n"
         "WARNING: D1: unexpected instance parameter 'PJ=\"x\"' ignored (unexpected string value)\n"
         "WARNING: D1: unexpected instance parameter 'W=TIME()' ignored (unexpected dynamic "
         "formula "
         "value)\n"
         "WARNING: D1: unexpected instance parameter 'FOO=1' ignored\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params card;
        c.mCard(card);
        T_DeviceModel *loaded = model(card);
        // Cleared after the model is loaded, so that only messages about the instance line are
        // compared.
        mReport.clear();
        Params line;
        c.mLine(line);
        T_DeviceInstance *instance = diode(loaded, line);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(mReport.text(), c.mMessages);
        EXPECT_DOUBLE_EQ(head(instance)->mArea, c.mArea);
        EXPECT_DOUBLE_EQ(head(instance)->mPeri, c.mPeri);
    }
}

// RS becomes an R instance between the anode and an internal net, which the diode then uses as
// its anode; the resistor's conductance follows RS(T) and the instance's size.
TEST_F(Diode, SeriesResistanceIsAnInternalResistor) {
    // AREA and M both scale the resistor: 2 * 2 / 10 ohm = 0.4 S, read back through the RS
    // variable as 2.5 ohm.
    T_DeviceInstance *instance =
        diode(model(Params().named("RS", 10.0, "10").named("TRS", 0.01, "0.01")),
              Params().named("AREA", 2.0, "2").named("M", 2.0, "2"), 1.0);
    ASSERT_NE(instance, nullptr);
    // Must be fatal, because front() on an empty container is undefined.
    ASSERT_EQ(kernel_double::gResistors.size(), 1u);
    const kernel_double::Resistor &resistor = kernel_double::gResistors.front();
    EXPECT_EQ(resistor.mName, "RS$D1");
    EXPECT_EQ(resistor.mNode1, 1);
    // The kernel chooses the number of the internal net, so the test takes it from the resistor
    // and then expects the diode's anode to be the same net.
    int32_t net = resistor.mNode2;
    EXPECT_STREQ(KORVA_GetNetName(net), "S$D1");
    EXPECT_EQ(head(instance)->mHead.mNode1, net);
    // The instance keeps the resistor it made, which lets it update the conductance when it is
    // initialised again.
    EXPECT_EQ(head(instance)->mSeriesResistor, resistor.mInstance);
    EXPECT_DOUBLE_EQ(resistor.mInstance->mConductance, 4.0 / 10.0);
    EXPECT_DOUBLE_EQ(variable(instance, "RS"), 2.5);

    // Ten degrees more give RS(T) = 10 (1 + 0.01 * 10) = 11 ohm. Initialising the same instance
    // must rewrite the existing resistor's conductance, to 4 / 11 S.
    mBench.initialise(instance, device::kRoom + 10.0);
    EXPECT_DOUBLE_EQ(resistor.mInstance->mConductance, 4.0 / 11.0);
    EXPECT_DOUBLE_EQ(resistor.mInstance->mConductanceT, 4.0 / 11.0);
    EXPECT_DOUBLE_EQ(variable(instance, "RS"), 2.75);
}

// A series resistor the kernel cannot make fails the instance; the kernel said why.
TEST_F(Diode, RefusedSeriesResistorFailsTheInstance) {
    // Must be set before the instance is made, and must match the generated name, RS$ followed by
    // the instance name.
    kernel_double::gFailingResistor = "RS$D1";
    EXPECT_EQ(diode(model(Params().named("RS", 10.0, "10"))), nullptr);
    // The whole report is this one line, so the plug-in may not add a message of its own.
    EXPECT_EQ(mReport.text(),
              "ERROR: unable to create series R instance 'RS$D1' (out of memory)\n");
}

// Temperature laws of the saturation current (TLEV), the junction potential and the
// capacitance (TLEVC), and of breakdown.
TEST_F(Diode, TemperatureLaws) {
    // Boltzmann's constant in electronvolts per kelvin, so gap energies divide by k T directly. It
    // has fewer digits than kDiodeVt, which the six digits of the listing do not resolve.
    constexpr double k = 8.6170869e-5;
    double tn = device::kRoom;
    double t = 360.0;
    double r = t / tn;
    // The gap narrowing with temperature. At 360 K the reduction is 7.02e-4 * 360 * 360 / 1468,
    // about 0.062, so 1.11 eV becomes about 1.048 eV.
    auto eg = [](double inEg, double inT) { return inEg - 7.02e-4 * inT * inT / (inT + 1108.0); };
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        double mIsT;
        double mPbT;
        double mPhpT;
    };
    // The shift of the junction potential under TLEVC 0, where PB(T) = r PB - p. It uses the
    // narrowed gap at both temperatures even with TLEV 0, whose saturation current keeps the gap
    // fixed at 1.11 eV.
    double p = k * t * (eg(1.11, tn) / (k * tn) + 3.0 * std::log(r) - eg(1.11, t) / (k * t));
    // TLEV 2 also changes the default gap to 1.16 eV, and that reaches both the current and the
    // potentials. TLEVC 1 is a straight line of slope TPB; PHP stays at 0.8 because its own
    // coefficient, TPHP, is left at zero.
    const Case cases[] = {
        {"TLEV 0, TLEVC 0", [](Params &) {},
         1e-14 * std::exp(1.11 / (k * tn) - 1.11 / (k * t) + 3.0 * std::log(r)), r * 0.8 - p,
         r * 0.8 - p},
        {"TLEV 2 narrows the gap", [](Params &c) { c.named("TLEV", 2.0, "2"); },
         1e-14 * std::exp(eg(1.16, tn) / (k * tn) - eg(1.16, t) / (k * t) + 3.0 * std::log(r)),
         r * 0.8 - k * t * (eg(1.16, tn) / (k * tn) + 3.0 * std::log(r) - eg(1.16, t) / (k * t)),
         r * 0.8 - k * t * (eg(1.16, tn) / (k * tn) + 3.0 * std::log(r) - eg(1.16, t) / (k * t))},
        {"TLEVC 1", [](Params &c) { c.named("TLEVC", 1.0, "1").named("TPB", 1e-3, "1M"); },
         1e-14 * std::exp(1.11 / (k * tn) - 1.11 / (k * t) + 3.0 * std::log(r)),
         0.8 - 1e-3 * (t - tn), 0.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params card;
        card.named("IS", 1e-14, "1E-14");
        c.mCard(card);
        T_DeviceInstance *instance = diode(model(card), Params(), 1.0, t);
        ASSERT_NE(instance, nullptr);
        char expected[128];
        // The expected line is printed in the listing's own format, so the comparison is made on
        // six significant digits and needs no separate tolerance.
        snprintf(expected, sizeof expected, "  PB(T)=%13.5e,  PHP(T) =%13.5e,  ISAT =%13.5e\n",
                 c.mPbT, c.mPhpT, c.mIsT);
        EXPECT_NE(listing(instance, 0.0, 1).find(expected), std::string::npos) << expected;
    }

    // At TNOM every law leaves the card's values.
    for (double tlevc : {0.0, 1.0, 2.0, 3.0}) {
        // At equal temperatures the ratio is 1, its logarithm 0 and the difference 0, so the
        // choice of law may not show.
        T_DeviceInstance *instance =
            diode(model(Params().named("TLEVC", tlevc, "T").named("CJO", 1e-12, "1P")));
        ASSERT_NE(instance, nullptr);
        // Mode 3 is needed here because mode 1 does not print the capacitances.
        EXPECT_NE(listing(instance, 0.0, 3).find("  CJ(T)=  1.00000e-12,  CJSW(T)=  0.00000e+00\n"),
                  std::string::npos);
        EXPECT_NE(listing(instance, 0.0, 1).find("  PB(T)=  8.00000e-01,"), std::string::npos);
    }

    // BV(T) moves breakdown: IBV flows at -BV(T).
    T_DeviceInstance *instance =
        diode(model(Params().named("BV", 5.0, "5").named("TCV", 1e-3, "1M")), Params(), 1.0, t);
    ASSERT_NE(instance, nullptr);
    // A positive TCV lowers the breakdown voltage as the temperature rises.
    double bvT = 5.0 - 1e-3 * (t - tn);
    // From room temperature to 360 K the saturation current grows by about three orders of
    // magnitude, so this term stands well above the 1e-14 tolerance of the check.
    double isT = 1e-14 * std::exp(1.11 / (k * tn) - 1.11 / (k * t) + 3.0 * std::log(r));
    EXPECT_NEAR(currentAt(instance, -bvT), -1e-3 - isT, 1e-14);
}

// The depletion charge goes on smoothly where its capacitance turns linear (FC PB): a
// transient step across that voltage moves only the charge of the capacitance in between.
TEST_F(Diode, DepletionChargeIsContinuousAtTheForwardThreshold) {
    // IS is made tiny so that conduction does not hide the charge current, and PJ = 1 gives the
    // sidewall a capacitance equal in size to the junction's.
    T_DeviceInstance *instance = diode(model(Params()
                                                 .named("CJO", 1e-12, "1P")
                                                 .named("CJSW", 1e-12, "1P")
                                                 .named("IS", 1e-30, "1E-30")),
                                       Params().named("PJ", 1.0, "1"));
    ASSERT_NE(instance, nullptr);
    // FC PB with the default FC of 0.5 and potential of 0.8 V, that is 0.4 V. PHP defaults to the
    // same potential, so area and sidewall change over at one voltage.
    const double threshold = 0.5 * 0.8;
    const double dv = 1e-6;
    const double step = 1e-9;
    std::vector<double> below(device::unknowns(), 0.0);
    below[1] = threshold - dv;
    // Sets the charge history just below the threshold. The transient load further down is
    // measured against this charge.
    ops().mAssignTemporalParameters(instance, 0, below.data());
    // Area and sidewall, each at its threshold.
    double capacitance = 1e-12 * std::pow(0.5, -0.5) + 1e-12 * std::pow(0.5, -0.33);
    double current = currentAt(instance, threshold + dv); // a DC load: no charge moves
    EXPECT_LT(std::fabs(current), 1e-15);
    // Steps across the threshold by 2 dv, so the current is the moved charge divided by the step,
    // about 2.67 pF * 2 uV / 1 ns = 5.3 nA. A gap between the two charge formulas would appear
    // here divided by 1 ns.
    loadAt(instance, threshold + dv, device::transientLoad(step));
    EXPECT_NEAR(variable(instance, "ID"), capacitance * 2.0 * dv / step,
                capacitance * 2.0 * dv / step * 1e-3);
}

// A transient run starts from the charge at its initial solution: its first step at the same
// voltages moves no charge.
TEST_F(Diode, TransientStartsWithNoChargeMoving) {
    // CJO and TT together bring in both depletion and diffusion charge, so both must start from
    // the given solution.
    T_DeviceInstance *instance = diode(model(
        Params().named("IS", 1e-14, "1E-14").named("CJO", 1e-12, "1P").named("TT", 1e-8, "10N")));
    ASSERT_NE(instance, nullptr);
    std::vector<double> vt(device::unknowns(), 0.0);
    vt[1] = 0.6;
    // The reference is conduction alone; a transient ID equal to it means the charge current is
    // zero.
    double dc = currentAt(instance, 0.6);
    for (int16_t method : {METHOD_BACKWARD_EULER, METHOD_TRAP}) {
        // Setting the history again inside the loop gives each integration method its own fresh
        // start.
        ops().mAssignTemporalParameters(instance, 0, vt.data());
        TRANS_PARAM_BIM settings = device::transientLoad(1e-9);
        settings.method = method;
        loadAt(instance, 0.6, settings);
        EXPECT_NEAR(variable(instance, "ID"), dc, dc * 1e-12) << method;
        // The accepted point becomes the history.
        ops().mShiftTemporalParameters(instance);
        // A second step checks that the shifted history is at rest too. The trapezoidal rule also
        // uses the previous charge current, so a wrong value stored by the first step would appear
        // now.
        loadAt(instance, 0.6, settings);
        EXPECT_NEAR(variable(instance, "ID"), dc, dc * 1e-12) << method;
    }
}

TEST_F(Diode, SmallSignalStampAndCurrent) {
    T_DeviceInstance *instance =
        diode(model(Params().named("IS", 1e-14, "1E-14").named("CJO", 1e-12, "1P")),
              Params().named("M", 2.0, "2"));
    ASSERT_NE(instance, nullptr);
    // With a step of 1e20 s the charge current is negligible, so the load leaves the static
    // conductance and capacitance behind.
    loadAt(instance, 0.3, device::transientLoad(1e20)); // the operating point's last load
    double g = variable(instance, "GD");
    double c = variable(instance, "CD");
    // M doubles the capacitance: 2 pF / sqrt(1 - 0.3 / 0.8) is about 2.53 pF.
    EXPECT_NEAR(c, 2.0 * 1e-12 / std::sqrt(1.0 - 0.3 / 0.8), c * 1e-12);
    driver::Load ac(device::unknowns());
    ac.bim.mAnalysis = ANALYSIS_AC;
    ac.bim.omega = 1e9;
    ac.bim.mGminjunc = 1e-12;
    kernel_double::clearCells();
    ops().mLoadForAC(instance, &ac.bim);
    // The conductance g already contains M, while GMIN is added once for the whole instance.
    EXPECT_NEAR(kernel_double::cell(1, 1), g + 1e-12, g * 1e-12);
    EXPECT_NEAR(kernel_double::cell(1, 2), -(g + 1e-12), g * 1e-12);
    // The susceptance is omega C, about 2.5e-3 S here. The tolerance c * 1e-3 looks loose but is
    // about 2.5e-15 S, a relative 1e-12.
    EXPECT_NEAR(kernel_double::cellImaginary(1, 1), 1e9 * c, c * 1e-3);
    EXPECT_NEAR(kernel_double::cellImaginary(2, 1), -1e9 * c, c * 1e-3);

    // For the current call these arrays hold the solved complex node voltages: 0.3 - 0.1j on the
    // anode and 0.1 on the cathode, so the junction sees 0.2 - 0.1j.
    ac.ires[1] = 0.3;
    ac.jires[1] = -0.1;
    ac.ires[2] = 0.1;
    ops().mCurrentAC(instance, &ac.bim);
    double b = 1e9 * c;
    // The product (g + jb)(0.2 - 0.1j) has the real part 0.2 g + 0.1 b and the imaginary part 0.2
    // b - 0.1 g. GMIN is left out of the device current, and the tolerance is fine enough to
    // notice it.
    EXPECT_NEAR(head(instance)->mCurrent[0], g * 0.2 - b * (-0.1), g * 1e-9);
    EXPECT_NEAR(head(instance)->mCurrent[1], g * (-0.1) + b * 0.2, g * 1e-9);
}

// Shot and flicker noise of the junction current through the transfer to the output, the
// series resistor's thermal noise read from it, and input-referred values only with a gain.
TEST_F(Diode, NoiseOfTheJunctionAndTheSeriesResistor) {
    T_DeviceInstance *instance = diode(model(Params()
                                                 .named("IS", 1e-14, "1E-14")
                                                 .named("KF", 1e-16, "1E-16")
                                                 .named("AF", 1.2, "1.2")
                                                 .named("RS", 5.0, "5")),
                                       Params().named("M", 2.0, "2"));
    ASSERT_NE(instance, nullptr);
    // With RS given the junction starts at the internal net, so bias and transfer must be applied
    // there and not on node 1.
    int32_t anode = head(instance)->mHead.mNode1;
    std::vector<double> vt(device::unknowns(), 0.0);
    vt[anode] = 0.6;
    kernel_double::clearCells();
    mBench.load(instance, device::dcLoad(), vt);
    // The current of a single device, without M. Noise is worked out per device and multiplied
    // afterwards.
    double idc = 1e-14 * (std::exp(0.6 / kDiodeVt) - 1.0);

    driver::Load noise(device::unknowns());
    noise.bim.mAnalysis = ANALYSIS_NOISE;
    // One kilohertz as an angular frequency; flicker noise is divided by the 1e3 hertz, not by
    // omega.
    noise.bim.omega = 2.0 * M_PI * 1e3;
    // In a noise analysis the arrays hold the transfer from each node to the output. Between anode
    // and cathode it is (3 - 1) + 1j, whose squared magnitude is 4 + 1 = 5.
    noise.ires[anode] = 3.0;
    noise.jires[anode] = 1.0;
    noise.ires[2] = 1.0;
    ops().mComputeNoise(instance, &noise.bim);
    double transfer = 4.0 + 1.0;
    double shot = kDiodeTwoQ * idc * transfer;
    double flicker = 1e-16 * std::pow(idc, 1.2) * transfer / 1e3;
    // The noise powers of M equal devices add, so the single-device density is doubled. For
    // flicker this differs from putting the doubled current into the power law, which would give 2
    // to the 1.2, about 2.3.
    EXPECT_NEAR(noise.bim.mNoiseShot, 2.0 * shot, shot * 1e-9);
    EXPECT_NEAR(noise.bim.mNoiseFlicker, 2.0 * flicker, flicker * 1e-9);
    // The junction's total leaves out the series resistor, whose noise belongs to the R instance.
    EXPECT_NEAR(noise.bim.mNoiseTotal, 2.0 * (shot + flicker), shot * 1e-9);

    // Stands for what the resistor's own noise call would leave behind. The variables read it as a
    // power: ONOISE adds it under the root, and OTHN is sqrt(4e-18) = 2e-9.
    kernel_double::gResistors.front().mInstance->mNoise = 4e-18;
    double total = std::sqrt(4e-18 + 2.0 * (shot + flicker));
    EXPECT_NEAR(variable(instance, "ONOISE"), total, total * 1e-9);
    EXPECT_NEAR(variable(instance, "OTHN"), 2e-9, 1e-20);
    EXPECT_NEAR(variable(instance, "OSHN"), std::sqrt(2.0 * shot), 1e-20);
    // Until a gain is set, the input-referred values read 0 instead of dividing by zero.
    EXPECT_EQ(variable(instance, "INOISE"), 0.0);
    EXPECT_EQ(variable(instance, "ITHN"), 0.0);
    // The gain divides amplitudes, after the square root, so each input value is its output value
    // divided by 4.
    kernel_double::gNoiseGain = 4.0;
    EXPECT_NEAR(variable(instance, "INOISE"), total / 4.0, total * 1e-9);
    EXPECT_NEAR(variable(instance, "IFLN"), std::sqrt(2.0 * flicker) / 4.0, 1e-20);
}

TEST_F(Diode, InternalVariableNames) {
    T_DeviceModel *loaded = model();
    struct Name {
        const char *mName;
        int16_t mIndex;
    };
    // Names match without regard to case. NEXT_INDEX answers 14, one past the last variable, and
    // an unknown name answers -1.
    const Name names[] = {{"ID", 0},      {"gd", 1},      {"RS", 2},          {"RD", 3},
                          {"POWER", 4},   {"CD", 5},      {"OFLN", 6},        {"OTHN", 7},
                          {"OSHN", 8},    {"IFLN", 9},    {"ITHN", 10},       {"ISHN", 11},
                          {"ONOISE", 12}, {"INOISE", 13}, {"next_index", 14}, {"VD", -1}};
    for (const Name &name : names)
        EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, name.mName), name.mIndex) << name.mName;
    T_DeviceInstance *instance = diode(loaded);
    ASSERT_NE(instance, nullptr);
    // Index 14 is a count and not a quantity, and reading it as a value gives 0.
    EXPECT_EQ(ops().mGetInternalVariableValue(instance, 14, ANALYSIS_OP), 0.0);
    loadAt(instance, -30.0); // the conductance of a held exponential
    // The exponent at -30 V is near -1160, where exp underflows to zero. Held at -100 it leaves a
    // tiny conductance, so RD stays finite at about 7e55 ohm.
    double rd = kDiodeVt / (1e-14 * std::exp(-100.0));
    EXPECT_NEAR(variable(instance, "RD"), rd, rd * 1e-12);
}

TEST_F(Diode, OperatingPointListing) {
    T_DeviceInstance *instance =
        diode(model(Params()
                        .named("IS", 1e-14, "1E-14")
                        .named("CJO", 1e-12, "1P")
                        .named("ISW", 1e-15, "1F")),
              Params().named("AREA", 2.0, "2").named("PJ", 3.0, "3").named("M", 2.0, "2"));
    ASSERT_NE(instance, nullptr);
    // The listing's current and capacitance are compared with the variables of this load.
    loadAt(instance, 0.5);
    std::string header = "D1 (DM, multiplicity = 2)\n";
    char first[256];
    char second[256];
    double current = variable(instance, "ID");
    // Saturation current of one device: area 2 * 1e-14 plus perimeter 3 * 1e-15, that is 2.3e-14
    // without M.
    double isat = 2e-14 + 3e-15;
    // CD covers the whole instance while CAP is printed per device, hence the division by the
    // multiplicity. The current is printed undivided.
    double cap = variable(instance, "CD") / 2.0;
    snprintf(first, sizeof first, "  IS   =%13.5e,  VC     =%13.5e,  CAP  =%13.5e\n", current, 0.5,
             cap);
    snprintf(second, sizeof second, "  PB(T)=%13.5e,  PHP(T) =%13.5e,  ISAT =%13.5e\n", 0.8, 0.8,
             isat);
    char brief[256];
    snprintf(brief, sizeof brief, "  IS   =%13.5e,  ISAT   =%13.5e,  CAP    =%13.5e\n", current,
             isat, cap);
    // Mode 0 prints the header alone, 1 adds the operating point, 2 is a one-line summary, and 3
    // puts geometry and capacitance parameters before the lines of mode 1. CJ(T) is the card's
    // value per unit area, not scaled by the area of 2.
    EXPECT_EQ(listing(instance, 0.5, 0), header);
    EXPECT_EQ(listing(instance, 0.5, 1), header + first + second);
    EXPECT_EQ(listing(instance, 0.5, 2), header + brief);
    EXPECT_EQ(listing(instance, 0.5, 3), header +
                                             "  AREA =  2.00000e+00,  PERI   =  3.00000e+00\n"
                                             "  CJ(T)=  1.00000e-12,  CJSW(T)=  0.00000e+00\n"
                                             "  MJ(T)=  5.00000e-01,  MJSW(T)=  3.30000e-01\n" +
                                             first + second);
}

TEST_F(Diode, ModelDumpShowsTheCardValues) {
    // TNOM must come out as written on the card. TLEV 2 is given so that the dump shows the gap
    // default it brings, EG = 1.16.
    T_DeviceModel *loaded =
        model(Params().named("TNOM", 50.0, "50").named("BV", 6.0, "6").named("TLEV", 2.0, "2"));
    ASSERT_NE(loaded, nullptr);
    mReport.clear();
    ops().mDumpModel(loaded);
    EXPECT_EQ(mReport.text(),
              "Model: DM, Type: D\n\n"
              " DC parameters\n"
              "   IS      =  1.00000e-14,  ISW     =  0.00000e+00,  RS      =  0.00000e+00\n"
              "   TF      =  0.00000e+00,  BV      =  6.00000e+00,  IBV     =  1.00000e-03\n"
              "   EG      =  1.16000e+00,  GAP1    =  7.02000e-04,  GAP2    =  1.10800e+03\n"
              " C-V parameters\n"
              "   CJ      =  0.00000e+00,  VJ      =  8.00000e-01,  MJ      =  5.00000e-01\n"
              "   CJSW    =  0.00000e+00,  MJSW    =  3.30000e-01,  N       =  1.00000e+00\n"
              "   FC      =  5.00000e-01,  FCS     =  5.00000e-01\n"
              " Temperature Parameters\n"
              "   TNOM    =  5.00000e+01,  XTI     =  3.00000e+00\n"
              "   TLEV    =  2.00000e+00,  TLEVC   =  0.00000e+00\n"
              "   CTA     =  0.00000e+00,  CTP     =  0.00000e+00\n"
              "   TTT1    =  0.00000e+00,  TTT2    =  0.00000e+00\n"
              "   TM1     =  0.00000e+00,  TM2     =  0.00000e+00\n"
              "   TPB     =  0.00000e+00,  TPHP    =  0.00000e+00\n"
              " Flicker Noise Parameters\n"
              "   AF      =  1.00000e+00,  KF      =  0.00000e+00\n"
              "\n");
}

// ngspice's junction diode follows the same equations, solved here to tight tolerances: the
// current of every point of a DC sweep through RS, BV and IBV at the junction voltage, and the
// capacitance at a forward bias. ngspice's Boltzmann constant differs in the fifth digit, it
// adds its GMIN across the junction, and in breakdown it leaves out the forward part (-IS).
TEST_F(Diode, AgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    // The sweep from -5.4 V to 0.8 V covers breakdown, the blocking region and forward conduction
    // limited by RS. In steps of 0.05 V it gives about 125 points, so the check for more than 100
    // rows catches a cut-off run.
    std::string output =
        ngspice::runDeck("* diode against its reference\n"
                         "V1 1 0 DC 0.7\n"
                         "D1 1 0 DM\n"
                         ".MODEL DM D IS=1e-14 RS=10 CJO=2p VJ=0.7 M=0.4 BV=5 IBV=1m TT=1n\n"
                         ".options reltol=1e-6 abstol=1e-15 vntol=1e-9\n"
                         ".control\nset numdgt=12\nop\nprint v(1) @d1[id] @d1[cd]\n"
                         "dc V1 -5.4 0.8 0.05\nprint v(1) i(v1)\n.endc\n.end\n");
    T_DeviceInstance *instance = diode(model(Params()
                                                 .named("IS", 1e-14, "1E-14")
                                                 .named("RS", 10.0, "10")
                                                 .named("CJO", 2e-12, "2P")
                                                 .named("VJ", 0.7, "0.7")
                                                 .named("M", 0.4, "0.4")
                                                 .named("BV", 5.0, "5")
                                                 .named("IBV", 1e-3, "1M")
                                                 .named("TT", 1e-9, "1N")));
    ASSERT_NE(instance, nullptr);
    const double gmin = 1e-12;
    auto rows = ngspice::rows(output);
    ASSERT_GT(rows.size(), 100u);
    for (const auto &row : rows) {
        double v = row[1];
        // SPICE counts a source's current as flowing into its positive terminal, so the diode
        // current is its negative.
        double id = -row[2];
        // Takes the drop over the 10 ohm off the source voltage; the instance is then loaded
        // directly at its internal anode and no circuit has to be solved.
        double vd = v - id * 10.0;
        // Removes the GMIN current that ngspice includes. At -3 V that is -3e-12 A, hundreds of
        // times the saturation current.
        double junction = id - gmin * vd;
        double ours = currentAt(instance, vd);
        // The relative part allows for the differing Boltzmann constants, and the absolute part
        // covers the missing -IS of 1e-14 A where the currents are tiny.
        EXPECT_NEAR(ours, junction, 2e-3 * std::fabs(junction) + 2e-14) << "V = " << v;
    }
    double id = ngspice::scalar(output, "@d1[id]");
    // The operating point is solved for 0.7 V at the source, so the junction voltage is again
    // found by subtracting the RS drop.
    double vd = 0.7 - id * 10.0;
    loadAt(instance, vd, device::transientLoad(1e20));
    // At this bias CD joins depletion capacitance with the diffusion part from TT, so both are
    // compared at once.
    EXPECT_NEAR(variable(instance, "CD"), ngspice::scalar(output, "@d1[cd]"),
                2e-3 * ngspice::scalar(output, "@d1[cd]"));
}

} // namespace
