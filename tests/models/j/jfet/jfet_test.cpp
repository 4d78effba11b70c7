// The JFET plug-in through the kernel's operation table: the square law in its regions, the
// gate junctions, stamps against the derivatives of the currents, instance lines and series
// resistors, temperature, noise, time points, reports, and ngspice's JFET on the same cards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/junction_fixture.h"
#include "models/reference_card.h"
#include "support/ngspice.h"

namespace {

using driver::Params;

constexpr std::array<int32_t, 3> kNodes = {1, 2, 3}; // drain, gate, source
// The thermal voltage kT/q at room temperature, about 0.02586 V, which sets the scale of the gate
// diodes' exponentials.
constexpr double kJfetVt = 8.617086918058125e-5 * driver::kRoom;

// Tests evaluate first, through loadAt, mCurrent or mAssignTemporalParameters, and read variable()
// or region() afterwards, because those two return what the evaluation left in the instance.
class Jfet : public driver::JunctionTest {
protected:
    Jfet() : JunctionTest("J", "default") {}

    // Makes a fresh model and instance at each call and leaves both to the fixture's TearDown, so
    // loops may call it freely. The instance is J1 each time, the name the expected warnings
    // carry. Polarity 1 is N-type, -1 P-type; the result is null when the plug-in refuses the
    // instance line.
    T_DeviceInstance *jfet(Params inCard = Params(), Params inLine = Params(),
                           int16_t inPolarity = 1) {
        return create(model(inCard, inPolarity, "JM"), inLine, kNodes, 1.0, "J1");
    }

