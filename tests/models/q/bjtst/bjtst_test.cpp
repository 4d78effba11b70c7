// The BJTST plug-in through the kernel's operation table: the card's table with its ranges and
// temperature laws, a hand-computed table of currents, stamps against the derivatives of the
// currents, instances and series resistors, the load, noise and reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "models/q/bipolar_fixture.h"

namespace {

using driver::kBipolarNodes;
using driver::Params;

// Thermal voltage kT/q in volts, the last factor being the reciprocal of the electron charge. It
// comes to about 0.02586 V, the value the currents worked out by hand below rest on.
constexpr double kBjtstVt = 1.3806226e-23 * driver::kRoom * 6.241449993689894e18;

class Bjtst : public driver::BipolarTest {
protected:
    Bjtst() : BipolarTest("BJTST") {}
};

// A dump line: the name, the card's value, the name again and the value in effect.
std::string dumpLine(const char *inName, double inCard, double inEffective) {
    // With names of up to ten characters a line takes 52 characters, so the buffer has room to
    // spare.
    char line[128];
    // The widths and the W before the second name must match the plug-in's dump character for
    // character, because the tests search for the whole line as a substring. The padding and the
    // final newline keep a short name or a value from matching part of another line.
    snprintf(line, sizeof line, " %10s %13.3e W%10s %13.3e\n", inName, inCard, inName, inEffective);
    return line;
}

TEST_F(Bjtst, DefaultCardAtItsMeasurementTemperature) {
    T_DeviceModel *m = model();
    ASSERT_NE(m, nullptr);
    // The second column holds values in effect at a temperature, so the model is initialised
    // before it is dumped.
    ops().mInitModel(m, driver::kRoom);
    std::string text = dump(m);
    // The dump begins with a newline, so the search starts at index 1 to find the end of the
    // heading. Adding 2 takes in that newline and the blank line after it.
    EXPECT_EQ(text.substr(0, text.find('\n', 1) + 2), "\nModel name: QN, ST model, Type: NPN\n\n");
    // Three newlines belong to the heading checked above, the other 80 to the parameter lines, one
    // each.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 80);
    // A card column of -999 goes with a value that is derived when the card leaves it out. ISF,
    // for example, becomes IS / BF = 1e-16 / 100 = 1e-18.
    for (const std::string &line :
         {dumpLine("IS", 1e-16, 1e-16), dumpLine("VAF", 0.0, 0.0), dumpLine("ISF", -999.0, 1e-18),
          dumpLine("ISR", -999.0, 1e-16), dumpLine("ISN", -999.0, 1e-16),
          dumpLine("NBF", -999.0, 1.0), dumpLine("NBR", -999.0, 1.0), dumpLine("RBM", -999.0, 0.0),
          dumpLine("VJE", 0.75, 0.75), dumpLine("CJE", 0.0, 0.0), dumpLine("NOSOFT", 1.0, 1.0),
          dumpLine("EPSCHN", 1e-10, 1e-10)})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
}

TEST_F(Bjtst, CardRangesInversesAndDefaultsInEffect) {
    // A card to build, the dump lines it must lead to and the warnings it must raise. An empty
    // mReport stands for a card that raises no warning.
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::vector<std::string> mDumped;
        std::string mReport;
    };
    // Several values in effect differ from the card by design. IKF is kept as its inverse, so 0.1
    // A shows as 10, and giving it turns NOSOFT from 1 to -1. A zero that cannot be used is
    // replaced by the default, after the range warning where the range excludes zero, so the order
    // of the expected messages matters.
    const Case cases[] = {
        {"a default outside its own range",
         [](Params &p) { p.named("EPSCHN", 1e-10, "1e-10"); },
         {},
         "WARNING: ST model (BJT): invalid value for parameter 'EPSCHN' (min = 1e+09, max = "
         "1e+11)\n"},
        {"RC of -1 is the quasi-saturation resistance",
         [](Params &p) { p.named("RC", -1.0, "-1"); },
         {dumpLine("RC", -1.0, -1.0)},
         ""},
        {"RC of -2 is kept with a warning",
         [](Params &p) { p.named("RC", -2.0, "-2"); },
         {dumpLine("RC", -2.0, -2.0)},
         "WARNING: ST model (BJT): invalid value for parameter 'RC' (min = -1, max = 1e+06)\n"},
        {"an inverse and the knee switch",
         [](Params &p) { p.named("IKF", 0.1, "0.1"); },
         {dumpLine("IKF", 0.1, 10.0), dumpLine("NOSOFT", 1.0, -1.0)},
         ""},
        {"RBM never above RB",
         [](Params &p) { p.named("RB", 2.0, "2").named("RBM", 5.0, "5"); },
         {dumpLine("RBM", 5.0, 2.0)},
         ""},
        {"TNOM is accepted and changes nothing",
         [](Params &p) { p.named("TNOM", 50.0, "50"); },
         {dumpLine("IS", 1e-16, 1e-16)},
         ""},
        {"IMAXJUNC has its range too",
         [](Params &p) { p.named("IMAXJUNC", 2000.0, "2000"); },
         {},
         "WARNING: ST model (BJT): invalid value for parameter 'IMAXJUNC' (min = 0, max = "
         "1000)\n"},
        {"transit-time terms",
         [](Params &p) {
             // VTF is kept as 1 / (1.44 VTF), here 1 / 2.88. PTF is turned from degrees into a
             // delay by TF: 1e-9 s times 30 degrees in radians gives about 5.24e-10 s, which is
             // why TF is given too.
             p.named("VTF", 2.0, "2").named("TF", 1e-9, "1n").named("PTF", 30.0, "30");
         },
         {dumpLine("VTF", 2.0, 1.0 / 2.88), dumpLine("PTF", 30.0, 1e-9 * 30.0 * M_PI / 180.0)},
         ""},
        {"unknown keywords",
         [](Params &p) { p.named("FOO", 1.0, "1").add(PARAM_NAME, "BF", "HIGH"); },
         {},
         "WARNING: .MODEL QN unsupported parameter 'FOO' ignored\n"
         "WARNING: .MODEL QN unexpected parameter 'BF=HIGH' ignored\n"},
        {"a gain of 0 cannot derive ISF",
         [](Params &p) { p.named("BF", 0.0, "0"); },
         {dumpLine("ISF", -999.0, 1e-18)},
         "WARNING: BF parameter in .MODEL QN statement is 0. BF set to the default value of "
         "100\n"},
        {"with ISF given the gain is not needed",
         [](Params &p) { p.named("BF", 0.0, "0").named("ISF", 1e-17, "1e-17"); },
         {dumpLine("ISF", 1e-17, 1e-17)},
         ""},
        {"a smoothing constant of 0",
         [](Params &p) { p.named("RP", 0.0, "0").named("IKF", 1e-3, "1m"); },
         {dumpLine("RP", 0.0, 1e-3)},
         "WARNING: ST model (BJT): invalid value for parameter 'RP' (min = 1e-12, max = 1000)\n"
         "WARNING: RP parameter in .MODEL QN statement is 0. RP set to the default value of "
         "0.001\n"},
        {"a junction potential of 0",
         [](Params &p) { p.named("VJC", 0.0, "0").named("CJC", 1e-12, "1p"); },
         {dumpLine("VJC", 0.0, 0.75), dumpLine("CJC", 1e-12, 1e-12)},
         "WARNING: ST model (BJT): invalid value for parameter 'VJC' (min = 1e-06, max = 10)\n"
         "WARNING: VJC parameter in .MODEL QN statement is 0. VJC set to the default value of "
         "0.75\n"},
    };
    for (const Case &c : cases) {
        // Names the failing case in the output, as the checks run in a shared helper.
        SCOPED_TRACE(c.mWhat);
        Params card;
        c.mCard(card);
        expectCard(card, c.mReport, c.mDumped);
    }
}

