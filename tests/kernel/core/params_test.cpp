/*
 * Tests the parameter table of the circuit and the sweep that can drive one of its entries.
 * Definitions go in by scope and name, are found again by index or name, and carry both a value
 * and its source text. Indexes follow the order of creation and shift on deletion, and the sweep
 * refers to its parameter by such an index. Each test starts with an empty table from the loaded
 * circuit fixture, which also resets the sweep, the options and the run mode afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/params.h"
#include "kernel/core/sweep.h"
#include "korva/circuit.h"
#include "loaded_circuit.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Shortens calls on the circuit's own table. A null scope defines a global parameter, and a
// definition may be overridden unless the last argument is 0.
class Params : public LoadedCircuit {
protected:
    static T_ParamTable *table() { return &gCircuit.mParams; }

    static T_Param *define(const char *inScope, const char *inName, double inValue,
                           const char *inText, int16_t inMayOverride = 1) {
        return param_Create(table(), inScope, inName, inValue, inText, inMayOverride);
    }
};

// Names are compared without regard to case, so "x" and "X" are one record and the count stays at
// 1. The second definition wins, and the warning quotes both the old and the new one.
TEST_F(Params, OverridingKeepsTheLastDefinitionAndWarns) {
    ASSERT_NE(define(nullptr, "x", 1, "1"), nullptr);
    CaptureStdout();
    T_Param *record = define(nullptr, "X", 2, "2");
    EXPECT_EQ(GetCapturedStdout(),
              "WARNING: overriding parameter X with value '2' -> 2 (previous value '1' -> 1)\n");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->mText, "'2'");
    EXPECT_EQ(record->mValue, 2);
    EXPECT_EQ(param_GetCount(table(), 0), 1);
    EXPECT_EQ(param_GetCount(table(), 1), 1);
    EXPECT_EQ(KORVA_GetDotParamValue(param_GetIndex(table(), nullptr, "x", 0)), 2);
}

// A locked definition makes the later one return null, so callers must be ready for that. The
// warning shows the refused value with five significant digits: 123456 prints as 1.2346e+05.
TEST_F(Params, ADefinitionThatMayNotBeOverriddenStays) {
    ASSERT_NE(define(nullptr, "LOCKED", 1.5, "1.5", 0), nullptr);
    CaptureStdout();
    EXPECT_EQ(define(nullptr, "locked", 123456, "123456"), nullptr);
    EXPECT_EQ(GetCapturedStdout(),
              "WARNING: overriding parameter LOCKED with value '123456' -> 1.2346e+05 is not "
              "allowed\n");
    T_Param *record = param_GetEntryByName(table(), nullptr, "LOCKED", 0);
    EXPECT_EQ(record->mValue, 1.5);
    EXPECT_STREQ(record->mText, "'1.5'");
}

// Ticks are added only where the text lacks them, so a formula that already has them is not
// wrapped twice.
TEST_F(Params, TextsAreStoredInTicks) {
    EXPECT_STREQ(define(nullptr, "A", 6, "'W*2'")->mText, "'W*2'");
    EXPECT_STREQ(define(nullptr, "B", 3, "3")->mText, "'3'");
    EXPECT_STREQ(define(nullptr, "C", 0, "")->mText, "''");
}

TEST_F(Params, LocalParametersBelongToTheirInstance) {
    define(nullptr, "W", 1, "1");
    T_Param *local = define("X1", "W", 2, "2");
    ASSERT_NE(local, nullptr);
    // The key joins scope and name with the hierarchy character from the options.
    EXPECT_STREQ(local->mKey, "X1.W");
    EXPECT_EQ(local->mFlags, PARAM_OVERRIDABLE | PARAM_LOCAL);
    // The last argument selects what is counted: 0 takes in local parameters, 1 counts global ones
    // only.
    EXPECT_EQ(param_GetCount(table(), 0), 2);
    EXPECT_EQ(param_GetCount(table(), 1), 1);

    struct Case {
        const char *mScope;
        int16_t mFallBack;
        int32_t mIndex;
    };
    // W is index 0 and X1.W index 1. X2 has no W of its own, so the lookup gives -1, or the global
    // index 0 when falling back is allowed.
    const Case cases[] = {{"X1", 0, 1}, {"X1", 1, 1}, {"X2", 0, -1}, {"X2", 1, 0}, {nullptr, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mScope != nullptr ? c.mScope : "top level");
        EXPECT_EQ(param_GetIndex(table(), c.mScope, "w", c.mFallBack), c.mIndex);
    }
    gCircuit.mOptions.mHierChar = '/';
    // The character is read when the key is built, so a change affects definitions made from then
    // on.
    EXPECT_STREQ(define("X3", "W", 3, "3")->mKey, "X3/W");
}

// Redefining P replaces the low flags and keeps the high ones: bit 12 stays, bit 3 goes, and the
// overridable flag goes too because the new definition passes 0.
TEST_F(Params, FlagsAboveTheirOwnSurviveARewrite) {
    T_Param *record = define(nullptr, "P", 1, "1");
    record->mFlags |= 1 << 12 | 1 << 3;
    define("X1", "Q", 1, "1");
    record = define(nullptr, "P", 2, "2", 0);
    EXPECT_EQ(record->mFlags, 1 << 12);
}

TEST_F(Params, DeletingMovesTheLaterOnesDown) {
    define(nullptr, "A", 1, "1");
    define("X1", "B", 2, "2");
    define(nullptr, "C", 3, "3");
    // B exists only inside X1, and deletion without a scope does not reach into instances.
    EXPECT_EQ(param_Delete(table(), nullptr, "B"), 0);
    EXPECT_EQ(param_Delete(table(), nullptr, "A"), 1);
    EXPECT_EQ(param_GetCount(table(), 0), 2);
    EXPECT_EQ(param_GetCount(table(), 1), 1);
    EXPECT_EQ(param_GetIndex(table(), nullptr, "A", 0), -1);
    // With A gone, X1.B moves from index 1 to 0 and C from 2 to 1, so an index kept across a
    // deletion refers to another parameter.
    EXPECT_EQ(param_GetIndex(table(), "X1", "B", 0), 0);
    EXPECT_EQ(param_GetIndex(table(), nullptr, "C", 0), 1);
    double value = -1;
    EXPECT_EQ(param_GetValue(table(), 2, &value), 0);
    // An index past the end reports failure but still writes 0 to the result, unlike the number
    // readers, which leave it alone.
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(KORVA_GetDotParamValue(1), 3);
    EXPECT_EQ(KORVA_GetDotParamValue(-1), 0);
}

TEST_F(Params, SettingAValueKeepsTheCallersText) {
    define(nullptr, "A", 1, "1");
    const char *text = "'A*2'";
    // X1 has no A, so the fallback argument of 1 lets the call change the global record.
    T_Param *record = param_SetValueByName(table(), "X1", "A", 1, 4, text);
    ASSERT_NE(record, nullptr);
    // Compares pointers, not contents: the record keeps the caller's pointer, so that text must
    // outlive its use in the table.
    EXPECT_EQ(record->mText, text);
    EXPECT_EQ(record->mValue, 4);
    EXPECT_EQ(param_SetValue(table(), 5, 1, text), nullptr);
}

// Local parameters are left out and do not widen the name column either: it is sized for ALPHA,
// although "hidden" is longer. Sorting uses the upper-cased names, and values show five
// significant digits.
TEST_F(Params, ListSortsGlobalParametersByName) {
    define(nullptr, "zeta", 1e-9, "1N");
    define("X1", "hidden", 2, "2");
    define(nullptr, "Alpha", 4700, "4.7K");
    define(nullptr, "b", -1.23456789, "'-1.23456789'");
    CaptureStdout();
    param_List(table());
    EXPECT_EQ(GetCapturedStdout(), "Parameters:\n"
                                   "    ALPHA = 4700            <- '4.7K'\n"
                                   "    B     = -1.2346         <- '-1.23456789'\n"
                                   "    ZETA  = 1e-09           <- '1N'\n"
                                   "\n");
}

// The swept value replaces the defined one only in sweep mode and only for the record at the
// sweep's index. A therefore stays 2 in plain mode and becomes 7 instead of 3 in sweep mode, while
// B at index 1 keeps its 3.
TEST_F(Params, SweptParameterTakesTheSweptValue) {
    define(nullptr, "A", 1, "1");
    gCircuit.mSweep.mParamIndex = 0;
    gCircuit.mSweep.mValue = 7;
    EXPECT_EQ(define(nullptr, "A", 2, "2")->mValue, 2);
    gRunMode = RUNMODE_SWEEP;
    EXPECT_EQ(define(nullptr, "A", 3, "3")->mValue, 7);
    EXPECT_EQ(define(nullptr, "B", 3, "3")->mValue, 3);
    sweep_Reset();
    // A reset during a sweep run must keep the link to the parameter; in plain mode it clears it
    // to -1.
    EXPECT_EQ(gCircuit.mSweep.mParamIndex, 0);
    gRunMode = RUNMODE_PLAIN;
    sweep_Reset();
    EXPECT_EQ(gCircuit.mSweep.mParamIndex, -1);
}

// One step of a sweep: mInside says whether it still lies within the range, and mValue is the
// expected value in either case.
struct SweepCase {
    T_SweepKind mKind;
    double mStart;
    double mStop;
    double mStep;
    int32_t mStepNumber;
    int16_t mInside;
    double mValue;
};

class Sweep : public LoadedCircuit, public testing::WithParamInterface<SweepCase> {};

// Linear steps run from start towards stop whatever the sign of mStep: from 1 to 0 with 0.25, step
// 4 gives 1 - 4 * 0.25 = 0. In logarithmic sweeps mStep is a factor, so step 2 gives 1 * 10 * 10 =
// 100. Beyond the stop value the return is 0, yet the value is still computed.
TEST_P(Sweep, StepValues) {
    const SweepCase &c = GetParam();
    T_SweepState &sweep = gCircuit.mSweep;
    sweep.mDefined = 1;
    sweep.mKind = c.mKind;
    sweep.mStart = c.mStart;
    sweep.mStop = c.mStop;
    sweep.mStep = c.mStep;
    sweep.mPointsPerDecade = 10;
    double value = -99;
    EXPECT_EQ(sweep_GetStepValue(c.mStepNumber, &value), c.mInside);
    EXPECT_DOUBLE_EQ(value, c.mValue);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Sweep,
                         testing::Values(SweepCase{SWEEP_LINEAR, 0, 1, 0.25, 0, 1, 0},
                                         SweepCase{SWEEP_LINEAR, 0, 1, 0.25, 4, 1, 1},
                                         SweepCase{SWEEP_LINEAR, 0, 1, 0.25, 5, 0, 1.25},
                                         SweepCase{SWEEP_LINEAR, 1, 0, 0.25, 4, 1, 0},
                                         SweepCase{SWEEP_LINEAR, 1, 0, -0.25, 5, 0, -0.25},
                                         SweepCase{SWEEP_LOGARITHMIC, 1, 100, 10, 2, 1, 100},
                                         SweepCase{SWEEP_LOGARITHMIC, 1, 100, 10, 3, 0, 1000}));

TEST_F(LoadedCircuit, ListSweepsGiveTheirValues) {
    T_SweepState &sweep = gCircuit.mSweep;
    double value = -99;
    // Until the sweep is marked as defined, even step 0 is outside.
    EXPECT_EQ(sweep_GetStepValue(0, &value), 0);
    sweep.mDefined = 1;
    sweep.mKind = SWEEP_LIST;
    sweep.mListValues = static_cast<double *>(malloc(2 * sizeof(double)));
    sweep.mListValues[0] = 5;
    sweep.mListValues[1] = -2;
    sweep.mListCount = 2;
    EXPECT_EQ(sweep_GetStepValue(1, &value), 1);
    EXPECT_EQ(value, -2);
    value = -99;
    EXPECT_EQ(sweep_GetStepValue(2, &value), 0);
    // Past the end of a list there is nothing to compute, so the result stays untouched, unlike in
    // the linear and logarithmic kinds.
    EXPECT_EQ(value, -99);
    sweep.mValue = 3;
    EXPECT_EQ(sweep_GetCurrentValue(), 3);
}

} // namespace