    // The cast relies on the JFET's instance head beginning with the general T_DeviceInstance
    // record.
    int16_t region(T_DeviceInstance *inInstance) {
        return reinterpret_cast<T_JfetInstanceHead *>(inInstance)->mRegion;
    }
};

// VTO = -2, BETA = 1e-4 at VGS = -1, VDS = 5: saturated, ID = BETA (VGS - VTO)^2 = 1e-4 A.
TEST_F(Jfet, SaturatedDrainCurrent) {
    for (int16_t polarity : {1, -1}) {
        SCOPED_TRACE(polarity);
        T_DeviceInstance *j =
            jfet(Params().named("VTO", -2.0, "-2").named("BETA", 1e-4, "1e-4"), Params(), polarity);
        ASSERT_NE(j, nullptr);
        // Linking has to come before the load, since it gives the instance the addresses of its
        // matrix cells. Those addresses survive loadAt, which zeroes the cells in place.
        ASSERT_EQ(ops().mSMLink(j), 1);
        driver::Load load(4);
        // With both voltages mirrored for the P-type, vgs - VTO is 1 V in the device's own frame
        // either way: the current changes sign, while GM = 2 BETA (vgs - VTO) = 2e-4 stays
        // positive.
        loadAt(j, load, {5.0 * polarity, -1.0 * polarity, 0.0});
        EXPECT_NEAR(variable(j, "IDS"), 1e-4 * polarity, 1e-16);
        EXPECT_NEAR(variable(j, "GM"), 2e-4, 1e-16);
        // Exactly zero, because the card gives no LAMBDA and the saturated current then does not
        // depend on VDS.
        EXPECT_EQ(variable(j, "GDS"), 0.0);
        EXPECT_EQ(variable(j, "TYPE"), polarity);
        EXPECT_EQ(region(j), JFET_REGION_SATURATION);
        // Drain current out of the drain node, the gate junctions reversed (-IS each).
        EXPECT_NEAR(load.ires[1], 1e-4 * polarity, 1e-13);
    }
}

// The square law region by region, and with drain and source exchanged.
TEST_F(Jfet, RegionsOfTheSquareLaw) {
    // Expected currents carry the factor 1 + LAMBDA vds. The linear case has vgst = 0 + 1 = 1 and
    // vds = 0.5, hence 1e-3 * 1.05 * 0.5 * (2 - 0.5) = 7.875e-4 A. In the exchanged case the drain
    // terminal is the lower one, so the gate is measured against it: vgst = 0.5 and vds = 3 as in
    // saturation, with the sign turned.
    struct Case {
        const char *mWhat;
        double mD, mG, mS;
        double mIds;
        int16_t mRegion;
    };
    // BETA 1e-3, VTO -1, LAMBDA 0.1.
    const Case cases[] = {
        {"pinched off", 2.0, -1.5, 0.0, 0.0, JFET_REGION_OFF},
        {"at the threshold", 2.0, -1.0, 0.0, 0.0, JFET_REGION_OFF},
        {"linear", 0.5, 0.0, 0.0, 1e-3 * 1.05 * 0.5 * 1.5, JFET_REGION_LINEAR},
        {"vgst equal to vds is linear", 1.0, 0.0, 0.0, 1e-3 * 1.1 * 1.0 * 1.0, JFET_REGION_LINEAR},
        {"saturation", 3.0, -0.5, 0.0, 1e-3 * 1.3 * 0.25, JFET_REGION_SATURATION},
        {"drain and source exchanged", 0.0, -0.5, 3.0, -1e-3 * 1.3 * 0.25, JFET_REGION_SATURATION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *j = jfet(Params()
                                       .named("VTO", -1.0, "-1")
                                       .named("BETA", 1e-3, "1m")
                                       .named("LAMBDA", 0.1, "0.1"));
        std::vector<double> v = {0.0, c.mD, c.mG, c.mS};
        // mCurrent takes the node voltages directly, with ground at index 0, and stamps nothing,
        // so no linking is needed here.
        ops().mCurrent(j, v.data());
        EXPECT_NEAR(variable(j, "IDS"), c.mIds, 1e-15);
        EXPECT_EQ(region(j), c.mRegion);
    }
}

TEST_F(Jfet, StampsAreTheDerivativesOfTheCurrents) {
    struct Case {
        const char *mWhat;
        int16_t mPolarity;
        double mD, mG, mS;
    };
    // The cases stay clear of the edges between regions except for the one beyond IMAXJUNC, where
    // vds = 0: there the difference step takes the drain to either side of the source, so the
    // derivative must also be continuous across the exchange of the two.
    const Case cases[] = {
        {"saturation", 1, 3.0, -0.5, 0.0},
        {"linear", 1, 0.4, 0.2, 0.0},
        {"reversed, saturation", 1, 0.0, -0.5, 3.0},
        {"reversed, linear", 1, -0.3, 0.0, 0.0},
        {"gate junctions forward", 1, 0.1, 0.7, 0.0},
        {"gate junction beyond IMAXJUNC", 1, 0.0, 0.95, 0.0},
        {"P-type saturation", -1, -3.0, 0.5, 0.0},
        {"P-type reversed, linear", -1, 0.3, 0.0, 0.0},
    };
    const Params card = Params()
                            .named("VTO", -1.0, "-1")
                            .named("BETA", 1e-3, "1m")
                            .named("LAMBDA", 0.05, "0.05")
                            .named("IS", 1e-14, "1e-14");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A multiplicity other than 1 shows up a factor M that reaches the currents but not the
        // cells, or the reverse.
        T_DeviceInstance *j = jfet(card, Params().named("M", 2.0, "2"), c.mPolarity);
        ASSERT_EQ(ops().mSMLink(j), 1);
        driver::Load load(4);
        // A junction GMIN above zero makes its conductance part of the comparison: it has to
        // appear in the currents as well as in the cells.
        load.bim.mGminjunc = 1e-12;
        load.vt = {0.0, c.mD, c.mG, c.mS};
        expectStampsAreDerivatives(j, load, 3);
    }
}

// Beyond IMAXJUNC a gate diode goes on as a straight line of slope IMAXJUNC / (N vt).
TEST_F(Jfet, GateJunctionBeyondItsCurrentLimit) {
    // Drain and source both sit at 0 V in the loads below, so the channel carries nothing and the
    // gate current is that of two equal junctions.
    T_DeviceInstance *j = jfet(Params().named("IS", 1e-14, "").named("VTO", -5.0, "-5"));
    ASSERT_EQ(ops().mSMLink(j), 1);
    driver::Load load(4);
    // The voltage at which IS exp(v / vt) reaches the limit of 1 A: 0.02586 * ln(1e14), about
    // 0.834 V. Both test voltages lie above it.
    double vmax = kJfetVt * std::log(1.0 / 1e-14);
    for (double vgs : {1.0, 1.2}) {
        loadAt(j, load, {0.0, vgs, 0.0});
        // The line starts from 1 A at vmax and rises by 1 A per vt, giving about 7.43 A at 1.0 V
        // and 15.16 A at 1.2 V. Two points check the slope as well as the offset.
        double diode = (vgs - vmax) / kJfetVt + 1.0;
        EXPECT_NEAR(load.ires[2], 2.0 * (diode - 1e-14), 1e-9) << vgs; // both junctions
    }
}

TEST_F(Jfet, InstanceLinesAndSeriesResistors) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mLine;
        double mArea;
        const char *mReport;
    };
    const Case cases[] = {
        {"width and length make the area",
         [](Params &p) { p.named("W", 2e-6, "2u").named("L", 3e-6, "3u"); }, 6e-12, ""},
        {"one of them is not enough", [](Params &p) { p.named("W", 2e-6, "2u"); }, 1.0, ""},
        {"a second area",
         [](Params &p) {
             // The positional value comes first and fixes the area at 2, so the later AREA=3 is
             // dropped with a warning. The bare OFF is accepted without one.
             p.value(2.0, "2").named("AREA", 3.0, "3").add(PARAM_NAME, nullptr, "OFF");
         },
         2.0,
         "WARNING: J1: unexpected instance parameter 'AREA=3' ignored (area already "
         "specified)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        mReport.clear();
        Params line;
        c.mLine(line);
        T_DeviceInstance *j = jfet(Params(), line);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(reinterpret_cast<T_JfetInstanceHead *>(j)->mArea, c.mArea);
        EXPECT_EQ(report(), c.mReport);
    }
    // Has to stand before the next instance, which is the first here to ask for internal nets.
    EXPECT_TRUE(kernel_double::gNets.empty()); // no RD, no RS: no nets
    T_DeviceInstance *j = jfet(Params().named("RD", 10.0, "10").named("RS", 4.0, "4"),
                               Params().named("AREA", 2.0, "2"));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(kernel_double::gNets, (std::vector<std::string>{"D$J1", "S$J1"}));
    const auto &made = mSeries->made();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].mName, "RD$J1");
    EXPECT_EQ(made[0].mNode1, 1);
    EXPECT_STREQ(KORVA_GetNetName(made[0].mNode2), "D$J1");
    // Resistance falls with area: 10 ohm over AREA 2 gives 5, and the source side below gives 4 /
    // 2 = 2.
    EXPECT_EQ(made[0].mOhms, 5.0);
    EXPECT_EQ(made[1].mName, "RS$J1");
    EXPECT_EQ(made[1].mNode1, 3);
    EXPECT_STREQ(KORVA_GetNetName(made[1].mNode2), "S$J1");
    EXPECT_EQ(made[1].mOhms, 2.0);
    auto *head = reinterpret_cast<T_JfetInstanceHead *>(j);
    // Each resistor keeps the external node at its first end, while the JFET itself moves to the
    // internal net at the other. Only the drain and source entries of the node list change.
    EXPECT_EQ(head->mHead.mNodes[0], made[0].mNode2);
    EXPECT_EQ(head->mHead.mNodes[2], made[1].mNode2);
    EXPECT_EQ(head->mRdDevice, reinterpret_cast<T_ResistorInstanceHead *>(made[0].mInstance));
    EXPECT_EQ(head->mRsDevice, reinterpret_cast<T_ResistorInstanceHead *>(made[1].mInstance));
    EXPECT_EQ(variable(j, "RD"), 5.0);
    EXPECT_EQ(variable(j, "RS"), 2.0);
    // Temperature moves the resistors with TRD and TRS.
    T_DeviceModel *hot =
        model(Params().named("RD", 10.0, "10").named("TRD", 0.01, "0.01"), 1, "JH");
    // A different instance name and separate nodes keep the nets and resistors of J2 apart from
    // those of J1, which is still alive.
    T_DeviceInstance *j2 = create(hot, Params(), std::array<int32_t, 3>{4, 5, 6}, 1.0, "J2");
    applyTemperature(driver::kRoom + 10.0);
    EXPECT_NEAR(variable(j2, "RD"), 11.0, 1e-12);
    // RD is 10 * (1 + 0.01 * 10) = 11 ohm. applyTemperature updates the JFETs before the
    // resistors, so the conductance set by the JFET must survive the resistor's own update.
    EXPECT_NEAR(reinterpret_cast<T_JfetInstanceHead *>(j2)->mRdDevice->mConductanceT, 1.0 / 11.0,
                1e-15);
}

