// The inductor plug-in through the kernel's operation table: values, the series resistor, the
// branch equation in the operating point and the time domain, small signal, temperature and
// dispersion, and print-outs.
#include <gtest/gtest.h>

#include <functional>

#include "models/device_fixture.h"

namespace {

using driver::kRoom;
using driver::Params;

// Index of the branch current in the vectors of a four-entry Load: 0 is ground, 1 and 2 are the
// device's nodes, 3 comes next.
constexpr int32_t kBranch = 3;

// Creates inductors named L1 between nodes 1 and 2 and drives them through the operation table. A
// test creates an instance, links it, loads it and then reads the residuals, the matrix cells or
// an internal variable; the variables L, IL and POWER are read after a load has evaluated them.
class Inductor : public driver::DeviceTest {
protected:
    Inductor() : DeviceTest("L", "L1") {}

    // The same storage seen as the inductor's own record, not a copy: a write through it changes
    // the instance the plug-in works on. Valid only for instances of this plug-in.
    static T_InductorInstance *record(T_DeviceInstance *inInstance) {
        return reinterpret_cast<T_InductorInstance *>(inInstance);
    }

    // The kernel numbers the branch before linking.
    void link(T_DeviceInstance *inInstance) {
        record(inInstance)->mHead.mBranch = kBranch;
        // A failed ASSERT leaves only this helper, so the calling test goes on after it.
        ASSERT_EQ(ops().mSMLink(inInstance), 1);
    }

    // L(i) at a branch current, as the small-signal load evaluates it.
    double inductanceAt(T_DeviceInstance *inInstance, double inCurrent) {
        // Links on every call, so a test may ask for the same instance again after changing its
        // value or temperature.
        link(inInstance);
        driver::Load load(4);
        load.bim.mAnalysis = ANALYSIS_AC;
        // Only the branch current is set, as the inductance depends on no node voltage.
        load.vt[kBranch] = inCurrent;
        ops().mLoadForAC(inInstance, &load.bim);
        return variable(inInstance, "L");
    }

