#include "kernel/solver/settings.h"

#include <gtest/gtest.h>

#include "kernel/core/runstate.h"
#include "kernel/results/export.h"
#include "korva/tolerances.h"
#include "model_fixture.h"

namespace {

using SettingsReset = ModelTest;

// What a first directive pass may set, and what the second pass's directives set.
void setEverything() {
    T_Circuit &c = gCircuit;
    c.mOptions.mFlavor = FLAVOR_HSPICE;
    c.mOptions.mHierChar = ':';
    c.mOptions.mSeed = 6;
    c.mOptions.mSwift = 1;
    c.mOptions.mExportFormats = kExportDat | kExportRaw;
    c.mOptions.mDelaySelect = 2;
    c.mOptions.mVinRangeGiven = 1;
    c.mInterface.mVerilogRtoLow[13] = 50.0;
    c.mWarnings[WARNING_MISC] = {7, 7};
    c.mOptions.mGmin = {PARAM_REAL, nullptr, "1n", 1e-9};
    c.mOptions.mTemperature = {PARAM_REAL, nullptr, "50", 50.0};
    c.mTransient.mMethod = METHOD_GEAR;
    c.mTransient.mLteControl = 1;
    c.mTransient.mHstart = 1e-6;
    c.mTransient.mDefined = 1;
    c.mTransient.mTraceBreak = 0;
    c.mOperatingPoint.mHeuristics = HEURISTICS_DELTA_V;
    c.mOperatingPoint.mStale = 0;
    c.mAc.mSensitivities = 1;
    c.mLogAxis[ANALYSIS_AC] = 0;
    c.mDc.mCount = 50;
    c.mRelax.mEnabled = 1;
    c.mMath.mDefined = 1;
    c.mCalibration.mRequested = 1;
    c.mOptions.mCompare = 1;
    *KORVA_InstantiateTolerance("DEFAULT_VOLTAGE") = 1e-3;
    c.mTransient.mRelativeAccuracy = 0.5;
}

TEST_F(SettingsReset, PartialResetKeepsWhatTheFirstPassSet) {
    setEverything();
    settings_Reset(0);
    const T_Circuit &c = gCircuit;
    // Kept for the whole load.
    EXPECT_EQ(c.mOptions.mFlavor, FLAVOR_HSPICE);
    EXPECT_EQ(c.mOptions.mHierChar, ':');
    EXPECT_EQ(c.mOptions.mSeed, 6);
    EXPECT_EQ(c.mOptions.mSwift, 1);
    EXPECT_EQ(c.mOptions.mExportFormats, kExportDat | kExportRaw);
    EXPECT_EQ(c.mOptions.mDelaySelect, 2);
    EXPECT_EQ(c.mOptions.mVinRangeGiven, 1);
    EXPECT_DOUBLE_EQ(c.mInterface.mVerilogRtoLow[13], 50.0);
    EXPECT_EQ(c.mWarnings[WARNING_MISC].mLimit, 7);
    EXPECT_EQ(c.mTransient.mTraceBreak, 0);
    EXPECT_DOUBLE_EQ(*c.mTransient.mVoltageAccuracy, 1e-3);
    // Given back to their defaults.
    EXPECT_DOUBLE_EQ(c.mOptions.mGmin.mValue, 1e-12);
    EXPECT_DOUBLE_EQ(c.mOptions.mTemperature.mValue, 27.0);
    EXPECT_EQ(c.mTransient.mMethod, METHOD_TRAP);
    EXPECT_EQ(c.mTransient.mLteControl, 0);
    EXPECT_EQ(c.mTransient.mDefined, 0);
    EXPECT_DOUBLE_EQ(c.mTransient.mHstart, 1e-9);
    EXPECT_DOUBLE_EQ(c.mTransient.mHmax, 1e-5); // ten times the step in force before
    EXPECT_DOUBLE_EQ(c.mTransient.mRelativeAccuracy, 0.001);
    EXPECT_EQ(c.mOperatingPoint.mHeuristics, HEURISTICS_LOG);
    EXPECT_EQ(c.mOperatingPoint.mStale, 1);
    EXPECT_EQ(c.mOperatingPoint.mHelpTarget, &c.mOptions.mGmindc);
    EXPECT_EQ(c.mAc.mSensitivities, 0);
    EXPECT_EQ(c.mLogAxis[ANALYSIS_AC], 1);
    EXPECT_EQ(c.mLogAxis[ANALYSIS_NOISE], 1);
    EXPECT_EQ(c.mLogAxis[ANALYSIS_DC], 0);
    EXPECT_EQ(c.mDc.mCount, 0);
    EXPECT_EQ(c.mRelax.mEnabled, 0);
    EXPECT_EQ(c.mMath.mDefined, 0);
    EXPECT_EQ(c.mCalibration.mRequested, 0);
    EXPECT_EQ(c.mCalibration.mAnalysis, ANALYSIS_TRAN);
    // Never reset.
    EXPECT_EQ(c.mOptions.mCompare, 1);
}

// Without a preference store the built-in preferences apply: the kernel's own dialect, '.', and
// every warning class written but SHORT.
TEST_F(SettingsReset, FullResetTakesThePreferences) {
    setEverything();
    gRunState.mRunIndex = 4;
    settings_Reset(1);
    const T_Circuit &c = gCircuit;
    EXPECT_EQ(c.mOptions.mFlavor, FLAVOR_KORVA);
    EXPECT_EQ(c.mOptions.mHierChar, '.');
    EXPECT_EQ(c.mOptions.mSeed, 0);
    EXPECT_EQ(c.mOptions.mSwift, 0);
    EXPECT_EQ(c.mOptions.mExportFormats, kExportSpi3Binary);
    EXPECT_EQ(c.mOptions.mDelaySelect, 1);
    EXPECT_DOUBLE_EQ(c.mInterface.mVerilogRtoLow[13], 10.0);
    EXPECT_DOUBLE_EQ(c.mInterface.mVhdlRtoHigh[3], 20.0);
    EXPECT_DOUBLE_EQ(c.mInterface.mRiseDual, 1e-9);
    EXPECT_DOUBLE_EQ(c.mInterface.mUnknownLow, 2.5);
    EXPECT_EQ(c.mTransient.mTraceBreak, 1);
    EXPECT_EQ(c.mOptions.mGminUseMultiplicity, 1);
    EXPECT_EQ(gRunState.mRunIndex, 0);
    EXPECT_EQ(gRunState.mRunCount, 1);
    for (int32_t i = 0; i < KORVA_WARNING_CLASS_COUNT; i++) {
        EXPECT_EQ(c.mWarnings[i].mCount, 0) << i;
        EXPECT_EQ(c.mWarnings[i].mLimit, i == WARNING_SHORT ? 0 : INT32_MAX) << i;
    }
    // The node table holds ground again, a global net; the parameter table is empty.
    EXPECT_EQ(nametable_GetIndex(&gCircuit.mAnalogNodes, "0"), 0);
    EXPECT_EQ(globalnet_Contains(&gCircuit.mAnalogNodes, "0"), 1);
    EXPECT_EQ(param_GetCount(&gCircuit.mParams, 0), 0);
}

} // namespace
