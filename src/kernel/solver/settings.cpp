// The settings reset. A full reset runs at the start of a load; a partial one after the first
// directive pass, the model pass and the elaboration, so that only the second pass's
// directives set the analysis settings.
#include "kernel/solver/settings.h"

#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/preferences.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/netlist/map.h"
#include "kernel/results/erc.h"
#include "kernel/results/export.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/montecarlo.h"
#include "korva/plugin.h"
#include "korva/tolerances.h"
#include "korva/z3av.h"

namespace {

constexpr double kSettingsGminDefault = 1e-12;
constexpr double kHstartDefault = 1e-9;

// Output-stage resistances of the Verilog interface by strength level: HIZ, then the 1, 0 and
// X levels from the weakest (SM) to the strongest (SU).
constexpr double kVerilogRtoHigh[kStrengthLevels] = {1e7, 1e6, 1e5, 1e4, 1e3, 100, 10,  1,
                                                     1e7, 1e7, 1e7, 1e7, 1e7, 1e7, 1e7, 2e6,
                                                     2e5, 2e4, 2e3, 200, 20,  2};
constexpr double kVerilogRtoLow[kStrengthLevels] = {1e7, 1e7, 1e7, 1e7, 1e7, 1e7, 1e7, 1e7,
                                                    1e6, 1e5, 1e4, 1e3, 100, 10,  1,   2e6,
                                                    2e5, 2e4, 2e3, 200, 20,  2};
// The VHDL interface by value slot 'Z', '1', '0', 'X'.
constexpr double kVhdlRtoLow[kVhdlLogicValues] = {1e7, 1e7, 10.0, 20.0};
constexpr double kVhdlRtoHigh[kVhdlLogicValues] = {1e7, 10.0, 1e7, 20.0};

void setReal(T_ParamValue &outValue, double inValue) {
    outValue = {PARAM_REAL, nullptr, nullptr, inValue};
}

void resetTables() {
    T_Circuit &c = gCircuit;
    param_FreeTable(&c.mParams);
    param_CreateTable(&c.mParams);
    nametable_Free(&c.mAnalogNodes);
    c.mNodeCount = 0;
    // Ground is always a global net.
    if (nametable_Init(&c.mAnalogNodes) && globalnet_Add(&c.mAnalogNodes, "0"))
        nametable_Register(&c.mAnalogNodes, "0");
    break_FreeAll();
    // The logic-side tables need no emptying: the load created them afresh just before.
}

void resetInterfaces() {
    T_InterfaceSettings &itf = gCircuit.mInterface;
    memcpy(itf.mVerilogRtoHigh, kVerilogRtoHigh, sizeof kVerilogRtoHigh);
    memcpy(itf.mVerilogRtoLow, kVerilogRtoLow, sizeof kVerilogRtoLow);
    memcpy(itf.mVhdlRtoLow, kVhdlRtoLow, sizeof kVhdlRtoLow);
    memcpy(itf.mVhdlRtoHigh, kVhdlRtoHigh, sizeof kVhdlRtoHigh);
    itf.mHighCapa = 0.0;
    itf.mHighLevel = 5.0;
    itf.mLowCapa = 0.0;
    itf.mLowLevel = 0.0;
    itf.mRiseDual = 1e-9;
    itf.mUnknownLow = 2.5;
    itf.mUnknownHigh = 2.5;
    T_Options &o = gCircuit.mOptions;
    o.mTimeScale = 1e-9;
    o.mDelaySelect = 1;
    o.mDelayShrink = 1.0;
    o.mInitialTime = 0.0;
    o.mVstart = 0.0;
    o.mVinMin = -1.0;
    o.mVinMax = 6.0;
    o.mVinRangeGiven = 0;
}

void resetWarnings() {
    for (T_WarningCounter &counter : gCircuit.mWarnings)
        counter = {0, INT32_MAX};
    struct Silenceable {
        T_WarningClass mClass;
        int16_t (*mPreference)(int16_t);
    };
    const Silenceable classes[] = {{WARNING_DEVGEO, KORVA_GetSpiceWarningDeviceGeometry},
                                   {WARNING_DEVPARAM, KORVA_GetSpiceWarningDeviceParam},
                                   {WARNING_SHORT, KORVA_GetSpiceWarningDeviceShorted},
                                   {WARNING_MODPARAM, KORVA_GetSpiceWarningModelParam}};
    for (const Silenceable &entry : classes)
        if (!entry.mPreference(0))
            gCircuit.mWarnings[entry.mClass].mLimit = 0;
}

// What only a full reset gives back: the settings of the first directive pass and of the
// whole load.
void resetForLoad() {
    T_Circuit &c = gCircuit;
    T_Options &o = c.mOptions;
    o.mFlavor = KORVA_GetSpiceFlavor(0);
    o.mHierChar = static_cast<char>(KORVA_GetKernelHierarchySeparator(0) & 0xff);
    o.mDollarIdentifiers = KORVA_GetSpiceDollarIdentifiers(0, static_cast<int16_t>(o.mFlavor));
    resetTables();
    map_Reset();
    resetInterfaces();

    sweep_Reset();
    mc_ResetSettings();
    Z3AV_ResetAnalogBreak();
    o.mCreateHisFile = 0;
    c.mTransient.mTraceBreak = 1;
    // The archive of the last load is forgotten, and its .MAP mappings.
    o.mArchive = nullptr;
    o.mArchiveOpen = 0;
    o.mArchiveCreated = 0;
    map_Reset();

    o.mSeed = 0;
    o.mSwift = 0;
    o.mDvlin = 0.001;
    // The saved outputs and the export formats hold for the whole load.
    output_ResetTable(&gResultLists);
    output_ResetExportSettings();
    resetWarnings();
    // A multi-run sets its run before the reload: plug-ins ask for it while they elaborate.
    if (gRunMode == RUNMODE_PLAIN) {
        gRunState.mRunIndex = 0;
        gRunState.mRunCount = 1;
    }
}

void resetConductances() {
    T_Options &o = gCircuit.mOptions;
    setReal(o.mGmindc, kSettingsGminDefault);
    setReal(o.mGmin, kSettingsGminDefault);
    setReal(o.mGminjunc, kSettingsGminDefault);
    setReal(o.mGdsmos, kSettingsGminDefault);
    setReal(o.mGbdsmos, 1e-13);
    setReal(o.mCapamin, 0.0);
    setReal(o.mImaxjunc, 1.0);
    o.mGminjuncGiven = 0;
    o.mGdsmosGiven = 0;
    o.mGbdsmosGiven = 0;
    o.mGminUseMultiplicity = KORVA_GetSpiceGminUseMultiplicity(0, 0);
    o.mGminInDeviceCurrent = KORVA_GetSpiceGminInDeviceCurrent(0, 0);
    o.mPivmin = 1e-15;
    setReal(o.mTemperature, 27.0);
    setReal(o.mNominalTemperature, 27.0);
}

void resetOperatingPoint() {
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    op = {};
    op.mStale = 1;
    op.mHeuristics = HEURISTICS_LOG;
    op.mTryAll = 1;
    op.mResetState = 1;
    op.mSmallWindow = 1;
    op.mBiasInfo = BIASINFO_DEFAULT;
    op.mHelpName = "GMINDC";
    op.mHelpTarget = &gCircuit.mOptions.mGmindc;
    op.mHelpValues[0] = 1e-4;
    op.mHelpValues[1] = 1e-12;
    op.mHelpValues[2] = 0.5;
    op.mVmax = 100.0;
    op.mVmin = -100.0;
    op.mMaxIter = 500;
}

void resetSmallSignal() {
    T_Circuit &c = gCircuit;
    c.mDc = {};
    c.mDc.mContinuation = 1;
    c.mDc.mIncrement = 1.0;
    c.mAc = {5.0, 10.0, 1e9, 1, 0};
    c.mNoise = {};
    c.mNoise.mOpFirst = 1;
    c.mNoise.mOutPlus = -1;
    c.mNoise.mOutMinus = -1;
    c.mNoise.mInputIndex = -1;
    c.mNoise.mPoints = -1;
    c.mNoise.mFmin = -1.0;
    c.mNoise.mFmax = -1.0;
}

void resetTransient() {
    T_Circuit &c = gCircuit;
    T_TransientSettings &t = c.mTransient;
    T_Options &o = c.mOptions;
    t.mDefined = 0;
    t.mHGiven = 0;
    o.mInfo = 0;
    t.mDuration = 1e-7;
    t.mDisplayStart = 0.0;
    t.mDisplayStep = 1e-9;
    t.mHmin = 1e-15;
    t.mHmax = 10.0 * t.mHstart;
    t.mBrakingFactor = 0.125;
    t.mAcceleratorFactor = 2.0;
    t.mMethod = METHOD_TRAP;
    t.mOpFirst = 1;
    t.mNoiseSpecified = 0;
    t.mNoiseStep = 0.0;
    t.mSync = 0;
    t.mLteControl = 0;
    t.mMethodCurrents = 0;
    t.mMethodVoltages = 0;
    t.mMethodGlobal = 0;
    t.mMethodScale = 0;
    t.mVoltageScale = 1.0;
    t.mCurrentScale = 0.1;
    t.mMethodFactor = 10.0;
    c.mRelax = {0, 0, 1e-6, 1e-7, 1.0, 10};
    o.mFilt = 0.0;
    o.mDv = 1e-8;
    o.mDvGiven = 0;
    o.mIteracc = 3;
    o.mEasyIterLimit = 6;
    o.mItermax = 20;
    o.mLufreq = 1;
    o.mDigits = 3;
    o.mBypass = -1.0;
    o.mSnrLow = 0.0;
    o.mSnrHigh = 0.0;
}

void resetSteps() {
    T_TransientSettings &t = gCircuit.mTransient;
    t.mHprime = kHstartDefault;
    t.mHstart = kHstartDefault;
    t.mRelativeAccuracy = 0.001;
    t.mVoltageAccuracy = KORVA_InstantiateTolerance("DEFAULT_VOLTAGE");
    t.mCurrentAccuracy = KORVA_InstantiateTolerance("DEFAULT_CURRENT");
}

} // namespace

void settings_Reset(int16_t inFull) {
    T_Circuit &c = gCircuit;
    if (inFull)
        resetForLoad();

    erc_SetOptions(0, -1.0, -1.0, -1);
    c.mOptions.mLprintAll = 0;
    c.mOptions.mVhdlPrintAll = 0;
    c.mToggleTest.mEnabled = 0;
    c.mOptions.mExclusive = 0;
    c.mOptions.mExclusivePeriod = 20;
    c.mOptions.mFullExclusive = 0;
    resetConductances();
    viewer_ResetKinds();
    resetOperatingPoint();
    resetSmallSignal();
    resetTransient();
    c.mPowerup = {1e-7, 2e-8};
    resetSteps();
    // A math sweep is an analysis setting like the others: a reloaded circuit without .MATH
    // has none.
    c.mMath = {};

    c.mOptions.mViewSpikes = 0;
    for (int i = 0; i < kAnalysisKinds; i++) {
        c.mLogAxis[i] = (i == ANALYSIS_AC || i == ANALYSIS_NOISE) ? 1 : 0;
        c.mRefused[i] = 0;
    }

    c.mCalibration = {};
    c.mCalibration.mAnalysis = ANALYSIS_TRAN;
}