// TMEAS is the nominal temperature: the saturation currents scale away from it, at
// T = TMEAS they do not.
TEST_F(Bjtst, MeasurementTemperatureAndGap) {
    // Reads the saturation current in effect out of the text dump, so the result carries only the
    // four significant digits printed there.
    auto saturationAt = [&](Params inCard, double inKelvin) {
        T_DeviceModel *m = model(inCard);
        ops().mInitModel(m, inKelvin);
        std::string text = dump(m);
        // The padding before the name and the space after it keep ISF, ISR and the like from
        // matching. The first hit is the card column of the IS line.
        size_t at = text.find("        IS ");
        double card = 0.0;
        double effective = 0.0;
        // Skips the first name, reads the card's value, steps over the W and the second name, then
        // reads the value in effect.
        sscanf(text.c_str() + at, " %*s %lf W%*s %lf", &card, &effective);
        return effective;
    };
    // TMEAS is in degrees Celsius, while the model is initialised in kelvin, hence the 273.15.
    EXPECT_DOUBLE_EQ(saturationAt(Params().named("TMEAS", 50.0, "50"), 273.15 + 50.0), 1e-16);
    double hot = saturationAt(Params(), 273.15 + 50.0);
    EXPECT_GT(hot, 1e-16 * 10.0);
    // A given gap replaces the gap law: at T the factor is ratio^XTI exp(EG (1/vt(Tm) - 1/vt)).
    double t = 273.15 + 50.0;
    // From 300.15 K to 323.15 K the ratio is 1.0766. Its cube gives 1.248 and the gap term about
    // 21.2, so the current grows some 26.5 times, to about 2.65e-15 A.
    double ratio = t / driver::kRoom;
    double vtT = kBjtstVt * ratio;
    double expected = 1e-16 * std::pow(ratio, 3.0) * std::exp(1.11 / kBjtstVt - 1.11 / vtT);
    // The tolerance of 0.2 % covers the rounding of the printed value.
    EXPECT_NEAR(saturationAt(Params().named("EG", 1.11, "1.11"), t), expected, expected * 2e-3);
}

