// The capacitor plug-in through the kernel's operation table: where its coefficients come
// from, the companion of each integration method, small signal, temperature and dispersion,
// and print-outs.
#include <gtest/gtest.h>

#include <functional>

#include "models/device_fixture.h"

namespace {

using driver::kRoom;
using driver::Params;

// Drives a capacitor between nodes 1 and 2 through the plug-in's operations and compares matrix
// cells, right-hand side, instance variables and report text with values worked out by hand. A
// test creates an instance from line and card parameters, links it to the matrix with mSMLink,
// loads it for a time-domain or small-signal analysis, and then reads the results. Linking has to
// precede the first load, and the variables C and IC describe the latest one. The matrix cells,
// the report and the simulation time are shared state, so tests clear or reset them where a stale
// value would matter.
class Capacitor : public driver::DeviceTest {
protected:
    Capacitor() : DeviceTest("C", "C1") {}

    // C(V) at a voltage across the instance, as the small-signal load evaluates it.
    double capacitanceAt(T_DeviceInstance *inInstance, double inVoltage) {
        // Linked here, so callers can pass an instance straight from create().
        EXPECT_EQ(ops().mSMLink(inInstance), 1);
        driver::Load load(3);
        load.bim.mAnalysis = ANALYSIS_AC;
        // Node 2 stays at 0, so the voltage across the capacitor is inVoltage itself.
        load.vt[1] = inVoltage;
        ops().mLoadForAC(inInstance, &load.bim);
        return variable(inInstance, "C");
    }

    // A time-domain load at v(1) = inVoltage with the reference solution inReact at node 1.
    driver::Load *transientLoad(T_DeviceInstance *inInstance, int16_t inMethod, double inHPrime,
                                double inVoltage, double inReact) {
        // The fixture owns the load: the returned pointer is valid until the next call replaces
        // it. The instance must already be linked.
        mLoad = std::make_unique<driver::Load>(3);
        mLoad->bim.mAnalysis = ANALYSIS_TRAN;
        mLoad->bim.mTimeDomain = 1;
        mLoad->bim.method = inMethod;
        mLoad->bim.h_prime = inHPrime;
        mLoad->vt[1] = inVoltage;
        mLoad->vtReact[1] = inReact;
        // Without this the cells could still hold an earlier load's conductances, and the tests
        // compare them with a single load's values.
        kernel_double::clearCells();
        ops().mBim(inInstance, &mLoad->bim);
        return mLoad.get();
    }