// Threshold, gain and saturation current at 77 C with TCV, BEX and XTI.
TEST_F(Jfet, TemperatureLaws) {
    T_DeviceInstance *j = jfet(Params()
                                   .named("VTO", -2.0, "-2")
                                   .named("TCV", 2e-3, "2m")
                                   .named("BETA", 1e-4, "")
                                   .named("BEX", -1.5, "-1.5"));
    double t = driver::kRoom + 50.0;
    // Models are updated before instances, and mCurrent then works with the values this leaves
    // behind; a bare change of gTemperature would not reach the device.
    applyTemperature(t);
    std::vector<double> v = {0.0, 5.0, -1.0, 0.0};
    ops().mCurrent(j, v.data());
    double beta = 1e-4 * std::pow(t / driver::kRoom, -1.5);
    // TCV lowers the threshold by 2 mV per kelvin, from -2 to -2.1 V, so vgst is 1.1 V. BETA falls
    // to about 7.94e-5, which puts IDS near 9.6e-5 A.
    double vgst = -1.0 - (-2.0 - 2e-3 * 50.0);
    EXPECT_NEAR(variable(j, "IDS"), beta * vgst * vgst, 1e-15);
    mReport.clear();
    // Detail level 3 prints the values adjusted to temperature, among them the IS(T) looked for
    // below.
    ops().mOutputOpInfo(j, v.data(), 3);
    // The card leaves XTI, EG and N at their defaults, here 3, 1.16 and 1. Over these 50 K the
    // saturation current grows about 960 times, to roughly 9.6e-12 A.
    double is =
        1e-14 * std::exp((3.0 * std::log(t / driver::kRoom) +
                          1.16 / (8.6170869e-05 * driver::kRoom) - 1.16 / (8.6170869e-05 * t)));
    char line[128];
    snprintf(line, sizeof line, "   IS(T)   =%13.5e,  N        =%13.5e\n", is, 1.0);
    EXPECT_NE(report().find(line), std::string::npos) << report();
}