// IC and IB worked out by hand from the equations for a few cards and biases.
TEST_F(Bjtst, HandComputedCurrents) {
    // Junction voltages in the NPN sense with the collector and base currents they must give. The
    // PNP run flips the signs of both.
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        double mVbe, mVbc;
        double mIc, mIb;
    };
    // Some of these can be checked quickly. With both Early voltages the current is multiplied by
    // 1 + 2/50 - 0.7/20 = 1.005. At the knee the ideal 2.71 mA over 1 mA gives a base charge of (1
    // + sqrt(1 + 4 * 2.71)) / 2 = 2.22, leaving 1.22 mA. At 3 V the exponent would be 116, and
    // holding it at 85 gives 1e-16 * exp(85) = 8.2e20 A. In avalanche the generated current leaves
    // through the base, which makes IB negative while IC + IB stays near 1.2e-6 A.
    const Case cases[] = {
        {"forward active", [](Params &) {}, 0.7, -4.3, 5.6746834464301066e-05,
         5.674683445410109e-07},
        {"both Early voltages",
         [](Params &p) { p.named("VAF", 50.0, "50").named("VAR", 20.0, "20"); }, 0.7, -2.0,
         5.703056863662208e-05, 5.674683445410109e-07},
        {"forward knee", [](Params &p) { p.named("IKF", 1e-3, "1m"); }, 0.8, -2.0,
         0.0012206588699097047, 2.7106669465884433e-05},
        {"base currents of their own",
         [](Params &p) {
             p.named("ISF", 1e-17, "")
                 .named("ISR", 5e-16, "")
                 .named("ISN", 2e-16, "")
                 .named("BR", 2.0, "2");
         },
         0.65, -1.0, 8.210590267610561e-06, 8.210590261910562e-07},
        {"reverse active", [](Params &p) { p.named("BR", 2.0, "2"); }, -3.0, 0.68,
         -3.9283121944385684e-05, 1.3094373981427563e-05},
        {"leakage", [](Params &p) { p.named("ISE", 1e-14, "").named("ISC", 1e-13, ""); }, 0.5, -1.0,
         2.4869917698699155e-08, 4.203301941805521e-09},
        {"exponent held at 85", [](Params &) {}, 3.0, -1.0, 8.223012714622913e+20,
         8.223012714622914e+18},
        {"collector avalanche continued linearly",
         [](Params &p) { p.named("BVC", 10.0, "10").named("MF", 4.0, "4"); }, 0.6, -12.0,
         4.982442388191717e-06, -3.7825881390361525e-06},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params card;
        c.mCard(card);
        // Mirrored voltages must give mirrored currents, so each case also checks the sign
        // handling of the PNP.
        for (int16_t polarity : {1, -1}) {
            SCOPED_TRACE(polarity);
            T_DeviceInstance *q = transistor(card, Params(), polarity);
            ASSERT_NE(q, nullptr);
            // Nodes run substrate, collector, base, emitter. With the emitter grounded the
            // collector sits at VBE - VBC, for example 0.7 + 4.3 = 5 V.
            std::vector<double> v = {0.0, polarity * (c.mVbe - c.mVbc), polarity * c.mVbe, 0.0};
            ops().mCurrent(q, v.data());
            EXPECT_NEAR(variable(q, "IC"), polarity * c.mIc, std::fabs(c.mIc) * 1e-12);
            EXPECT_NEAR(variable(q, "IB"), polarity * c.mIb, std::fabs(c.mIb) * 1e-12);
        }
    }
    // Far in reverse each junction carries its saturation current exactly, with the
    // conductance Isat / |v|.
    T_DeviceInstance *q = transistor(Params());
    // Just past the limit of five thermal voltages, about -0.129 V. Collector and emitter are both
    // at 0, so both junctions see the same reverse voltage and the transport current between them
    // cancels.
    double reverse = -5.0 * kBjtstVt - 1e-9;
    std::vector<double> v = {0.0, 0.0, reverse, 0.0};
    ops().mCurrent(q, v.data());
    // What remains at the collector is the reverse base current IS / BR = 1e-16 A alone. The base
    // supplies that and IS / BF = 1e-18 A with the opposite sign. The comparison is exact because
    // no exponential is left in the result.
    EXPECT_EQ(variable(q, "IC"), 1e-16);
    EXPECT_EQ(variable(q, "IB"), -1e-18 - 1e-16);
    EXPECT_DOUBLE_EQ(variable(q, "GPI"), 1e-18 / -reverse);
}