    std::unique_ptr<driver::Load> mLoad;
};

TEST_F(Capacitor, CoefficientsComeFromTheLineTheListTheGeometryOrTheModel) {
    // mLine and mCard fill the instance and model parameters, so each case states one combination
    // of sources. An mVc of {} means that all three coefficients are 0.
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mLine;
        std::function<void(Params &)> mCard;
        double mMultiplicity;
        double mVoltage;
        double mCapacitance; // at mVoltage
        double mVc[3];       // the VC1..VC3 variables
        const char *mReport;
    };
    auto none = [](Params &) {};
    // Expected values follow C(V) = C0 + VC1 V + VC2 V^2 + VC3 V^3. With VC2 on the line and VC1
    // on the card, 1 + 0.5 + 1 = 2.5 pF at 1 V. Geometry gives COX W L + 2 CAPSW (W + L) = 1e-13 +
    // 4e-15 = 1.04e-13 F. Multiplicities combine as a product, 1 pF times 2 times 3 = 6 pF.
    const Case cases[] = {
        {"a value", [](Params &p) { p.value(1e-12, "1P"); }, none, 1.0, 3.0, 1e-12, {}, ""},
        {"a POLY list",
         [](Params &p) {
             // The keyword is accepted in lower case, and at 2 V the list gives 1 + 2 * 2 + 3 * 4
             // = 17 pF.
             p.add(PARAM_NAME, nullptr, "poly")
                 .value(1e-12, "1P")
                 .value(2e-12, "2P")
                 .value(3e-12, "3P");
         },
         none,
         1.0,
         2.0,
         17e-12,
         {2e-12, 3e-12, 0.0},
         ""},
        {"a value after the list",
         [](Params &p) {
             // M ends the list, so the value after it is not taken as another coefficient; 1 + 2 *
             // 1 = 3 pF remains.
             p.add(PARAM_NAME, nullptr, "POLY")
                 .value(1e-12, "1P")
                 .value(2e-12, "2P")
                 .named("M", 1.0, "1")
                 .value(5e-12, "5P");
         },
         none,
         1.0,
         1.0,
         3e-12,
         {2e-12, 0.0, 0.0},
         "WARNING: C1: unexpected instance parameter '5P' ignored\n"},
        {"a voltage coefficient beyond the list",
         [](Params &p) {
             // After POLY the list alone sets the coefficients, even when it stops before VC2: the
             // named one is refused and C stays 1 pF at any voltage.
             p.add(PARAM_NAME, nullptr, "POLY").value(1e-12, "1P").named("VC2", 1e-12, "1P");
         },
         none,
         1.0,
         1.0,
         1e-12,
         {0.0, 0.0, 0.0},
         "WARNING: C1: unexpected instance parameter 'VC2=1P' ignored\n"},
        {"VC2 on the line leaves the model's VC3 out",
         [](Params &p) { p.value(1e-12, "1P").named("VC2", 1e-12, "1P"); },
         [](Params &p) { p.named("VC1", 0.5e-12, ".5P").named("VC3", 1e-12, "1P"); },
         1.0,
         1.0,
         2.5e-12,
         {0.5e-12, 1e-12, 0.0},
         ""},
        {"the model's coefficients",
         [](Params &p) { p.value(1e-12, "1P"); },
         [](Params &p) { p.named("VC2", 1e-12, "1P"); },
         1.0,
         2.0,
         5e-12,
         {0.0, 1e-12, 0.0},
         ""},
        {"oxide and sidewall geometry",
         [](Params &p) { p.named("W", 10e-6, "10U").named("L", 10e-6, "10U"); },
         [](Params &p) { p.named("COX", 1e-3, "1M").named("CAPSW", 1e-10, "1E-10"); },
         1.0,
         0.0,
         1.04e-13,
         {},
         ""},
        {"the model's value",
         [](Params &) {},
         [](Params &p) { p.named("CAP", 3e-12, "3P"); },
         1.0,
         0.0,
         3e-12,
         {},
         ""},
        {"a negative value falls back on the model's",
         [](Params &p) { p.value(-1e-12, "-1P"); },
         [](Params &p) { p.named("C", 2e-12, "2P"); },
         1.0,
         0.0,
         2e-12,
         {},
         ""},
        {"no value at all",
         [](Params &p) { p.named("IC", 1.0, "1"); },
         none,
         1.0,
         0.0,
         0.0,
         {},
         "WARNING: C1: C instance ignored because capacitance value is negative or zero\n"},
        {"named values",
         [](Params &p) { p.named("C", 2e-12, "2P").named("VALUE", 3e-12, "3P"); },
         none,
         1.0,
         0.0,
         2e-12,
         {},
         "WARNING: C1: unexpected instance parameter 'VALUE=3P' ignored (value already "
         "specified)\n"},
        {"M inside a sub-circuit of multiplicity 3",
         [](Params &p) { p.value(1e-12, "1P").named("M", 2.0, "2"); },
         none,
         3.0,
         0.0,
         6e-12,
         {},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = createCase(c.mLine, c.mCard, c.mMultiplicity);
        ASSERT_NE(instance, nullptr) << report();
        // The whole text is compared, so a case expecting "" also proves that no warning was
        // given.
        EXPECT_EQ(report(), c.mReport);
        EXPECT_NEAR(capacitanceAt(instance, c.mVoltage), c.mCapacitance, 1e-27);
        EXPECT_DOUBLE_EQ(variable(instance, "VC1"), c.mVc[0]);
        EXPECT_DOUBLE_EQ(variable(instance, "VC2"), c.mVc[1]);
        EXPECT_DOUBLE_EQ(variable(instance, "VC3"), c.mVc[2]);
    }
}

TEST_F(Capacitor, OxideCapacitanceFollowsFromThicknessAndDielectric) {
    struct Case {
        std::function<void(Params &)> mCard;
        double mCox;
    };
    // An explicit COX wins over a thickness, and neither gives 0. A thickness alone uses the
    // built-in oxide permittivity, 3.4531e-3 at 1e-8, while DI = 3.9 takes the other formula and
    // gives 3.4484e-3; the two are not interchangeable at this precision.
    const Case cases[] = {
        {[](Params &p) { p.named("THICK", 1e-8, "1E-8"); }, 3.45314379969e-3},
        {[](Params &p) { p.named("THICK", 1e-8, "1E-8").named("DI", 3.9, "3.9"); },
         3.9 / (1e-8 * 113097335529.23256)},
        {[](Params &p) { p.named("THICK", 1e-8, "1E-8").named("COX", 2e-3, "2M"); }, 2e-3},
        {[](Params &) {}, 0.0},
    };
    for (const Case &c : cases) {
        Params card;
        c.mCard(card);
        // The value on the line makes the instance valid whatever the card holds, so COX can be
        // read even when it is 0.
        T_DeviceInstance *instance = create(Params().value(1e-12, "1P"), model(card));
        EXPECT_DOUBLE_EQ(variable(instance, "COX"), c.mCox);
    }
}

TEST_F(Capacitor, TextWhereTheValueBelongsFailsTheInstance) {
    // Here the text stands where the first value is expected, so creation fails. Once a value has
    // been read, the same text below costs only a warning.
    EXPECT_EQ(create(Params().add(PARAM_NAME, nullptr, "FOO")), nullptr);
    EXPECT_EQ(report(), "ERROR: C1: unexpected instance parameter 'FOO' (expected capacitor "
                        "value)\n");
    mReport.clear();
    EXPECT_NE(create(Params()
                         .value(1e-12, "1P")
                         .add(PARAM_NAME, nullptr, "FOO")
                         .add(PARAM_TEXT, "W", "\"x\"")
                         .add(PARAM_FORMULA, "W", "TIME()")
                         .add(PARAM_FORMULA, nullptr, "TIME()")
                         .named("BAR", 1.0, "1")),
              nullptr);
    // Warnings appear in the order of the parameters, and their wording depends on the kind: text
    // gets "unexpected value", an unnamed formula "value already specified".
    EXPECT_EQ(report(), "WARNING: C1: unexpected instance parameter 'FOO' ignored\n"
                        "WARNING: C1: unexpected instance parameter 'W=\"x\"' ignored (unexpected "
                        "value)\n"
                        "WARNING: C1: unexpected instance parameter 'W=TIME()' ignored\n"
                        "WARNING: C1: unexpected instance parameter 'TIME()' ignored (value "
                        "already specified)\n"
                        "WARNING: C1: unexpected instance parameter 'BAR=1' ignored\n");
}

TEST_F(Capacitor, OperatingPointIgnoresTheCapacitor) {
    T_DeviceInstance *instance = create(Params().value(1e-12, "1P"));
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    // There are 1.5 V across the capacitor and a different reference solution, so a companion
    // loaded by mistake would show up in ires.
    load.vt = {0.0, 2.0, 0.5};
    load.vtReact = {0.0, 1.0, 0.0};
    ops().mBim(instance, &load.bim);
    EXPECT_EQ(load.ires, std::vector<double>(3, 0.0));
    EXPECT_EQ(kernel_double::cell(1, 1), 0.0);
    EXPECT_EQ(kernel_double::cell(1, 2), 0.0);
    EXPECT_EQ(variable(instance, "IC"), 0.0);
}

// I = C (V - Vreact) / h', less the previous current with the trapezoidal rule; G = C / h'.
TEST_F(Capacitor, CompanionOfEveryIntegrationMethod) {
    T_DeviceInstance *instance = create(Params().value(1e-12, "1P"));
    ASSERT_EQ(ops().mSMLink(instance), 1);
    // The accepted point before: 2e-4 A.
    ops().mAssignTemporalParameters(instance, 0, nullptr);
    // Gives 1e-12 * (1.2 - 1.0) / 1e-9 = 2e-4 A, the current that the trapezoidal case subtracts
    // later.
    transientLoad(instance, METHOD_BACKWARD_EULER, 1e-9, 1.2, 1.0);
    EXPECT_DOUBLE_EQ(variable(instance, "IC"), 2e-4);
    // Moves that current into the history. The loop below does not shift again, so each method
    // starts from the same previous point, whatever the case before it computed.
    ops().mShiftTemporalParameters(instance);
    struct Case {
        int16_t mMethod;
        double mHPrime;
        double mCurrent;
    };
    // With 0.5 V of change the charge term is 0.5e-12 / h': 5e-4 A for backward Euler, 1e-3 less
    // 2e-4 = 8e-4 A for the trapezoidal rule. Gear and BDF differ only in h', as the caller
    // supplies it.
    const Case cases[] = {
        {METHOD_BACKWARD_EULER, 1e-9, 5e-4},
        {METHOD_TRAP, 0.5e-9, 1e-3 - 2e-4},
        {METHOD_GEAR, 0.75e-9, 0.5e-12 / 0.75e-9},
        {METHOD_BDF, 0.6e-9, 0.5e-12 / 0.6e-9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mMethod);
        driver::Load *load = transientLoad(instance, c.mMethod, c.mHPrime, 1.5, 1.0);
        // The current is positive at node 1 and negative at node 2, so the two entries cancel; the
        // conductances follow the same pattern.
        EXPECT_DOUBLE_EQ(load->ires[1], c.mCurrent);
        EXPECT_DOUBLE_EQ(load->ires[2], -c.mCurrent);
        double g = 1e-12 / c.mHPrime;
        EXPECT_DOUBLE_EQ(kernel_double::cell(1, 1), g);
        EXPECT_DOUBLE_EQ(kernel_double::cell(1, 2), -g);
        EXPECT_DOUBLE_EQ(kernel_double::cell(2, 1), -g);
        EXPECT_DOUBLE_EQ(kernel_double::cell(2, 2), g);
        EXPECT_DOUBLE_EQ(variable(instance, "IC"), c.mCurrent);
        EXPECT_DOUBLE_EQ(variable(instance, "POWER"), 1.5 * c.mCurrent);
    }
    // A new run starts without a previous current.
    ops().mAssignTemporalParameters(instance, 0, nullptr);
    // Same step as the trapezoidal case above, but without the 2e-4 A: the assignment has emptied
    // the history.
    EXPECT_DOUBLE_EQ(transientLoad(instance, METHOD_TRAP, 0.5e-9, 1.5, 1.0)->ires[1], 1e-3);
    // A right-hand-side load leaves the matrix alone.
    mLoad->bim.mLoadMatrix = 0;
    // The load from the previous call is reused, and it filled the matrix, so the cells must be
    // cleared before a zero can prove anything.
    kernel_double::clearCells();
    ops().mBim(instance, &mLoad->bim);
    EXPECT_EQ(kernel_double::cell(1, 1), 0.0);
}

// With C(V) = C0 + C1 V the conductance, the derivative of I = C(V) (V - Vreact) / h', adds
// C1 (V - Vreact) / h' to c = C(V) / h'.
TEST_F(Capacitor, ConductanceOfAVoltageDependentCapacitor) {
    T_DeviceInstance *instance =
        create(Params().add(PARAM_NAME, nullptr, "POLY").value(1e-12, "1P").value(0.5e-12, ".5P"));
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load *load = transientLoad(instance, METHOD_BACKWARD_EULER, 1e-9, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(variable(instance, "C"), 2e-12);
    EXPECT_DOUBLE_EQ(load->ires[1], 2e-3);
    // At 2 V, C is 1 + 0.5 * 2 = 2 pF. The plain term gives 2e-3 and the slope adds 0.5e-3, so a
    // matrix built from C / h' alone would miss a fifth of the 2.5e-3 S.
    EXPECT_DOUBLE_EQ(kernel_double::cell(1, 1), 2e-3 + 0.5e-12 * 1.0 / 1e-9);
}

TEST_F(Capacitor, SmallSignalAdmittanceAtTheOperatingPoint) {
    T_DeviceInstance *instance =
        create(Params().add(PARAM_NAME, nullptr, "POLY").value(1e-12, "1P").value(1e-12, "1P"));
    ASSERT_EQ(ops().mSMLink(instance), 1);
    driver::Load load(3);
    load.bim.mAnalysis = ANALYSIS_AC;
    load.bim.omega = 1e9;
    load.vt = {0.0, 1.5, 0.5}; // C(1 V) = 2 pF
    ops().mLoadForAC(instance, &load.bim);
    // Omega C is 1e9 * 2e-12 = 2e-3 S, purely imaginary. C is taken at the bias, with no slope
    // term as in the transient matrix.
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(1, 1), 2e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(1, 2), -2e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(2, 1), -2e-3);
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(2, 2), 2e-3);
    EXPECT_EQ(kernel_double::cell(1, 1), 0.0);
    // For mCurrentAC these arrays carry the solved node voltages, real and imaginary. The
    // difference is 0.75 - j, and j 2e-3 times it is 2e-3 + j 1.5e-3 A.
    load.ires = {0.0, 1.0, 0.25};
    load.jires = {0.0, -0.5, 0.5};
    ops().mCurrentAC(instance, &load.bim);
    // The cast relies on the head lying at the very start of the instance.
    auto *head = reinterpret_cast<T_CapacitorInstanceHead *>(instance);
    EXPECT_DOUBLE_EQ(head->mCurrent, 2e-3);
    EXPECT_DOUBLE_EQ(head->mCurrentImag, 1.5e-3);
}

