// The resistor plug-in through the kernel's operation table: line values, geometry,
// temperature and dispersion, stamps, small signal, noise and print-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/device_fixture.h"

namespace {

using driver::kRoom;
using driver::Params;

// Drives the resistor plug-in as the kernel would. A test builds a parameter list for the line and
// often one for the model, creates the instance and calls entries of the operation table on it.
// Results are read back from internal variables, the instance head, the Load vectors, the matrix
// cells and connections recorded in kernel_double, and the exact report text. Tests that stamp the
// matrix call mSMLink before the load. Loads add to what the vectors already hold, so a repeated
// load needs the sum expected or the entry cleared.
class Resistor : public driver::DeviceTest {
protected:
    Resistor() : DeviceTest("R", "R1") {}

    // Reads the effective resistance, after geometry, temperature, dispersion and multiplicity.
    // The nominal value is kept apart, as mConductance in the instance head.
    double resistance(T_DeviceInstance *inInstance) { return variable(inInstance, "R"); }
};

TEST_F(Resistor, ValueComesFromTheLineTheGeometryOrTheModel) {
    struct Case {
        const char *mWhat;
        // Rows supply functions rather than ready lists, so each one can chain several parameters
        // in the order they would stand on the line.
        std::function<void(Params &)> mLine;
        std::function<void(Params &)> mCard;
        // Handed to createCase separately from an M on the line. The two multiply: 1200 ohms with
        // M = 2 and 3 here gives 1200 / 6 = 200.
        double mMultiplicity;
        double mOhms;
        // The whole expected report, so an empty string also asserts that no warning was given.
        const char *mReport;
    };
    auto none = [](Params &) {};
    // Geometry rows follow RSH * L / W: 50 * 10u / 2u = 250 from the line and 50 * 4u / 1u = 200
    // from the model. A zero or negative line value counts as not given when the model has an R to
    // offer.
    const Case cases[] = {
        {"positional value", [](Params &p) { p.value(1e3, "1K"); }, none, 1.0, 1e3, ""},
        {"named VALUE", [](Params &p) { p.named("VALUE", 2e3, "2K"); }, none, 1.0, 2e3, ""},
        {"named R", [](Params &p) { p.named("R", 500.0, "500"); }, none, 1.0, 500.0, ""},
        {"second value refused", [](Params &p) { p.value(1e3, "1K").value(2e3, "2K"); }, none, 1.0,
         1e3,
         "WARNING: R1: unexpected instance parameter '2K' ignored (value already specified)\n"},
        {"sheet resistance and geometry",
         [](Params &p) { p.named("W", 2e-6, "2U").named("L", 10e-6, "10U"); },
         [](Params &p) { p.named("RSH", 50.0, "50"); }, 1.0, 250.0, ""},
        {"model geometry", none,
         [](Params &p) {
             p.named("RSH", 50.0, "50").named("W", 1e-6, "1U").named("L", 4e-6, "4U");
         },
         1.0, 200.0, ""},
        {"zero value falls back on the model", [](Params &p) { p.value(0.0, "0"); },
         [](Params &p) { p.named("R", 100.0, "100"); }, 1.0, 100.0, ""},
        {"negative value falls back on the model", [](Params &p) { p.value(-1e3, "-1K"); },
         [](Params &p) { p.named("R", 50.0, "50"); }, 1.0, 50.0, ""},
        {"multiplicities multiply", [](Params &p) { p.value(1.2e3, "1.2K").named("M", 2, "2"); },
         none, 3.0, 200.0, ""},
        {"a model reference is skipped",
         [](Params &p) { p.add(PARAM_CONSUMED, nullptr, "RMOD").value(330.0, "330"); }, none, 1.0,
         330.0, ""},
        {"other values are kept or ignored",
         [](Params &p) {
             // C is accepted silently. An unknown name, a formula under an unknown name and text
             // where W needs a number each give a warning in line order, and the resistance stays
             // at 1K.
             p.value(1e3, "1K")
                 .named("C", 1e-12, "1P")
                 .named("FOO", 1, "1")
                 .add(PARAM_FORMULA, "BAR", "2*TIME()")
                 .add(PARAM_NAME, "W", "WIDE");
         },
         none, 1.0, 1e3,
         "WARNING: R1: unexpected instance parameter 'FOO=1' ignored\n"
         "WARNING: R1: unexpected instance parameter 'BAR=2*TIME()' ignored\n"
         "WARNING: R1: unexpected instance parameter 'W=WIDE' ignored (unexpected string "
         "value)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = createCase(c.mLine, c.mCard, c.mMultiplicity);
        // A failed ASSERT leaves the test function, so the rows after it are not run; the trace
        // names the row.
        ASSERT_NE(instance, nullptr);
        // The tolerance scales with the expected value, which must therefore be positive.
        EXPECT_NEAR(resistance(instance), c.mOhms, c.mOhms * 1e-12);
        EXPECT_EQ(report(), c.mReport);
    }
}

// With no model value to fall back on, a zero resistance still yields an instance, but its two
// nodes are joined through the kernel.
TEST_F(Resistor, UnusableValueShortsTheDevice) {
    T_DeviceInstance *instance = create(Params().value(0.0, "0"));
    ASSERT_NE(instance, nullptr);
    // Has to stop the test on a mismatch, because the next lines index the first entry.
    ASSERT_EQ(kernel_double::gConnects.size(), 1u);
    EXPECT_EQ(kernel_double::gConnects[0].mDevice, "R1");
    EXPECT_EQ(kernel_double::gConnects[0].mNode1, 1);
    EXPECT_EQ(kernel_double::gConnects[0].mNode2, 2);
    EXPECT_EQ(report(), "WARNING: R1: R instance has bad value 0 and will be shorted\n");
    // The instance keeps its place and stamps nothing.
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    // One volt across the device makes the zero checks meaningful: a conductance left in place
    // would show up as current.
    load.vt = {0.0, 1.0, 0.0};
    ops().mBim(instance, &load.bim);
    EXPECT_EQ(load.ires[1], 0.0);
    EXPECT_EQ(kernel_double::cell(1, 1), 0.0);
}

TEST_F(Resistor, TextWhereTheValueBelongsFailsTheInstance) {
    // A null parameter name means the item stands by position, here where the resistance is
    // expected.
    EXPECT_EQ(create(Params().add(PARAM_NAME, nullptr, "RVAL")), nullptr);
    EXPECT_EQ(report(),
              "ERROR: R1: unexpected instance parameter 'RVAL' (expected resistor value)\n");
    // Cleared so that the next exact comparison covers the second instance alone.
    mReport.clear();
    // Once 10 ohms has been taken, stray text costs only a warning and creation succeeds.
    EXPECT_NE(create(Params().value(10.0, "10").add(PARAM_TEXT, nullptr, "\"x\"")), nullptr);
    EXPECT_EQ(report(), "WARNING: R1: unexpected instance parameter '\"x\"' ignored\n");
}

// R(T) = R (1 + TC1 dT + TC2 dT^2 + TC3 dT^3), dT = T + DTEMP - (TNOM + 273.15).
TEST_F(Resistor, TemperatureCoefficientsOfTheModelAndTheLine) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mLine;
        std::function<void(Params &)> mCard;
        // Absolute temperature. The default nominal is 300.15 K, so 400.15 gives dT = 100.
        double mKelvin;
        double mOhms;
        const char *mReport;
    };
    // Each row starts from 1K. TC1 and TC2 at dT = 100 give 1000 * (1 + 0.1 + 0.01) = 1110, and
    // TC3 at 60 C with TNOM 50 gives 1000 * (1 + 1e-6 * 10^3) = 1001. Bare values after TC fill
    // TC2 and then TC3: 1000 * (1 + 0.1 + 0.1 + 0.1) = 1300. In the last row the line's TC1 would
    // have given 1200, so 1100 proves that the model's was used.
    const Case cases[] = {
        {"model TC1 and TC2 at 127 C", [](Params &) {},
         [](Params &p) { p.named("TC1", 1e-3, "1M").named("TC2", 1e-6, "1U"); }, 400.15, 1110.0,
         ""},
        {"TC3 and a nominal temperature of 50 C", [](Params &) {},
         [](Params &p) { p.named("TC3", 1e-6, "1U").named("TNOM", 50.0, "50"); }, 273.15 + 60.0,
         1001.0, ""},
        {"TREF and TC1R are synonyms", [](Params &) {},
         [](Params &p) { p.named("TREF", 0.0, "0").named("TC1R", 2e-3, "2M"); }, 273.15 + 10.0,
         1020.0, ""},
        {"instance DTEMP", [](Params &p) { p.named("DTEMP", 10.0, "10"); },
         [](Params &p) { p.named("TC1", 1e-3, "1M"); }, kRoom, 1010.0, ""},
        {"model DTEMP", [](Params &) {},
         [](Params &p) { p.named("TC1", 1e-3, "1M").named("DTEMP", -7.0, "-7"); }, kRoom, 993.0,
         ""},
        {"TC with TC2 after it", [](Params &p) { p.named("TC", 1e-3, "1M").value(1e-5, "10U"); },
         [](Params &) {}, 400.15, 1200.0, ""},
        {"TC with all three coefficients",
         [](Params &p) { p.named("TC", 1e-3, "1M").value(1e-5, "10U").value(1e-7, "0.1U"); },
         [](Params &) {}, 400.15, 1300.0, ""},
        {"a model coefficient wins over the line", [](Params &p) { p.named("TC1", 2e-3, "2M"); },
         [](Params &p) { p.named("TC1", 1e-3, "1M"); }, 400.15, 1100.0,
         "WARNING: R1: unexpected instance parameter 'TC1=2M' ignored (value already "
         "specified)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        mReport.clear();
        Params line;
        // The resistance goes in before the row's own parameters, so a bare value following TC is
        // read as a coefficient and not as the resistance.
        line.value(1e3, "1K");
        Params card;
        c.mLine(line);
        c.mCard(card);
        T_DeviceInstance *instance = create(line, model(card));
        ASSERT_NE(instance, nullptr);
        // The model is brought to the temperature first, then the instance, both with the same
        // kelvin value.
        ops().mInitModel(instance->mModel, c.mKelvin);
        ops().mInitInstance(instance, c.mKelvin);
        EXPECT_NEAR(resistance(instance), c.mOhms, 1e-9);
        EXPECT_EQ(report(), c.mReport);
    }
}

// DELV and DELM change what the device stamps, never the nominal value the kernel's value
// sweeps read and write, however often the temperature is applied.
TEST_F(Resistor, DispersionOffsetsDoNotAccumulate) {
    T_DeviceInstance *instance =
        create(Params().value(1e3, "1K"),
               model(Params().named("DELV", 10.0, "10").named("DELM", 0.01, "0.01")));
    ASSERT_NE(instance, nullptr);
    // Repeated updates would expose an offset applied to its own result: a second pass starting
    // from 1020.1 would give (1020.1 + 10) * 1.01 = 1040.401.
    for (int update = 0; update < 3; update++)
        ops().mInitInstance(instance, kRoom);
    // DELV is added before the factor 1 + DELM applies: (1000 + 10) * 1.01 = 1020.1.
    EXPECT_NEAR(resistance(instance), 1010.0 * 1.01, 1e-9);
    // The cast relies on the head lying at the very start of the instance.
    auto *head = reinterpret_cast<T_ResistorInstanceHead *>(instance);
    EXPECT_DOUBLE_EQ(head->mConductance, 1e-3);
    head->mConductance = 1.0 / 2e3; // a sweep point
    // The sweep point takes effect through this update, which starts from the new nominal: (2000 +
    // 10) * 1.01 = 2030.1.
    ops().mInitInstance(instance, kRoom);
    EXPECT_NEAR(resistance(instance), 2010.0 * 1.01, 1e-9);
}

TEST_F(Resistor, LinksAndStampsItsConductance) {
    T_DeviceInstance *instance = create(Params().value(1e3, "1K"));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    // 1.5 V across 1K gives 1.5 mA, counted positive at the first node and negative at the second,
    // and 1.5 * 1.5e-3 = 2.25 mW.
    load.vt = {0.0, 2.0, 0.5};
    ops().mBim(instance, &load.bim);
    EXPECT_DOUBLE_EQ(load.ires[1], 1.5e-3);
    EXPECT_DOUBLE_EQ(load.ires[2], -1.5e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cell(1, 1), 1e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cell(1, 2), -1e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cell(2, 1), -1e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cell(2, 2), 1e-3);
    EXPECT_DOUBLE_EQ(variable(instance, "IR"), 1.5e-3);
    EXPECT_DOUBLE_EQ(variable(instance, "power"), 2.25e-3);

    // A right-hand-side load leaves the matrix alone.
    load.bim.mLoadMatrix = 0;
    ops().mBim(instance, &load.bim);
    // The vector was not cleared, so the second load brings 1.5 mA to 3 mA, while an unwanted
    // matrix load would have raised the cell to 2e-3.
    EXPECT_DOUBLE_EQ(load.ires[1], 3e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cell(1, 1), 1e-3);
}

TEST_F(Resistor, GroundCellsAreRegisteredLikeAnyOther) {
    // The last two arguments are the nodes, 3 and ground. The load vectors need one entry more
    // than the highest node, hence 4 below.
    T_DeviceInstance *instance = create(Params().value(100.0, "100"), nullptr, 1.0, 3, 0);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(4);
    load.vt[3] = 1.0;
    ops().mBim(instance, &load.bim);
    EXPECT_DOUBLE_EQ(load.ires[3], 0.01);
    EXPECT_DOUBLE_EQ(kernel_double::cell(3, 3), 0.01);
    // The ground row and column receive their stamps too; the plug-in does not leave out node 0.
    EXPECT_DOUBLE_EQ(kernel_double::cell(3, 0), -0.01);
    EXPECT_DOUBLE_EQ(kernel_double::cell(0, 3), -0.01);
    EXPECT_DOUBLE_EQ(kernel_double::cell(0, 0), 0.01);
}

TEST_F(Resistor, SmallSignalStampAndCurrent) {
    T_DeviceInstance *instance = create(Params().value(500.0, "500"));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    load.bim.mAnalysis = ANALYSIS_AC;
    ops().mLoadForAC(instance, &load.bim);
    EXPECT_DOUBLE_EQ(kernel_double::cell(1, 1), 2e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cell(2, 1), -2e-3);
    // For mCurrentAC these vectors hold the real and imaginary node voltages. The difference is
    // 0.75 - j1, which times 2e-3 S gives 1.5e-3 - j2e-3.
    load.ires = {0.0, 1.0, 0.25};
    load.jires = {0.0, -0.5, 0.5};
    ops().mCurrentAC(instance, &load.bim);
    auto *head = reinterpret_cast<T_ResistorInstanceHead *>(instance);
    EXPECT_DOUBLE_EQ(head->mCurrent, 1.5e-3);
    EXPECT_DOUBLE_EQ(head->mCurrentImag, -2e-3);
}

// Thermal noise of M devices of resistance R in parallel is that of one of R/M:
// 4kT M / R times the squared transfer to the output.
TEST_F(Resistor, ThermalNoiseOfTheWholeMultiplicity) {
    T_DeviceInstance *instance = create(Params().value(1e3, "1K").named("M", 2.0, "2"));
    ASSERT_NE(instance, nullptr);
    driver::Load load(3);
    load.bim.mAnalysis = ANALYSIS_NOISE;
    load.bim.mFourKT = 5.5224904e-23 * kRoom;
    // The transfer is the difference between the two nodes: (3 - 1) + j(0 - 1), whose squared
    // magnitude is 4 + 1 = 5.
    load.ires = {0.0, 3.0, 1.0};
    load.jires = {0.0, 0.0, 1.0};
    ops().mComputeNoise(instance, &load.bim);
    // 2e-3 is M / R = 2 / 1000.
    double expected = load.bim.mFourKT * 2e-3 * (4.0 + 1.0);
    EXPECT_NEAR(load.bim.mNoiseTotal, expected, expected * 1e-12);
    EXPECT_NEAR(load.bim.mNoiseThermal, expected, expected * 1e-12);
    EXPECT_NEAR(variable(instance, "OTHN"), std::sqrt(expected), std::sqrt(expected) * 1e-12);
    // Thermal noise is the sole contribution here, so the total and the thermal part agree
    // exactly.
    EXPECT_EQ(variable(instance, "ONOISE"), variable(instance, "OTHN"));
    // Referred to the input only where there is a gain.
    EXPECT_EQ(variable(instance, "ITHN"), 0.0);
    kernel_double::gNoiseGain = 10.0;
    // The input value is the output density divided by the gain. It is near 1.3e-12, so the
    // tolerance has to be absolute and very small.
    EXPECT_NEAR(variable(instance, "INOISE"), std::sqrt(expected) / 10.0, 1e-20);
}

TEST_F(Resistor, InternalVariableNames) {
    T_DeviceModel *rmod = model();
    struct Name {
        const char *mName;
        int16_t mIndex;
    };
    // Names match in either case but must match whole: RX is not taken for R, and an empty name
    // finds nothing. NEXT_INDEX is one past the last real variable.
    const Name names[] = {{"IR", 0},         {"r", 1},      {"DTemp", 2},  {"OTHN", 3},
                          {"ITHN", 4},       {"ONOISE", 5}, {"INOISE", 6}, {"POWER", 7},
                          {"NEXT_INDEX", 8}, {"RX", -1},    {"", -1}};
    for (const Name &name : names)
        EXPECT_EQ(ops().mGetInternalVariableIndex(rmod, name.mName), name.mIndex) << name.mName;
    T_DeviceInstance *instance = create(Params().value(1.0, "1").named("DTEMP", 5.0, "5"), rmod);
    EXPECT_EQ(variable(instance, "DTEMP"), 5.0);
    // The end marker and an index far beyond it both read as zero.
    EXPECT_EQ(ops().mGetInternalVariableValue(instance, 8, ANALYSIS_OP), 0.0);
    EXPECT_EQ(ops().mGetInternalVariableValue(instance, 99, ANALYSIS_OP), 0.0);
}

// A resistance written as a formula is evaluated again at every load, at the analog time.
TEST_F(Resistor, FormulaValueFollowsTheTime) {
    T_DeviceInstance *instance = create(Params().add(PARAM_FORMULA, nullptr, "1000*(1+TIME())"));
    ASSERT_NE(instance, nullptr) << report();
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    load.vt = {0.0, 1.0, 0.0};
    load.bim.mAnalysis = ANALYSIS_TRAN;
    load.bim.mTimeDomain = 1;
    for (double time : {0.0, 1.0, 3.0}) {
        KORVA_SimulationAnalogTime = time;
        // Loads add up, so without clearing, the second pass would see 1 mA + 0.5 mA instead of
        // 0.5 mA.
        load.ires[1] = 0.0;
        ops().mBim(instance, &load.bim);
        EXPECT_DOUBLE_EQ(load.ires[1], 1.0 / (1000.0 * (1.0 + time))) << "at " << time;
    }
    // The analog time is a global; it is put back to zero so that later tests do not inherit 3 s.
    KORVA_SimulationAnalogTime = 0.0;
    EXPECT_EQ(report(), "");
}

TEST_F(Resistor, UnparsableFormulaFailsTheInstanceWithTheParsersMessage) {
    EXPECT_EQ(create(Params().add(PARAM_FORMULA, "R", "1000*(")), nullptr);
    std::string text = report();
    // Position 0 means the report begins with this text. The parser's own wording inside the
    // parentheses is left open, and only the closing one is checked.
    EXPECT_EQ(text.find("ERROR: R1: unable to parse dynamic formula value 'R=1000*(' ("), 0u)
        << text;
    EXPECT_EQ(text.substr(text.size() - 2), ")\n");
    // A formula after the value is not even parsed.
    mReport.clear();
    EXPECT_NE(create(Params().value(1e3, "1K").add(PARAM_FORMULA, nullptr, "1000*(")), nullptr);
    EXPECT_EQ(report(),
              "WARNING: R1: unexpected instance parameter '1000*(' ignored (value already "
              "specified)\n");
}

TEST_F(Resistor, OperatingPointAndModelListings) {
    T_DeviceModel *rmod = model(Params()
                                    .named("W", 1e-6, "1U")
                                    .named("L", 2e-6, "2U")
                                    .named("RSH", 10.0, "10")
                                    .named("TC1", 1e-3, "1M")
                                    .named("DELV", 1.0, "1"),
                                "RPOLY");
    // The line value wins over the model geometry, which alone would give 10 * 2u / 1u = 20 ohms.
    // DELV then makes it 1001 ohms, so 2.002 V yields a round 2 mA in the listing.
    T_DeviceInstance *instance = create(Params().value(1e3, "1K"), rmod);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    load.vt = {0.0, 2.002, 0.0};
    ops().mBim(instance, &load.bim);
    mReport.clear();
    ops().mOutputOpInfo(instance, load.vt.data(), 2);
    ops().mOutputOpInfo(instance, load.vt.data(), 0);
    // Set only now, so that the flag can affect just the last of the three prints. Together they
    // must produce two headings and a single line of values.
    instance->mFlags |= INSTANCE_INTERNAL;
    ops().mOutputOpInfo(instance, load.vt.data(), 3);
    // The model listing shows the nominal temperature in kelvin, although a card gives TNOM in
    // Celsius.
    ops().mDumpModel(rmod);
    EXPECT_EQ(report(),
              "R1 (RPOLY, multiplicity = 1):\n"
              "  I    =  2.00000e-03,  V    =  2.00200e+00,  R    =  1.00100e+03\n"
              "R1 (RPOLY, multiplicity = 1):\n"
              "Model: RPOLY, Type: R\n"
              "\n"
              " Geometric Parameters\n"
              "      W       =  1.00000e-06,  L       =  2.00000e-06,  RSH       =  1.00000e+01\n"
              " Temperature Parameters\n"
              "      TNOM    =  3.00150e+02,  DTEMP   =  0.00000e+00\n"
              "      TC1     =  1.00000e-03,  TC2     =  0.00000e+00,  TC3       =  0.00000e+00\n"
              " Dispersion parameters\n"
              "      DELV    =  1.00000e+00,  DELM    =  0.00000e+00\n");
}

} // namespace