TEST_F(Jfet, ChannelAndFlickerNoise) {
    // mChannel is the expected noise conductance. The second case gives 2/3 * 1 V * 1e-4 * (W/L =
    // 2) * (GDSNOI = 2) = 2.67e-4; in the third the area of 3 takes the place of W/L, giving 2e-4.
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::function<void(Params &)> mLine;
        double mChannel; // per 4kT and squared gain
        const char *mReport;
    };
    // At VGS = -1, VDS = 5, VTO = -2, BETA = 1e-4: gm = 2e-4, saturation (a = 0).
    const Case cases[] = {
        {"NLEV 1: (2/3) gm", [](Params &) {}, [](Params &) {}, 2.0 / 3.0 * 2e-4, ""},
        {"NLEV 3: (2/3) (vgs - VTO) BETA W / L GDSNOI",
         [](Params &p) { p.named("NLEV", 3.0, "3").named("GDSNOI", 2.0, "2"); },
         [](Params &p) { p.named("W", 4e-6, "4u").named("L", 2e-6, "2u"); },
         2.0 / 3.0 * 1.0 * 1e-4 * 2.0 * 2.0, ""},
        {"NLEV 3 without a length", [](Params &p) { p.named("NLEV", 3.0, "3"); },
         [](Params &p) { p.value(3.0, "3"); }, 2.0 / 3.0 * 1.0 * 1e-4 * 3.0,
         "WARNING: J1: NLEV=3 channel noise needs the length L, AREA used in place of W/L\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        mReport.clear();
        Params card = Params().named("KF", 1e-14, "").named("AF", 1.2, "");
        c.mCard(card);
        Params line;
        c.mLine(line);
        T_DeviceInstance *j = jfet(card, line);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(report(), c.mReport);
        std::vector<double> v = {0.0, 5.0, -1.0, 0.0};
        // The noise is computed from the operating point of this evaluation, so it has to run
        // before mComputeNoise.
        ops().mCurrent(j, v.data());
        driver::Load load(4);
        load.bim.mFourKT = 5.5224904e-23 * driver::kRoom;
        load.bim.omega = 2.0 * M_PI * 100.0;
        // During noise analysis ires holds the transfer from each node to the output; a current
        // between drain and source counts with the squared difference of their entries.
        load.ires = {0.0, 0.5, 0.0, -1.0}; // |V(S) - V(D)|^2 = 2.25
        ops().mComputeNoise(j, &load.bim);
        auto *head = reinterpret_cast<T_JfetInstanceHead *>(j);
        double channel = c.mChannel * load.bim.mFourKT * 2.25;
        EXPECT_NEAR(head->mNoiseID, channel, channel * 1e-9);
        // Read back rather than fixed at 1e-4, because the area scales the current: W times L
        // makes it 8e-12 in the second case, and it is 3 in the third.
        double ids = std::fabs(variable(j, "IDS"));
        double flicker = 1e-14 * std::pow(ids, 1.2) / 100.0 * 2.25;
        EXPECT_NEAR(head->mNoiseFN, flicker, flicker * 1e-9);
        EXPECT_NEAR(load.bim.mNoiseTotal, channel + flicker, (channel + flicker) * 1e-9);
        // The channel's thermal noise is booked under the shot total, apart from the flicker part.
        EXPECT_NEAR(load.bim.mNoiseShot, channel, channel * 1e-9);
        EXPECT_NEAR(load.bim.mNoiseFlicker, flicker, flicker * 1e-9);
    }
}