// Ceff = (1 + TC1 dT + TC2 dT^2 + TC3 dT^3)(1 + DELM) M (C0 + DELV), with C0 the value the
// kernel's sweeps read and write; updates and sweeps never add DELV twice.
TEST_F(Capacitor, TemperatureAndDispersionApplyToTheNominalValue) {
    T_DeviceModel *cmod = model(Params()
                                    .named("TC1", 1e-3, "1M")
                                    .named("TC2C", 1e-5, "1E-5")
                                    .named("DELM", 0.1, "0.1")
                                    .named("DELV", 1e-12, "1P"));
    T_DeviceInstance *instance = create(Params().value(2e-12, "2P").named("M", 2.0, "2"), cmod);
    // (1 + 0.01 + 0.001) * 1.1 * 2 = 2.2242 for a rise of 10 degrees. DELV is added to C0 before
    // scaling, hence 3 pF in the first check and 5 pF in the second.
    double factor = (1.0 + 1e-3 * 10.0 + 1e-5 * 100.0) * 1.1 * 2.0;
    // Repeated on purpose: an update that worked on its own result would scale or shift the value
    // more at each pass.
    for (int update = 0; update < 3; update++)
        ops().mInitInstance(instance, kRoom + 10.0);
    EXPECT_NEAR(capacitanceAt(instance, 0.0), factor * 3e-12, 1e-25);
    auto *head = reinterpret_cast<T_CapacitorInstanceHead *>(instance);
    // The nominal value must come through the updates bit for bit, since a sweep reads it back.
    EXPECT_EQ(head->mValues[0], 2e-12);
    head->mValues[0] = 4e-12;
    // A value written by a sweep takes effect through this update, which applies temperature and
    // dispersion again.
    ops().mInitInstance(instance, kRoom + 10.0);
    EXPECT_NEAR(capacitanceAt(instance, 0.0), factor * 5e-12, 1e-25);
}