    // v(1) = 2, v(2) = 0.5 and the branch current 1 mA; the reference solution has v(1) = 1,
    // v(2) = 0.25 and 0.5 mA.
    void loadAt(driver::Load &ioLoad, T_DeviceInstance *inInstance) {
        // The voltage across the device is 2 - 0.5 = 1.5 V, and 1 - 0.25 = 0.75 V in the reference
        // solution; the expected residuals below are built from these two.
        ioLoad.vt = {0.0, 2.0, 0.5, 1e-3};
        ioLoad.vtReact = {0.0, 1.0, 0.25, 0.5e-3};
        // The cells are global to the kernel double. Cleared here, they hold the stamps of this
        // load alone, also when a test loads several times.
        kernel_double::clearCells();
        ops().mBim(inInstance, &ioLoad.bim);
    }
};

// Each case builds its own instance and compares both the full report text and the inductance, so
// an unwanted warning fails a case as well as a wrong value.
TEST_F(Inductor, ValueComesFromTheLineOrTheModel) {
    struct Case {
        const char *mWhat;
        // Fills in the parameters of the instance line; mCard does the same for the model card.
        std::function<void(Params &)> mLine;
        std::function<void(Params &)> mCard;
        // Multiplicity of the surrounding sub-circuit, which multiplies the line's own M: 6 mH /
        // (2 * 3) = 1 mH in the last case.
        double mMultiplicity;
        // Branch current at which L is evaluated. The POLY case gives 1e-3 + 5e-4 * 2 = 2e-3 H at
        // 2 A, while the single value stays 1e-3 H at 5 A.
        double mCurrent;
        double mInductance; // at mCurrent
        const char *mReport;
    };
    // A callable that adds nothing; an empty std::function would throw if it were called.
    auto none = [](Params &) {};
    const Case cases[] = {
        {"a value", [](Params &p) { p.value(1e-3, "1M"); }, none, 1.0, 5.0, 1e-3, ""},
        {"a POLY list",
         [](Params &p) { p.add(PARAM_NAME, nullptr, "POLY").value(1e-3, "1M").value(5e-4, ".5M"); },
         none, 1.0, 2.0, 2e-3, ""},
        {"the model's value", none, [](Params &p) { p.named("PNAME1", 2e-3, "2M"); }, 1.0, 0.0,
         2e-3, ""},
        {"a zero value takes the model's", [](Params &p) { p.value(0.0, "0"); },
         [](Params &p) { p.named("L", 2e-3, "2M"); }, 1.0, 0.0, 2e-3, ""},
        {"values given twice",
         [](Params &p) {
             // The first value wins and the three later ones are reported. The named ones are
             // refused as already specified, the second positional one as merely unexpected.
             p.value(1e-3, "1M")
                 .named("VALUE", 2e-3, "2M")
                 .value(3e-3, "3M")
                 .named("L", 4e-3, "4M");
         },
         none, 1.0, 0.0, 1e-3,
         "WARNING: L1: unexpected instance parameter 'VALUE=2M' ignored (value already "
         "specified)\n"
         "WARNING: L1: unexpected instance parameter '3M' ignored\n"
         "WARNING: L1: unexpected instance parameter 'L=4M' ignored (value already specified)\n"},
        {"M inside a sub-circuit of multiplicity 3",
         [](Params &p) { p.value(6e-3, "6M").named("M", 2.0, "2"); }, none, 3.0, 0.0, 1e-3, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = createCase(c.mLine, c.mCard, c.mMultiplicity);
        ASSERT_NE(instance, nullptr) << report();
        EXPECT_EQ(report(), c.mReport);
        EXPECT_DOUBLE_EQ(inductanceAt(instance, c.mCurrent), c.mInductance);
    }
    // The list is not cleared between the cases, so one look at the end covers them all: none was
    // shorted, not even the zero value that the model replaces.
    EXPECT_TRUE(kernel_double::gConnects.empty());
}

// The instance stays, linked beside the short.
TEST_F(Inductor, UnusableValueShortsTheDevice) {
    for (double value : {0.0, -1e-3}) {
        // Connections and report both accumulate; without clearing them the second value would
        // find the entry and the warning of the first.
        kernel_double::gConnects.clear();
        mReport.clear();
        T_DeviceInstance *instance = create(Params().value(value, "V"));
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(kernel_double::gConnects.size(), 1u);
        EXPECT_EQ(kernel_double::gConnects[0].mDevice, "L1");
        EXPECT_EQ(kernel_double::gConnects[0].mNode1, 1);
        EXPECT_EQ(kernel_double::gConnects[0].mNode2, 2);
        // The warning prints the number itself, not the text "V" given with the parameter.
        EXPECT_EQ(report(), "WARNING: L1: L instance has bad linear or polynomial value " +
                                std::string(value == 0.0 ? "0" : "-0.001") +
                                " and will be shorted\n");
        link(instance);
    }
}

// The device becomes a chain: node 1, resistor R$L1, the internal net of the same name, inductor,
// node 2.
TEST_F(Inductor, SeriesResistanceIsAnInternalResistorOnAnInternalNet) {
    T_DeviceInstance *instance = create(Params().value(1e-3, "1M").named("R", 10.0, "10"));
    ASSERT_NE(instance, nullptr) << report();
    ASSERT_EQ(kernel_double::gResistors.size(), 1u);
    const kernel_double::Resistor &resistor = kernel_double::gResistors[0];
    EXPECT_EQ(resistor.mName, "R$L1");
    EXPECT_EQ(resistor.mNode1, 1);
    EXPECT_EQ(resistor.mValue, 10.0);
    // The net's number is taken from the resistor rather than assumed, then compared with the
    // inductor's first node, which must have moved there from node 1.
    int32_t net = resistor.mNode2;
    EXPECT_STREQ(KORVA_GetNetName(net), "R$L1");
    EXPECT_EQ(record(instance)->mHead.mNode1, net);
    EXPECT_EQ(record(instance)->mHead.mNode2, 2);
    EXPECT_NE(record(instance)->mResistor, nullptr);
    // The model's resistance serves every instance that gives none.
    kernel_double::gResistors.clear();
    // The line gives no R, so the 5 ohms can only come from the model.
    create(Params().value(1e-3, "1M"), model(Params().named("R", 5.0, "5")));
    ASSERT_EQ(kernel_double::gResistors.size(), 1u);
    EXPECT_EQ(kernel_double::gResistors[0].mValue, 5.0);
    // None without a resistance.
    kernel_double::gResistors.clear();
    create(Params().value(1e-3, "1M"));
    EXPECT_TRUE(kernel_double::gResistors.empty());
}

// The branch row holds V = 0 (a short); with IC the branch current is held at IC.
TEST_F(Inductor, OperatingPointIsAShortOrHoldsTheInitialCurrent) {
    T_DeviceInstance *shorted = create(Params().value(1e-3, "1M"));
    link(shorted);
    driver::Load load(4);
    loadAt(load, shorted);
    // The branch current leaves node 1 and enters node 2, hence the opposite signs.
    EXPECT_DOUBLE_EQ(load.ires[1], 1e-3);
    EXPECT_DOUBLE_EQ(load.ires[2], -1e-3);
    // The residual of the branch row is V itself, 2 - 0.5, because the row asks for V = 0.
    EXPECT_DOUBLE_EQ(load.ires[kBranch], 1.5);
    // The four unit cells couple the branch to its nodes: the column adds the current to the node
    // equations, the row takes the voltage difference.
    EXPECT_EQ(kernel_double::cell(1, kBranch), 1.0);
    EXPECT_EQ(kernel_double::cell(2, kBranch), -1.0);
    EXPECT_EQ(kernel_double::cell(kBranch, 1), 1.0);
    EXPECT_EQ(kernel_double::cell(kBranch, 2), -1.0);
    // Outside the time domain no L / h' term reaches the diagonal.
    EXPECT_EQ(kernel_double::cell(kBranch, kBranch), 0.0);

    T_DeviceInstance *held = create(Params().value(1e-3, "1M").named("IC", 2e-3, "2M"));
    link(held);
    driver::Load icLoad(4);
    loadAt(icLoad, held);
    // The load overwrites the 1 mA that loadAt put into the solution vector, and the node
    // residuals below already use the 2 mA.
    EXPECT_EQ(icLoad.vt[kBranch], 2e-3);
    EXPECT_DOUBLE_EQ(icLoad.ires[1], 2e-3);
    EXPECT_DOUBLE_EQ(icLoad.ires[kBranch], 1.5);
    EXPECT_DOUBLE_EQ(variable(held, "IL"), 2e-3);
    // The model's IC, and none in the time domain.
    T_DeviceInstance *modelled =
        create(Params().value(1e-3, "1M"), model(Params().named("IC", 3e-3, "3M")));
    link(modelled);
    driver::Load timeLoad(4);
    // In the time domain IC no longer overrides the solution, so the 1 mA must survive the load.
    // The step must not be zero, as the branch equation divides by it.
    timeLoad.bim.mTimeDomain = 1;
    timeLoad.bim.h_prime = 1.0;
    loadAt(timeLoad, modelled);
    EXPECT_EQ(timeLoad.vt[kBranch], 1e-3);
    // The same instance in an operating-point load again takes the model's 3 mA, so the
    // time-domain load has not switched IC off for good.
    loadAt(icLoad, modelled);
    EXPECT_EQ(icLoad.vt[kBranch], 3e-3);
}

// V - L(i) (i - i_react) / h' = 0, plus the reactive voltage with the trapezoidal rule.
TEST_F(Inductor, BranchEquationOfEachIntegrationMethod) {
    // L(i) = 1e-3 + 0.5 i, so the test also shows that the inductance is evaluated at the present
    // current and not at the reference one, which would give 1.25 mH.
    T_DeviceInstance *instance =
        create(Params().add(PARAM_NAME, nullptr, "POLY").value(1e-3, "1M").value(0.5, "0.5"));
    link(instance);
    // L(1 mA) = 1.5 mH
    struct Case {
        int16_t mMethod;
        double mHPrime;
        // Voltage of the reference solution that the method adds: 1 - 0.25 = 0.75 V for the
        // trapezoidal rule, nothing for the others.
        double mReactiveVoltage;
    };
    const Case cases[] = {
        {METHOD_BACKWARD_EULER, 1e-9, 0.0},
        {METHOD_TRAP, 0.5e-9, 0.75},
        {METHOD_GEAR, 0.75e-9, 0.0},
        {METHOD_BDF, 0.6e-9, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mMethod);
        driver::Load load(4);
        load.bim.mAnalysis = ANALYSIS_TRAN;
        load.bim.mTimeDomain = 1;
        load.bim.method = c.mMethod;
        load.bim.h_prime = c.mHPrime;
        loadAt(load, instance);
        // Equivalent conductance of the step in the branch row, L / h': 1.5e-3 / 1e-9 = 1.5e6 for
        // backward Euler.
        double g = 1.5e-3 / c.mHPrime;
        EXPECT_DOUBLE_EQ(variable(instance, "L"), 1.5e-3);
        // The current has changed by 1 mA - 0.5 mA = 0.5 mA. Backward Euler gives 1.5 - 1.5e6 *
        // 0.5e-3 = -748.5; the trapezoidal rule, with twice the g, gives 1.5 - (1500 - 0.75) =
        // -1497.75.
        EXPECT_DOUBLE_EQ(load.ires[kBranch], 1.5 - (g * 0.5e-3 - c.mReactiveVoltage));
        // The diagonal is -L(i) / h' alone, with no term for the change of L with the current.
        EXPECT_DOUBLE_EQ(kernel_double::cell(kBranch, kBranch), -g);
        EXPECT_DOUBLE_EQ(load.ires[1], 1e-3);
        // Voltage times branch current: 1.5 V * 1 mA.
        EXPECT_DOUBLE_EQ(variable(instance, "POWER"), 1.5e-3);
    }
}

TEST_F(Inductor, SmallSignalImpedanceOfTheBranch) {
    T_DeviceInstance *instance = create(Params().value(1e-3, "1M"));
    link(instance);
    driver::Load load(4);
    load.bim.mAnalysis = ANALYSIS_AC;
    // With 1 mH this makes omega L equal to 1, so the expected imaginary diagonal is exactly -1.
    load.bim.omega = 1e3;
    ops().mLoadForAC(instance, &load.bim);
    EXPECT_EQ(kernel_double::cell(1, kBranch), 1.0);
    EXPECT_EQ(kernel_double::cell(kBranch, 1), 1.0);
    EXPECT_EQ(kernel_double::cell(2, kBranch), -1.0);
    EXPECT_EQ(kernel_double::cell(kBranch, 2), -1.0);
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(kBranch, kBranch), -1.0);
    EXPECT_EQ(kernel_double::cell(kBranch, kBranch), 0.0);
    // Stands in for a solved system: mCurrentAC has to pick the real and imaginary branch current
    // out of these vectors and keep them in the record.
    load.ires[kBranch] = 0.25;
    load.jires[kBranch] = -0.5;
    ops().mCurrentAC(instance, &load.bim);
    EXPECT_EQ(record(instance)->mCurrent, 0.25);
    EXPECT_EQ(record(instance)->mCurrentImag, -0.5);
}

// Leff = (1 + TC1 dT + TC2 dT^2 + TC3 dT^3)(1 + DELM) (L0 + DELV) / M, with L0 the value the
// kernel's sweeps read and write; updates and sweeps never add DELV twice.
TEST_F(Inductor, TemperatureAndDispersionApplyToTheNominalValue) {
    T_DeviceModel *lmod = model(Params()
                                    .named("TC1", 1e-3, "1M")
                                    .named("TC3", 1e-6, "1U")
                                    .named("DELM", 0.1, "0.1")
                                    .named("DELV", 1e-3, "1M"));
    T_DeviceInstance *instance = create(Params().value(2e-3, "2M").named("M", 2.0, "2"), lmod);
    // For a rise of 10 degrees: 1 + 0.01 + 0.001 = 1.011, times 1.1 for DELM, divided by M = 2,
    // gives 0.55605.
    double factor = (1.0 + 1e-3 * 10.0 + 1e-6 * 1000.0) * 1.1 / 2.0;
    // Repeated updates must give the same result as one; if DELV were added to the stored value,
    // the third pass would stand at 5 mH instead of 3 mH.
    for (int update = 0; update < 3; update++)
        ops().mInitInstance(instance, kRoom + 10.0);
    EXPECT_DOUBLE_EQ(inductanceAt(instance, 0.0), factor * 3e-3);
    EXPECT_EQ(record(instance)->mValues[0], 2e-3);
    // Writes the nominal value as a sweep does. DELV comes on top once, hence 4 mH + 1 mH in the
    // expectation below.
    record(instance)->mValues[0] = 4e-3;
    ops().mInitInstance(instance, kRoom + 10.0);
    EXPECT_DOUBLE_EQ(inductanceAt(instance, 0.0), factor * 5e-3);
}

TEST_F(Inductor, UnexpectedParametersAreNamedWithTheirText) {
    // The model sets only TC1, so TC1 and TC on the line are refused while TC2 is still accepted.
    T_DeviceModel *warm = model(Params().named("TC1", 1e-3, "1M"), "LWARM");
    T_DeviceInstance *instance = create(Params()
                                            .value(1e-3, "1M")
                                            .add(PARAM_NAME, nullptr, "FOO")
                                            .add(PARAM_TEXT, "W", "\"x\"")
                                            .add(PARAM_FORMULA, "W", "TIME()")
                                            .add(PARAM_FORMULA, nullptr, "TIME()")
                                            .named("BAR", 1.0, "1")
                                            .named("TC1", 2e-3, "2M")
                                            .named("TC", 2e-3, "2M")
                                            .value(3e-4, "3E-4")
                                            .named("TC2", 2e-4, "2E-4")
                                            .named("TC", 5e-3, "5M"),
                                        warm);
    ASSERT_NE(instance, nullptr);
    // The warnings come in the order of the parameters. 3E-4 follows a refused TC and so does not
    // become TC2; it is reported as a stray value.
    EXPECT_EQ(report(),
              "WARNING: L1: unexpected instance parameter 'FOO' ignored\n"
              "WARNING: L1: unexpected instance parameter 'W=\"x\"' ignored (unexpected value)\n"
              "WARNING: L1: unexpected instance parameter 'W=TIME()' ignored (unexpected value)\n"
              "WARNING: L1: unexpected instance parameter '=TIME()' ignored (value already "
              "specified)\n"
              "WARNING: L1: unexpected instance parameter 'BAR=1' ignored\n"
              "WARNING: L1: unexpected instance parameter 'TC1=2M' ignored (value already "
              "specified)\n"
              "WARNING: L1: unexpected instance parameter 'TC=2M' ignored (value already "
              "specified)\n"
              "WARNING: L1: unexpected instance parameter '3E-4' ignored\n"
              "WARNING: L1: unexpected instance parameter 'TC=5M' ignored (value already "
              "specified)\n");
    EXPECT_EQ(variable(instance, "TC1"), 1e-3);
    EXPECT_EQ(variable(instance, "TC2"), 2e-4);
    // TC and the positional values after it, where the model leaves the coefficients at 0.
    T_DeviceInstance *plain = create(
        Params().value(1e-3, "1M").named("TC", 1e-3, "1M").value(2e-4, "2E-4").value(3e-5, "3E-5"));
    // TC itself sets TC1, and the two positional values after it go to TC2 and TC3 instead of
    // counting as second inductances.
    EXPECT_EQ(variable(plain, "TC1"), 1e-3);
    EXPECT_EQ(variable(plain, "TC2"), 2e-4);
    EXPECT_EQ(variable(plain, "TC3"), 3e-5);
}

TEST_F(Inductor, FormulaValueFollowsTheTime) {
    T_DeviceInstance *instance = create(Params().add(PARAM_FORMULA, "L", "1E-3*(1+TIME())"));
    ASSERT_NE(instance, nullptr) << report();
    link(instance);
    for (double time : {0.0, 1.0, 3.0}) {
        // The formula reads this global at each load, so one linked instance gives 1, 2 and 4 mH
        // in turn.
        KORVA_SimulationAnalogTime = time;
        driver::Load load(4);
        loadAt(load, instance);
        EXPECT_DOUBLE_EQ(variable(instance, "L"), 1e-3 * (1.0 + time)) << "at " << time;
    }
    // The time is global and would leak into later tests. The value checks in the loop do not
    // abort, so this line is reached even when one fails.
    KORVA_SimulationAnalogTime = 0.0;
    EXPECT_EQ(report(), "");
    // A formula that cannot be parsed refuses the whole instance, unlike an unusable number, which
    // shorts it.
    EXPECT_EQ(create(Params().add(PARAM_FORMULA, nullptr, "1E-3*(")), nullptr);
    // Position 0 pins the start of the message and leaves the parser's own reason after the
    // bracket open.
    EXPECT_EQ(report().find("ERROR: L1: unable to parse dynamic formula value '=1E-3*(' ("), 0u)
        << report();
}

TEST_F(Inductor, InternalVariableNames) {
    T_DeviceModel *lmod = model();
    struct Name {
        const char *mName;
        int16_t mIndex;
    };
    // Names match in either case and only as a whole, with -1 for an unknown one. NEXT_INDEX is
    // one past the last value, POWER.
    const Name names[] = {{"IL", 0},  {"l", 1},     {"DTEMP", 2},       {"TC1", 6}, {"TC2", 7},
                          {"tc3", 8}, {"POWER", 9}, {"NEXT_INDEX", 10}, {"LX", -1}, {"", -1}};
    for (const Name &name : names)
        EXPECT_EQ(ops().mGetInternalVariableIndex(lmod, name.mName), name.mIndex) << name.mName;
    T_DeviceInstance *instance = create(Params().value(1e-3, "1M").named("DTEMP", 5.0, "5"), lmod);
    EXPECT_EQ(variable(instance, "DTEMP"), 5.0);
    // Indices without a value behind them read as 0 rather than failing.
    for (int16_t unused : {3, 4, 5, 10})
        EXPECT_EQ(ops().mGetInternalVariableValue(instance, unused, ANALYSIS_OP), 0.0);
}

TEST_F(Inductor, OperatingPointAndModelListings) {
    T_DeviceModel *lmod = model(Params().named("R", 2.0, "2").named("TC2", 1e-5, "1E-5"), "LCORE");
    // R=0 on the line: no series resistor, so that the nodes stay those of the load.
    T_DeviceInstance *instance = create(Params().value(1e-3, "1M").named("R", 0.0, "0"), lmod);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(kernel_double::gResistors.empty());
    link(instance);
    driver::Load load(4);
    loadAt(load, instance);
    mReport.clear();
    // The last argument sets the detail: 3 prints everything, 2 drops VL and the temperature
    // coefficients, 0 leaves only the heading.
    ops().mOutputOpInfo(instance, load.vt.data(), 3);
    ops().mOutputOpInfo(instance, load.vt.data(), 2);
    ops().mOutputOpInfo(instance, load.vt.data(), 0);
    // An internal instance prints nothing even at full detail, which is why four calls yield three
    // listings in the expected text.
    instance->mFlags |= INSTANCE_INTERNAL;
    ops().mOutputOpInfo(instance, load.vt.data(), 3);
    // Lists the card's own R of 2, although the instance above overrides it with 0.
    ops().mDumpModel(lmod);
    EXPECT_EQ(report(), "L1 (LCORE, multiplicity = 1):\n"
                        "  IL   =  1.00000e-03,  VL   =  1.50000e+00,  VALUE=  1.00000e-03\n"
                        "  TC1  =  0.00000e+00,  TC2  =  1.00000e-05,  TC3  =  0.00000e+00\n"
                        "L1 (LCORE, multiplicity = 1):\n"
                        "  IL   =  1.00000e-03,  VALUE=  1.00000e-03\n"
                        "L1 (LCORE, multiplicity = 1):\n"
                        "Model: LCORE, Type: L\n"
                        "\n"
                        " Device Parameters\n"
                        "   R       =  2.00000e+00\n"
                        " Temperature Parameters\n"
                        "   TNOM    =  3.00150e+02,  DTEMP   =  0.00000e+00\n"
                        "   TC1     =  0.00000e+00,  TC2     =  1.00000e-05,  TC3     =  "
                        "0.00000e+00\n"
                        " Dispersion parameters\n"
                        "      DELV    =  0.00000e+00,  DELM    =  0.00000e+00\n");
}

} // namespace