TEST_F(Bjtst, StampsAreTheDerivativesOfTheCurrents) {
    // Each entry gives a card, the polarity and the collector, base and emitter voltages. The
    // entries are chosen so that different branches of the current equations are active, since
    // each branch has derivatives of its own.
    expectStampsAreDerivatives(
        Params(),
        {
            {"forward active with Early voltages and leakage",
             [](Params &p) {
                 p.named("VAF", 50.0, "50")
                     .named("VAR", 10.0, "10")
                     .named("ISE", 1e-14, "")
                     .named("BR", 2.0, "2");
             },
             1, 3.0, 0.7, 0.0},
            {"knee in soft mode without quasi-saturation",
             [](Params &p) {
                 // RW is left out here, which separates the derivatives of the knee from those of
                 // the quasi-saturation in the next two cases.
                 p.named("IKF", 1e-3, "1m").named("IKR", 1e-4, "").named("VAF", 40.0, "40");
             },
             1, 2.0, 0.82, 0.0},
            {"quasi-saturation",
             [](Params &p) {
                 // The base-collector junction is forward biased by 0.5 V here, while the next
                 // case has it reversed by 1.25 V, so the same terms are checked on both sides.
                 p.named("IKF", 1e-3, "")
                     .named("RW", 50.0, "")
                     .named("VRP", 0.1, "")
                     .named("RP", 1e-3, "");
             },
             1, 0.3, 0.8, 0.0},
            {"quasi-saturation in forward active",
             [](Params &p) {
                 p.named("IKF", 1e-3, "")
                     .named("RW", 5.0, "")
                     .named("VRP", 1.0, "")
                     .named("RP", 1e-2, "");
             },
             1, 2.0, 0.75, 0.0},
            {"saturation", [](Params &p) { p.named("ISC", 1e-13, "").named("NC", 2.0, "2"); }, 1,
             0.1, 0.75, 0.0},
            {"collector avalanche",
             [](Params &p) {
                 // The base-collector junction is reversed by 7.35 V, short of BVC. The next case
                 // reverses it by 10.35 V, past BVC.
                 p.named("BVC", 10.0, "10").named("MF", 3.0, "3").named("AVC", 0.5, "");
             },
             1, 8.0, 0.65, 0.0},
            {"collector avalanche, linear part",
             [](Params &p) { p.named("BVC", 10.0, "10").named("MF", 3.0, "3"); }, 1, 11.0, 0.65,
             0.0},
            // Both junctions slightly reversed, above the -5 N vt where the reverse currents are
            // held constant with a conductance that is not their slope.
            {"emitter avalanche",
             [](Params &p) {
                 // Both junctions sit at -0.1 V, inside the limit of about -0.129 V. The large
                 // saturation currents make the reverse currents big enough for their slopes to
                 // show, and the low BVE makes avalanche matter at so small a voltage.
                 p.named("IS", 1e-9, "")
                     .named("BF", 1.0, "1")
                     .named("ISE", 1e-8, "")
                     .named("BVE", 0.2, "0.2")
                     .named("MR", 2.0, "2")
                     .named("AVE", 0.3, "");
             },
             1, 0.0, -0.1, 0.0},
            {"PNP", [](Params &p) { p.named("VAF", 50.0, "50").named("IKF", 1e-3, "1m"); }, -1,
             -3.0, -0.72, 0.0},
        });
}