TEST_F(Capacitor, TemperatureCoefficientsOfTheModelAndTheLine) {
    T_DeviceModel *plain = model();
    T_DeviceModel *warm = model(Params().named("TC1", 1e-3, "1M"), "CWARM");
    struct Case {
        const char *mWhat;
        T_DeviceModel *mModel;
        std::function<void(Params &)> mLine;
        double mTc[3];
        const char *mReport;
    };
    // Bare values after TC fill TC2 and TC3. When the model already has TC1, TC is refused and the
    // value after it has no place either, so TC2 stays 0. The separate name TC1 does override the
    // model.
    const Case cases[] = {
        {"TC and two positional values",
         plain,
         [](Params &p) {
             p.value(1e-12, "1P").named("TC", 1e-3, "1M").value(2e-4, "2E-4").value(3e-5, "3E-5");
         },
         {1e-3, 2e-4, 3e-5},
         ""},
        {"TC after the model's TC1",
         warm,
         [](Params &p) { p.value(1e-12, "1P").named("TC", 2e-3, "2M").value(2e-4, "2E-4"); },
         {1e-3, 0.0, 0.0},
         "WARNING: C1: unexpected instance parameter 'TC=2M' ignored (value already specified)\n"
         "WARNING: C1: unexpected instance parameter '2E-4' ignored\n"},
        {"TC1 replaces the model's",
         warm,
         [](Params &p) { p.value(1e-12, "1P").named("TC1", 5e-3, "5M").named("TC3", 1e-6, "1U"); },
         {5e-3, 0.0, 1e-6},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The loop reuses the fixture, so the text of the case before has to go before the exact
        // comparison.
        mReport.clear();
        Params line;
        c.mLine(line);
        T_DeviceInstance *instance = create(line, c.mModel);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(variable(instance, "TC1"), c.mTc[0]);
        EXPECT_EQ(variable(instance, "TC2"), c.mTc[1]);
        EXPECT_EQ(variable(instance, "TC3"), c.mTc[2]);
        EXPECT_EQ(report(), c.mReport);
    }
}

TEST_F(Capacitor, FormulaValueFollowsTheTime) {
    T_DeviceInstance *instance = create(Params().add(PARAM_FORMULA, "C", "1E-12*(1+TIME())"));
    ASSERT_NE(instance, nullptr) << report();
    ASSERT_EQ(ops().mSMLink(instance), 1);
    // One linked instance serves all three times, which shows that each load evaluates the formula
    // anew: at time 3 it gives 4 pF.
    for (double time : {0.0, 1.0, 3.0}) {
        KORVA_SimulationAnalogTime = time;
        transientLoad(instance, METHOD_BACKWARD_EULER, 1e-9, 1.0, 0.0);
        EXPECT_DOUBLE_EQ(variable(instance, "C"), 1e-12 * (1.0 + time)) << "at " << time;
    }
    // The time is a global, so it is put back for the tests that follow.
    KORVA_SimulationAnalogTime = 0.0;
    EXPECT_EQ(report(), "");
    EXPECT_EQ(create(Params().add(PARAM_FORMULA, nullptr, "1E-12*(")), nullptr);
    // Only the start of the message is fixed; the parser's own explanation after the bracket may
    // vary.
    EXPECT_EQ(report().find("ERROR: C1: unable to parse dynamic formula value '1E-12*(' ("), 0u)
        << report();
}

TEST_F(Capacitor, InternalVariableNames) {
    T_DeviceModel *cmod = model();
    // The position in this list is the expected index, and the mixed case shows that the lookup
    // ignores it. NEXT_INDEX comes after the last real variable, so it equals their number, 11.
    const char *const names[] = {"IC",  "C",   "DTEMP", "COX", "VC1",   "VC2",
                                 "vc3", "TC1", "TC2",   "tc3", "POWER", "NEXT_INDEX"};
    for (int16_t i = 0; i < 12; i++)
        EXPECT_EQ(ops().mGetInternalVariableIndex(cmod, names[i]), i) << names[i];
    EXPECT_EQ(ops().mGetInternalVariableIndex(cmod, "CX"), -1);
    T_DeviceInstance *instance = create(Params().value(1e-12, "1P").named("DTEMP", 5.0, "5"), cmod);
    EXPECT_EQ(variable(instance, "DTEMP"), 5.0);
    // Index 11 names no variable and must read as 0.
    EXPECT_EQ(ops().mGetInternalVariableValue(instance, 11, ANALYSIS_OP), 0.0);
}

TEST_F(Capacitor, OperatingPointAndModelListings) {
    T_DeviceModel *cmod =
        model(Params().named("COX", 1e-3, "1M").named("VC1", 1e-13, "0.1P"), "CPOLY");
    // Five values set C0 and four coefficients. They belong to the instance: the model's dump
    // still shows its own VC1 and a VC2 of 0.
    T_DeviceInstance *instance = create(Params()
                                            .add(PARAM_NAME, nullptr, "POLY")
                                            .value(1e-12, "1P")
                                            .value(1e-13, "0.1P")
                                            .value(2e-13, "0.2P")
                                            .value(3e-13, "0.3P")
                                            .value(4e-13, "0.4P")
                                            .named("W", 1e-6, "1U"),
                                        cmod);
    ASSERT_NE(instance, nullptr);
    capacitanceAt(instance, 0.0);
    std::vector<double> vt = {0.0, 0.0, 0.0};
    mReport.clear();
    // Level 2 prints current, voltage and capacitance; level 3 adds geometry and coefficients. The
    // next two calls, at level 0 and for an internal instance, together add a single heading line.
    ops().mOutputOpInfo(instance, vt.data(), 2);
    ops().mOutputOpInfo(instance, vt.data(), 3);
    ops().mOutputOpInfo(instance, vt.data(), 0);
    // The flag stays set on the instance, so the ordinary listings have to be taken before it.
    instance->mFlags |= INSTANCE_INTERNAL;
    ops().mOutputOpInfo(instance, vt.data(), 3);
    ops().mDumpModel(cmod);
    EXPECT_EQ(report(),
              "C1 (CPOLY, multiplicity = 1):\n"
              "  I    =  0.00000e+00,  V    =  0.00000e+00,  C    =  1.00000e-12\n"
              "C1 (CPOLY, multiplicity = 1):\n"
              "  I    =  0.00000e+00,  V    =  0.00000e+00,  C    =  1.00000e-12\n"
              "  W    =  1.00000e-06,  L    =  0.00000e+00,  COX  =  1.00000e-03\n"
              "  VC1  =  1.00000e-13,  VC2  =  2.00000e-13,  VC3  =  3.00000e-13\n"
              "  VC4  =  4.00000e-13\n"
              "  TC1  =  0.00000e+00,  TC2  =  0.00000e+00,  TC3  =  0.00000e+00\n"
              "C1 (CPOLY, multiplicity = 1):\n"
              "Model: CPOLY, Type: C\n"
              "\n"
              " Geometric Parameters\n"
              "      W       =  0.00000e+00,  L       =  0.00000e+00\n"
              "      VC1     =  1.00000e-13,  VC2     =  0.00000e+00,  VC3     =  0.00000e+00\n"
              " Temperature Parameters\n"
              "      TNOM    =  3.00150e+02,  DTEMP   =  0.00000e+00\n"
              "      TC1     =  0.00000e+00,  TC2     =  0.00000e+00,  TC3     =  0.00000e+00\n"
              " Process Parameters\n"
              "      COX     =  1.00000e-03,  DI      =  0.00000e+00,  THICK   =  0.00000e+00\n"
              "      CAPSW   =  0.00000e+00\n"
              " Dispersion parameters\n"
              "      DELV    =  0.00000e+00,  DELM    =  0.00000e+00\n");
}

} // namespace