// Transient companions integrate the capacitance of the last accepted point; after the
// history is set up the first step starts from zero capacitor current.
TEST_F(Jfet, CapacitorHistory) {
    T_DeviceInstance *j = jfet(Params().named("CGS", 2e-12, "2p").named("CGD", 1e-12, "1p"));
    ASSERT_EQ(ops().mSMLink(j), 1);
    driver::Load load(4);
    load.vt = {0.0, 3.0, -3.0, 0.0};
    ops().mAssignTemporalParameters(j, 0, load.vt.data());
    // At VGS = -3 the capacitance is 2e-12 / sqrt(1 + 3) = 1e-12 F.
    double cgs = variable(j, "CGS");
    EXPECT_NEAR(cgs, 2e-12 / std::sqrt(4.0), 1e-24); // (1 + 3 / PB)^-M, PB 1, M 0.5
    // vtReact holds the voltages of the last accepted point, from which the companions measure the
    // change.
    load.vtReact = load.vt;
    load.bim.mTimeDomain = 1;
    load.bim.method = METHOD_TRAP;
    load.bim.h_prime = 1e-9;
    // This load also captures the junction leakage, which the subtraction below takes out. The
    // channel adds nothing, as the gate stays under the default threshold of -2 V in both loads.
    loadAt(j, load, {3.0, -3.0, 0.0}); // nothing moved: no capacitor current
    double still = load.ires[3];
    loadAt(j, load, {3.0, -2.9, 0.0});
    // A 0.1 V step over 1 ns through 1e-12 F is 1e-4 A, flowing into the source node and hence
    // negative. Taking the capacitance at the new -2.9 V would give about 1.3 % more, far outside
    // the tolerance.
    EXPECT_NEAR(load.ires[3] - still, -0.1 * cgs / 1e-9, 1e-12 * 0.1 * cgs / 1e-9);
}

TEST_F(Jfet, NamesListingDumpAndVersion) {
    T_DeviceModel *m = model(Params(), 1, "JM");
    // Lookup ignores case, as "ids" shows, and an unknown name such as "ID" yields -1.
    const std::pair<const char *, int16_t> names[] = {
        {"TYPE", 0}, {"ids", 1}, {"CGS", 10}, {"NEXT_INDEX", 19}, {"ID", -1}};
    for (const auto &[name, index] : names)
        EXPECT_EQ(ops().mGetInternalVariableIndex(m, name), index) << name;
    T_DeviceInstance *j = create(m, Params(), kNodes, 1.0, "J1");
    std::vector<double> v = {0.0, 5.0, -1.0, 0.0};
    ops().mCurrent(j, v.data());
    EXPECT_EQ(ops().mGetInternalVariableValue(j, 15, ANALYSIS_OP), 0.0);
    mReport.clear();
    ops().mOutputOpInfo(j, v.data(), 2);
    // With an empty card the default VTO of -2 and BETA of 1e-4 give 1e-4 A, and the reversed gate
    // junctions carry -IS = -1e-14 A each.
    EXPECT_EQ(report(), "J1 (NJF, SAT, multiplicity = 1):\n"
                        "   Ids     =  1.00000e-04,  Igs      = -1.00000e-14,  Igd     = "
                        "-1.00000e-14\n");
    mReport.clear();
    ops().mOutputOpInfo(j, v.data(), 1);
    EXPECT_NE(report().find("   Vds     =  5.00000e+00,  Vgs      = -1.00000e+00\n"),
              std::string::npos)
        << report();
    mReport.clear();
    ops().mDumpModel(m);
    // Compares the heading alone, cutting the dump off where its DC section begins.
    EXPECT_EQ(report().substr(0, report().find(" DC")), "Model: JM, JFET, Type: NJF\n\n");
    EXPECT_EQ(std::string(ops().mGetVersionString()), "JFET (release 5.5.0 of Jun 29 2005)");
    mReport.clear();
    // An unknown card parameter costs a warning but not the model: the fixture's model() fails the
    // test on null.
    model(Params().named("FOO", 1.0, "1"), 1, "JX");
    EXPECT_EQ(report(), "WARNING: .MODEL JX unsupported parameter 'FOO' ignored\n");
}