// The soft knee raises the base charge where the collector current crowds the knee and the
// base-collector junction nears VJJ; without RW it does nothing.
TEST_F(Bjtst, QuasiSaturationLowersTheCollectorCurrent) {
    // Captured by reference below, so assigning it changes the bias of the calls that follow.
    double collectorVoltage = 0.0;
    auto collectorCurrent = [&](double inRw) {
        // Every call builds a new transistor, and only RW differs between the two cards compared.
        T_DeviceInstance *q = transistor(Params()
                                             .named("IKF", 1e-3, "")
                                             .named("RW", inRw, "")
                                             .named("VRP", 0.1, "")
                                             .named("RP", 1e-3, ""));
        std::vector<double> v = {0.0, collectorVoltage, 0.8, 0.0};
        ops().mCurrent(q, v.data());
        return variable(q, "IC");
    };
    // Far from VJJ the factor stays 1; with the base-collector junction at 0.75 V it is not.
    collectorVoltage = 1.0;
    // The base-collector junction is at 0.8 - 1.0 = -0.2 V here.
    EXPECT_NEAR(collectorCurrent(50.0), collectorCurrent(0.0), collectorCurrent(0.0) * 1e-6);
    collectorVoltage = 0.05;
    double plain = collectorCurrent(0.0);
    double soft = collectorCurrent(50.0);
    // Asks for a drop of more than a tenth, so a factor that merely drifts from 1 does not pass.
    EXPECT_LT(soft, 0.9 * plain);
    EXPECT_GT(soft, 0.0);
}

