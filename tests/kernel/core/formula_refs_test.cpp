/*
 * Checks what the names in a formula resolve to: circuit unknowns, parameters, bindings given by
 * the caller or nets created during the parse. The fixture fills the global circuit, a test parses
 * text against it, and the outcome is then seen through formula_GetIndexes, formula_Evaluate or
 * the error message. Random draws and the history kept by formula traces are covered as well. Some
 * tests switch globals such as gDeviceFormulaMode or the trace lists, and must set them back
 * before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula_fixture.h"
#include "kernel/core/params.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/random.h"
#include "korva/plugin.h"
#include "korva/random.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Nodes A, B and C (1 to 3), the voltage-type sources V1 and E1 (branches 0 and 1) and a
// resistor.
class References : public Formulas {
protected:
    void SetUp() override {
        Formulas::SetUp();
        addNode("A");
        addNode("B");
        addNode("C");
        addDevice("V1", 0);
        addDevice("E1", 1);
        addDevice("R1", 0);
    }
};

// Unknowns are numbered with the nodes first and the branches after them: with three nodes, I(V1)
// on branch 0 is 3 + 0 + 1 = 4 and I(E1) is 5. Ground and the current of R1 have no index. IF
// collects from its condition and from both branches.
TEST_F(References, IndexesAreSortedAndDistinct) {
    struct Case {
        const char *mText;
        std::vector<int32_t> mIndexes;
    };
    const Case cases[] = {
        {"V(a)-V(b)", {1, 2}},
        {"V(B)*V(A)*V(b)", {1, 2}},
        {"V(C,A)", {1, 3}},
        {"V(a)*V(a)", {1}},
        {"V(0)+V(a,0)", {1}},
        {"c", {3}},
        {"2*TIME()", {}},
        {"I(V1)", {4}},
        {"I(E1)+V(C)", {3, 5}},
        {"I(R1)", {}},
        {"IF(V(A)>0) THEN(I(E1)) ELSE(S(V(B)))", {1, 2, 5}},
        {"AGAUSS(V(C), 1, 2, V(A))", {1, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(indexes(c.mText), c.mIndexes) << c.mText;
}

TEST_F(References, FormulasWithoutReferencesGiveNoArray) {
    FormulaPtr formula = parse("1+2");
    // A non-null start value shows that the call itself stores null; nothing is read through this
    // pointer.
    int32_t *array = reinterpret_cast<int32_t *>(this);
    int16_t count = -1;
    EXPECT_EQ(formula_GetIndexes(formula.get(), &array, &count), 1);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(formula_GetIndexes(nullptr, &array, &count), 0);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(References, InductorBranchesFollowTheSources) {
    circuit_FreeTables();
    // The qualified call runs the base setup alone, so the nodes and sources of References are not
    // added again. With one node and no sources, L1 gets index 2 and L2 index 3.
    LoadedCircuit::SetUp();
    addNode("A");
    addDevice("L1", 0);
    addDevice("L2", 1);
    EXPECT_EQ(indexes("I(L2)-I(L1)+V(A)"), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(References, ElectricalValuesAreZeroOutsideAnAnalysis) {
    EXPECT_DOUBLE_EQ(value("V(A)+1"), 1);
    EXPECT_DOUBLE_EQ(value("V(A)+2", ANALYSIS_TRAN, 1e-9), 2);
}

TEST_F(References, ParametersComeBeforeNodes) {
    param_Create(&gCircuit.mParams, nullptr, "A", 7, "7", 1);
    param_Create(&gCircuit.mParams, "X1", "W", 2, "2", 1);
    param_Create(&gCircuit.mParams, nullptr, "W", 3, "3", 1);
    EXPECT_DOUBLE_EQ(value("A*2"), 14);
    EXPECT_EQ(indexes("A+V(A)"), std::vector<int32_t>{1});
    // W exists both in scope X1 and globally. X1 finds its own value 2, while X2 has none and
    // falls back to the global 3.
    FormulaPtr local = parse("W", 0, nullptr, "X1");
    FormulaPtr other = parse("W", 0, nullptr, "X2");
    double result = 0;
    formula_Evaluate(local.get(), 0, 0, &result, mError, sizeof mError);
    EXPECT_EQ(result, 2);
    formula_Evaluate(other.get(), 0, 0, &result, mError, sizeof mError);
    EXPECT_EQ(result, 3);
    // A parameter's current value is read at each evaluation.
    param_SetValue(&gCircuit.mParams, param_GetIndex(&gCircuit.mParams, nullptr, "W", 0), 5, "5");
    formula_Evaluate(other.get(), 0, 0, &result, mError, sizeof mError);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(other->DependsOnTime(), 0);
    EXPECT_EQ(parse("W+V(A)")->DependsOnTime(), 1);
    EXPECT_EQ(parse("W*TIME()")->DependsOnTime(), 1);
}

TEST_F(References, DeviceFormulasCreateTheNetsTheyName) {
    gDeviceFormulaMode = 1;
    CaptureStdout();
    FormulaPtr formula = parse("V(NEW1)*2+V(NEW2,A)+NEW3");
    std::string warnings = GetCapturedStdout();
    // Reset before the ASSERT, which leaves the test on failure and would let the mode reach later
    // tests.
    gDeviceFormulaMode = 0;
    ASSERT_NE(formula, nullptr) << mError;
    EXPECT_EQ(warnings, "WARNING: implicit creation of net 'NEW1' for device formula\n"
                        "WARNING: implicit creation of net 'NEW2' for device formula\n"
                        "WARNING: implicit creation of net 'NEW3' for device formula\n");
    // Parsed with the mode off, so the nets must exist by now; they follow A, B and C as 4, 5 and
    // 6.
    EXPECT_EQ(indexes("V(NEW1)+V(new2)+new3"), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(gCircuit.mWarnings[WARNING_DEVPARAM].mCount, 3);
    gCircuit.mWarnings[WARNING_DEVPARAM].mCount = 0;
}

TEST_F(References, DeviceFormulasCreateNoNetForACurrent) {
    gDeviceFormulaMode = 1;
    expectParseError("I(X9)", "unknown current 'I(X9)' in formula 'I(X9)'");
    gDeviceFormulaMode = 0;
    EXPECT_EQ(gCircuit.mNodeCount, 3);
}

TEST_F(References, BindingsStandForSignals) {
    // The null name ends the list. Names match in either case, and a bare name and its V() form
    // are the same signal: V(OUT) also answers to OUT, and in1 to V(In1).
    FormulaBinding bindings[] = {{"V(OUT)", 2, 0}, {"in1", 3, 0},    {"I(R1)", 0.5, 0},
                                 {"R2", 9, 0},     {"V(A,B)", 4, 0}, {nullptr, 0, 0}};
    struct Case {
        const char *mText;
        double mValue;
    };
    const Case cases[] = {{"V(out)*2", 4}, {"OUT+1", 3},  {"IN1", 3},       {"V(In1)", 3},
                          {"I(R1)*2", 1},  {"V(a,b)", 4}, {"V(OUT)+IN1", 5}};
    for (const Case &c : cases) {
        FormulaPtr formula = parse(c.mText, 0, bindings);
        ASSERT_NE(formula, nullptr) << c.mText << ": " << mError;
        double result = 0;
        EXPECT_EQ(formula_Evaluate(formula.get(), ANALYSIS_TRAN, 0, &result, mError, sizeof mError),
                  1);
        EXPECT_EQ(result, c.mValue) << c.mText;
    }
    // The caller's current values are read at each evaluation.
    FormulaPtr formula = parse("V(OUT)", 0, bindings);
    bindings[0].mReal = -1;
    double result = 0;
    formula_Evaluate(formula.get(), ANALYSIS_TRAN, 0, &result, mError, sizeof mError);
    EXPECT_EQ(result, -1);

    // With bindings given, the circuit's nodes are not searched, so A is unknown here. A
    // difference needs an entry of its own and is not built from two bound voltages.
    expectParseError("V(nope)", "unknown voltage 'V(NOPE)' in formula 'V(nope)'", bindings);
    expectParseError("V(OUT,IN1)",
                     "unknown voltage difference 'V(OUT,IN1)' in formula "
                     "'V(OUT,IN1)'",
                     bindings);
    expectParseError("I(R2)", "unknown current 'I(R2)' in formula 'I(R2)'", bindings);
    expectParseError("A", "unknown parameter or signal 'A' in formula 'A'", bindings);
}

TEST_F(References, DrawsOnlyInRunsThatDisperse) {
    const char *text = "AGAUSS(10, 1, 3) + GAUSS(10, 0.1, 3, 2) + AUNIF(10, 1, 2) + "
                       "UNIF(10, 0.1, 3)";
    FormulaPtr formula = parse(text);
    ASSERT_NE(formula, nullptr) << mError;
    const RunMode runs[] = {RUNMODE_PLAIN,      RUNMODE_IMBALANCE_ALL,  RUNMODE_SWEEP,
                            RUNMODE_MONTECARLO, RUNMODE_IMBALANCE_ONLY, RUNMODE_IMBALANCE_EXCEPT};
    for (RunMode run : runs) {
        gRunMode = run;
        // The same seed before both computations makes them draw from the same sequence. In runs
        // without dispersion each of the four calls gives its nominal 10, hence 40.
        random_SetSeed(42);
        double result = 0;
        ASSERT_EQ(formula_Evaluate(formula.get(), 0, 0, &result, mError, sizeof mError), 1);
        double expected = 40;
        if (run == RUNMODE_MONTECARLO || run == RUNMODE_IMBALANCE_ONLY ||
            run == RUNMODE_IMBALANCE_EXCEPT) {
            random_SetSeed(42);
            expected = KORVA_GaussianAbs(10, 1, 3, 1) + KORVA_GaussianRel(10, 0.1, 3, 2) +
                       KORVA_UniformAbs(10, 1, 2) + KORVA_UniformRel(10, 0.1, 3);
            EXPECT_NE(result, 40);
        }
        EXPECT_DOUBLE_EQ(result, expected) << run;
    }
    // The two-argument forms draw in every run.
    gRunMode = RUNMODE_PLAIN;
    random_SetSeed(7);
    double result = 0;
    FormulaPtr uniform = parse("AUNIF(10, 1) + UNIF(10, 0.5)");
    formula_Evaluate(uniform.get(), 0, 0, &result, mError, sizeof mError);
    random_SetSeed(7);
    EXPECT_DOUBLE_EQ(result, KORVA_UniformAbs(10, 1, 1) + KORVA_UniformRel(10, 0.5, 1));
}

TEST_F(References, FormulaTracesShiftTheirHistory) {
    FormulaPtr formula = parse("S(2)");
    formula_AssignParameters(formula.get());
    T_OutputItem item = {};
    item.mKind = OUTPUT_FORMULA;
    item.mFormula = formula.get();
    ViewerTrace other = {};
    ViewerTrace trace = {};
    // The second trace has no output, so the walk over the list must pass over it.
    trace.mNext = &other;
    trace.mOutput = &item;
    gResultLists.mTraces[ANALYSIS_TRAN] = &trace;
    double result = 0;
    formula_Evaluate(formula.get(), ANALYSIS_TRAN, 1, &result, mError, sizeof mError);
    // Shifting the DC list leaves this transient trace alone, so S(2) still has no earlier point
    // at 3 and gives 0. The transient shift then keeps the point at 3, and at 4 the integral is 2
    // * (4 - 3) = 2.
    trace_ShiftFormulaTraces(ANALYSIS_DC);
    formula_Evaluate(formula.get(), ANALYSIS_TRAN, 3, &result, mError, sizeof mError);
    EXPECT_EQ(result, 0);
    trace_ShiftFormulaTraces(ANALYSIS_TRAN);
    formula_Evaluate(formula.get(), ANALYSIS_TRAN, 4, &result, mError, sizeof mError);
    EXPECT_EQ(result, 2);
    // The traces are locals, so the global list must let go of them before the test returns.
    gResultLists.mTraces[ANALYSIS_TRAN] = nullptr;
}

} // namespace