// ngspice's JFET on the same card: drain current and conductances at the operating point, and
// the capacitances through the small-signal currents of the gate (CGS + CGD) and of the drain
// (CGD) at 1 MHz.
TEST_F(Jfet, AgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    // The same card feeds the plug-in through params() and ngspice through text(), so the two
    // cannot drift apart.
    const driver::ReferenceCard card = {{{"VTO", -2.0},
                                         {"BETA", 1e-4},
                                         {"LAMBDA", 0.02},
                                         {"IS", 1e-14},
                                         {"CGS", 2e-12},
                                         {"CGD", 1e-12},
                                         {"PB", 0.9},
                                         {"FC", 0.5}}};
    struct Case {
        const char *mWhat;
        int16_t mPolarity;
        double mD, mG, mS;
    };
    // FC PB is 0.5 * 0.9 = 0.45 V, so VGS = 0.6 lies on the part of the capacitance curve that
    // replaces the power law.
    const Case cases[] = {
        {"the saturated device of VGS = -1, VDS = 5", 1, 5.0, -1.0, 0.0},
        {"linear", 1, 0.5, -0.5, 0.0},
        {"gate-source junction beyond FC PB", 1, 2.0, 0.6, 0.0},
        {"P-type saturated", -1, -5.0, 1.0, 0.0},
    };
    const double omega = 2.0 * M_PI * 1e6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *j = jfet(card.params(), Params(), c.mPolarity);
        std::vector<double> v = {0.0, c.mD, c.mG, c.mS};
        // This one call supplies the currents and conductances as well as the capacitances
        // compared below.
        ops().mAssignTemporalParameters(j, 0, v.data());
        char sources[256];
        snprintf(sources, sizeof sources,
                 "vd d 0 dc %.12g ac 0\nvg g 0 dc %.12g ac 1\nvs s 0 %.12g\n", c.mD, c.mG, c.mS);
        // The first AC run drives the gate with the drain held, so i(vg) sees CGS + CGD. The alter
        // lines then swap the drive to the drain, whose reactive current passes through CGD alone.
        auto printed = ngspice::printed(
            ngspice::runDeck(std::string("* one jfet\n") + sources + "j1 d g s jm\n.model jm " +
                             (c.mPolarity == 1 ? "njf" : "pjf") + card.text() + "\n" +
                             ngspice::matchedTemperature() +
                             ".control\nset numdgt=15\nop\nprint @j1[id] @j1[gm] @j1[gds]\n"
                             "ac lin 1 1e6 1e6\nprint i(vg)\nalter vg acmag=0\nalter vd acmag=1\n"
                             "ac lin 1 1e6 1e6\nprint i(vd)\n.endc\n.end\n"));
        // Three operating point values and two AC currents; any other count would shift the
        // pairing of the arrays below.
        ASSERT_EQ(printed.size(), 5u);
        const double ours[] = {variable(j, "IDS"), variable(j, "GM"), variable(j, "GDS"),
                               omega * (variable(j, "CGS") + variable(j, "CGD")),
                               omega * variable(j, "CGD")};
        // ngspice gives the drain current of a P-type device in the device's own frame.
        const double theirs[] = {c.mPolarity * printed[0].mValues.at(0), printed[1].mValues.at(0),
                                 printed[2].mValues.at(0), -printed[3].mValues.at(1),
                                 -printed[4].mValues.at(1)};
        for (size_t i = 0; i < 5; i++)
            // ngspice's drain current also carries the gate-drain junction's (about 1e-14 A).
            EXPECT_NEAR(ours[i], theirs[i], std::fabs(theirs[i]) * 1e-6 + 1e-13)
                << printed[i].mName << ": ours " << ours[i] << ", ngspice " << theirs[i];
    }
}

} // namespace