TEST_F(Bjtst, InstanceLinesAndSeriesResistors) {
    T_DeviceModel *m = model(Params().named("RC", 12.0, "12").named("RE", 3.0, "3"));
    // The first bare value is the area. The second has no parameter left to fill and is only
    // warned about.
    T_DeviceInstance *q = create(m, Params().value(2.0, "2").value(3.0, "3"), kBipolarNodes);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<T_BipolarInstanceHead *>(q)->mArea, 2.0);
    EXPECT_EQ(report(),
              "WARNING: Q1: unexpected instance parameter '3' ignored (area already specified)\n");
    // Cleared so that the next comparison sees the messages of Q2 alone.
    mReport.clear();
    T_DeviceInstance *q2 =
        create(m, Params().named("AREA", 2.0, "2").named("AREA", 3.0, "3").named("M", 2.0, "2"),
               std::array<int32_t, 4>{4, 5, 6, 0}, 3.0, "Q2");
    ASSERT_NE(q2, nullptr);
    EXPECT_EQ(report(), "WARNING: Q2: unexpected instance parameter 'AREA=3' ignored (area "
                        "already specified)\n");
    EXPECT_EQ(reinterpret_cast<T_BipolarInstanceHead *>(q2)->mM, 6.0);
    const kernel_double::SeriesResistors::Made *rc = nullptr;
    for (const auto &made : mSeries->made())
        if (made.mName == "RC$Q2")
            rc = &made;
    ASSERT_NE(rc, nullptr);
    // Area and multiplicity both divide the resistance: 12 / (2 * 6) = 1 ohm.
    EXPECT_DOUBLE_EQ(rc->mOhms, 12.0 / (2.0 * 6.0));
    // Without RB there is no base net: the external base is the base.
    EXPECT_EQ(kernel_double::gNets, (std::vector<std::string>{"C$Q1", "E$Q1", "C$Q2", "E$Q2"}));
    ASSERT_EQ(ops().mSMLink(q), 1);
    // A negative RC still makes a resistor the resistor plug-in takes; the evaluation then
    // writes what the quasi-saturation resistance gives (here nothing: RCS is 0).
    T_DeviceInstance *q3 = create(model(Params().named("RC", -1.0, "-1"), 1, "QS"), Params(),
                                  std::array<int32_t, 4>{7, 8, 9, 0}, 1.0, "Q3");
    ASSERT_NE(q3, nullptr);
    EXPECT_TRUE(kernel_double::gConnects.empty());
    ASSERT_EQ(ops().mSMLink(q3), 1);
    // Sized after the instances are created, because their series resistors add internal nets to
    // the unknowns.
    driver::Load load(device::unknowns());
    ops().mBim(q3, &load.bim);
    EXPECT_EQ(reinterpret_cast<T_ResistorInstanceHead *>(mSeries->find("RC$Q3"))->mConductanceT,
              0.0);
    // The report still gives the card's value, not the resistance used in the evaluation.
    EXPECT_EQ(variable(q3, "RC"), -1.0);
}

// gmin acts between base and emitter and base and collector, times M when asked.
TEST_F(Bjtst, MinimumConductanceOfTheJunctions) {
    T_DeviceInstance *q = transistor(Params(), Params().named("M", 4.0, "4"));
    ASSERT_EQ(ops().mSMLink(q), 1);
    driver::Load off(4);
    // A baseline without gmin at zero bias, so that the differences below contain nothing but
    // gmin. The cells are read before the second load.
    off.bim.mGminjunc = 0.0;
    loadAt(q, off, {0.0, 0.0, 0.0});
    double bb = kernel_double::cell(2, 2);
    double be = kernel_double::cell(2, 3);
    double ce = kernel_double::cell(1, 3);
    driver::Load on(4);
    on.bim.mGminjunc = 1e-12;
    on.bim.mGminUseMultiplicity = 1;
    loadAt(q, on, {0.0, 0.0, 0.0});
    // The base touches both junctions, so its diagonal gains 2 * 4 * 1e-12 S, while the
    // base-emitter cell gains one junction's -4e-12 S. No gmin joins collector and emitter, so
    // that cell must be unchanged to the last bit.
    EXPECT_NEAR(kernel_double::cell(2, 2) - bb, 8e-12, 1e-24);
    EXPECT_NEAR(kernel_double::cell(2, 3) - be, -4e-12, 1e-24);
    EXPECT_EQ(kernel_double::cell(1, 3), ce);
}

// The series resistors' thermal noise is theirs to count: the transistor reports it but adds
// only its own noise to the totals.
TEST_F(Bjtst, ResistorNoiseCountedOnce) {
    T_DeviceInstance *q = transistor(Params().named("RB", 100.0, "100").named("KF", 1e-16, ""));
    ASSERT_EQ(ops().mSMLink(q), 1);
    T_DeviceInstance *rb = mSeries->find("RB$Q1");
    int32_t base = reinterpret_cast<T_FourNodeInstance *>(q)->mNodes[1]; // the internal net
    // RB has created an internal base net, so the vectors must reach beyond the four outer nodes.
    driver::Load load(device::unknowns());
    load.vt[1] = 3.0;
    load.vt[base] = 0.7;
    // The noise depends on the currents at the operating point, so the device is evaluated before
    // the noise is computed.
    ops().mBim(q, &load.bim);
    load.bim.omega = 2.0 * M_PI * 1e3;
    // 4kT, with 5.5224904e-23 being four times the Boltzmann constant.
    load.bim.mFourKT = 5.5224904e-23 * driver::kRoom;
    std::fill(load.ires.begin(), load.ires.end(), 0.0);
    // For noise ires holds the transfer from each node to the output. A noise current counts with
    // the square of the difference between its two nodes, so the collector shot noise, between -3
    // at the collector and 0 at the emitter, gets the factor 9.
    load.ires[base] = 1.0;
    load.ires[1] = -3.0;
    // The resistor goes first: its noise is already in the total when the transistor runs, and the
    // transistor reports that same figure as RBTHN.
    mSeries->ops().mComputeNoise(rb, &load.bim);
    double resistor = load.bim.mNoiseTotal;
    ops().mComputeNoise(q, &load.bim);
    double own = variable(q, "IBSHN") + variable(q, "ICSHN") + variable(q, "IBFLN");
    EXPECT_NEAR(load.bim.mNoiseTotal, resistor + own, (resistor + own) * 1e-12);
    EXPECT_EQ(variable(q, "RBTHN"), reinterpret_cast<T_ResistorInstanceHead *>(rb)->mNoise);
    // Shot noise is 2 q IC, with 3.2043836e-19 being twice the electron charge, times the squared
    // transfer of 9.
    EXPECT_NEAR(variable(q, "ICSHN"), 3.2043836e-19 * variable(q, "IC") * 9.0,
                3.2043836e-19 * variable(q, "IC") * 9.0 * 1e-12);
    EXPECT_NEAR(variable(q, "ONOISE"), std::sqrt(resistor + own), 1e-12 * std::sqrt(resistor));
}

// A lateral PNP has no collector-substrate capacitance; its substrate capacitance sits at the
// base and carries current in the time domain only. XJBC = 1 leaves nothing outside.
TEST_F(Bjtst, CapacitancesByOrientation) {
    Params card = Params().named("CJS", 1e-12, "1p").named("CJC", 2e-12, "2p");
    T_DeviceInstance *lateral = transistor(card, Params(), -1);
    ASSERT_EQ(ops().mSMLink(lateral), 1);
    driver::Load load(4);
    loadAt(lateral, load, {-2.0, -0.7, 0.0});
    EXPECT_EQ(variable(lateral, "CSC"), 0.0);
    EXPECT_EQ(variable(lateral, "CBCX"), 0.0);
    EXPECT_EQ(load.ires[0], 0.0);
    // Stores the state at a base voltage of -0.7 V as the previous time point. Without it the step
    // to -0.6 V would have no starting charge to be measured from.
    ops().mAssignTemporalParameters(lateral, 0, load.vt.data());
    load.bim.mTimeDomain = 1;
    load.bim.method = METHOD_BACKWARD_EULER;
    load.bim.h_prime = 1e-9;
    load.vtReact = load.vt;
    loadAt(lateral, load, {-2.0, -0.6, 0.0}); // the base moves by 0.1 V against the substrate
    EXPECT_LT(load.ires[0], 0.0);
    // With backward Euler the capacitance acts as a conductance, found on the substrate diagonal.
    // The base rises by 0.1 V while the substrate stays at 0, so the substrate current is minus
    // that conductance times 0.1 V.
    EXPECT_NEAR(load.ires[0], -0.1 * kernel_double::cell(0, 0), 1e-16);

    T_DeviceInstance *vertical = transistor(card, Params(), 1);
    driver::Load rest(4);
    ASSERT_EQ(ops().mSMLink(vertical), 1);
    loadAt(vertical, rest, {2.0, 0.0, 0.0});
    double vsc = -2.0;
    // The grading exponent is 0 here, so the bias factor is 1 and the full 1e-12 F remains at -2
    // V.
    EXPECT_NEAR(variable(vertical, "CSC"), 1e-12 * std::pow(1.0 - vsc / 0.75, 0.0), 1e-24);
}

// With the trapezoidal method a constant voltage makes each companion current alternate.
TEST_F(Bjtst, TrapezoidalCompanionAlternates) {
    // CJE is given so that the base-emitter junction has a depletion capacitance to form a
    // companion.
    expectCompanionsAlternate(transistor(Params().named("CJE", 1e-12, "1p")));
}

TEST_F(Bjtst, NamesListingAndVersion) {
    T_DeviceModel *m = model();
    // The next free index is one past the last name, IBFLNV at 36. Names the plug-in does not know
    // give -1.
    EXPECT_EQ(ops().mGetInternalVariableIndex(m, "next_index"), 37);
    EXPECT_EQ(ops().mGetInternalVariableIndex(m, "VBE"), -1);
    EXPECT_EQ(ops().mGetInternalVariableIndex(m, "LOGFT"), -1);
    EXPECT_EQ(ops().mGetInternalVariableIndex(m, "RBTHN"), 25);
    EXPECT_EQ(ops().mGetInternalVariableIndex(m, "IBFLNV"), 36);
    T_DeviceInstance *q = create(m, Params(), kBipolarNodes);
    std::vector<double> vt = {0.0, 5.0, 0.7, 0.0};
    ops().mCurrent(q, vt.data());
    EXPECT_EQ(ops().mGetInternalVariableValue(q, 1, ANALYSIS_OP), variable(q, "IC"));
    EXPECT_EQ(variable(q, "RS"), 0.0);
    mReport.clear();
    // The last argument selects the form of the listing: 2 prints the heading line alone, 1 the
    // full seven lines.
    ops().mOutputOpInfo(q, vt.data(), 2);
    EXPECT_EQ(report(), "Q1 (QN, type NPN, model BJT, multiplicity = 1):\n");
    mReport.clear();
    ops().mOutputOpInfo(q, vt.data(), 1);
    std::string listing = report();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 7);
    // VBC follows from the node voltages as 0.7 - 5 = -4.3 V.
    EXPECT_NE(listing.find("  VBE  =  7.00000e-01,  VBC  = -4.30000e+00,  VCE  =  5.00000e+00"),
              std::string::npos)
        << listing;
    // Only the first 24 characters are compared, up to the space after "of", so the rest of the
    // text is free to change.
    EXPECT_EQ(std::string(ops().mGetVersionString()).substr(0, 24), "BJTST (release 5.5.0 of ");
}

} // namespace
