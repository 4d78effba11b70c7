// Exports through which hosts read and change the analysis settings of the loaded circuit.
// They only read or write the circuit record; the next analysis uses what they wrote.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/text.h"
#include "kernel/shell/session.h"
#include "kernel/solver/solver.h"
#include "korva/analyses.h"
#include "korva/circuit.h"
#include "korva/files.h"
#include "korva/numbers.h"

namespace {

// The result conventions of the out-parameter getters: 1 and nothing written without a circuit.
template <typename T, typename F> int16_t apisettings_Read(T *outResult, F inField) {
    // The field arrives by value and is therefore read before the circuit check, so callers may
    // pass only expressions that can be evaluated without a circuit. A null outResult still
    // returns 0.
    if (!gSession.mLoaded)
        return 1;
    if (outResult != nullptr)
        *outResult = static_cast<T>(inField);
    return 0;
}

// A comparison that is false for a value that is not a number refuses it too.
int16_t apisettings_Store(double *ioField, double inValue, double inLowest) {
    // The null test serves the accuracy pointers, which may not be set up yet. The bound itself is
    // accepted: with a lowest of 0.0, 0.0 is stored and -1.0 is refused with 1, leaving the field
    // as it was.
    if (!gSession.mLoaded || ioField == nullptr || !(inValue >= inLowest))
        return 1;
    *ioField = inValue;
    return 0;
}

// Any non-zero flag becomes 0, so the flag is 0 or 1 afterwards. The reference lets the caller's
// own field change, and the new state is returned.
int16_t apisettings_Toggle(int16_t &ioFlag) {
    ioFlag = ioFlag == 0 ? 1 : 0;
    return ioFlag;
}

// A missing circuit, a null name and an unknown parameter all come back below 0, which the sweep
// definitions turn into a refusal.
int32_t apisettings_GlobalParam(const char *inName) {
    if (!gSession.mLoaded || inName == nullptr)
        return -1;
    return KORVA_GetDotParamIndex(nullptr, inName, 1);
}

// All of these conditions are needed. A linear or logarithmic sweep leaves an earlier list
// allocated, so the kind must be tested, and a list that failed halfway leaves a buffer with
// mDefined at 0.
bool apisettings_ListDefined() {
    const T_SweepState &sweep = gCircuit.mSweep;
    return gSession.mLoaded && sweep.mDefined && sweep.mKind == SWEEP_LIST &&
           sweep.mListValues != nullptr;
}

} // namespace

// The getters that return their value directly have no status to give, so most of them read the
// circuit record as it stands, with or without a loaded circuit. The getters with an out-parameter
// return 1 in that case.
double KORVA_GetOPMaximumVoltageClamp(void) {
    return gCircuit.mOperatingPoint.mVmax;
}

double KORVA_GetOPMinimumVoltageClamp(void) {
    return gCircuit.mOperatingPoint.mVmin;
}

double KORVA_GetOPDeltaVoltagePerIteration(void) {
    return gCircuit.mOperatingPoint.mDeltaV;
}

double KORVA_GetPowerupDuration(void) {
    return gCircuit.mPowerup.mDuration;
}

double KORVA_GetPowerupRiseTime(void) {
    return gCircuit.mPowerup.mRiseTime;
}

// The accuracy pointers designate tolerances that exist only once a circuit set them up.
double KORVA_GetTransientVoltageAccuracy(void) {
    const double *accuracy = gCircuit.mTransient.mVoltageAccuracy;
    return accuracy != nullptr ? *accuracy : 0.0;
}

double KORVA_GetTransientCurrentAccuracy(void) {
    const double *accuracy = gCircuit.mTransient.mCurrentAccuracy;
    return accuracy != nullptr ? *accuracy : 0.0;
}

double KORVA_GetTransientRelativeAccuracy(void) {
    return gCircuit.mTransient.mRelativeAccuracy;
}

double KORVA_GetTransientMinimumTimestep(void) {
    return gCircuit.mTransient.mHmin;
}

double KORVA_GetTransientMaximumTimestep(void) {
    return gCircuit.mTransient.mHmax;
}

double KORVA_GetTransientDuration(void) {
    return gCircuit.mTransient.mDuration;
}

double KORVA_GetTransientDisplayStep(void) {
    return gCircuit.mTransient.mDisplayStep;
}

double KORVA_GetTransientDisplayStart(void) {
    return gCircuit.mTransient.mDisplayStart;
}

double KORVA_GetTransientNoiseStep(void) {
    return gCircuit.mTransient.mNoiseStep;
}

double KORVA_GetTransientBrakingFactor(void) {
    return gCircuit.mTransient.mBrakingFactor;
}

double KORVA_GetTransientAcceleratorFactor(void) {
    return gCircuit.mTransient.mAcceleratorFactor;
}

// The superpose flags belong to the session and not to the circuit record, so they can be read and
// set without a circuit.
int16_t KORVA_GetTransientSuperposeFlag(void) {
    return gSession.mSuperpose.mTransient;
}

int16_t KORVA_GetTraceBreakFlag(void) {
    return gCircuit.mTransient.mTraceBreak;
}

int16_t KORVA_GetAcSuperposeFlag(void) {
    return gSession.mSuperpose.mAc;
}

int16_t KORVA_GetExclusiveFlag(void) {
    return gCircuit.mOptions.mExclusive;
}

double KORVA_GetTimeScale(void) {
    return gCircuit.mOptions.mTimeScale;
}

double KORVA_GetLRisedual(void) {
    return gCircuit.mInterface.mRiseDual;
}

double KORVA_GetGminjunc(void) {
    return gCircuit.mOptions.mGminjunc.mValue;
}

double KORVA_GetGdsmos(void) {
    return gCircuit.mOptions.mGdsmos.mValue;
}

double KORVA_GetGbdsmos(void) {
    return gCircuit.mOptions.mGbdsmos.mValue;
}

double KORVA_GetCapamin(void) {
    return gCircuit.mOptions.mCapamin.mValue;
}

double KORVA_GetPivmin(void) {
    return gCircuit.mOptions.mPivmin;
}

double KORVA_GetFilt(void) {
    return gCircuit.mOptions.mFilt;
}

double KORVA_GetTemperature(void) {
    return gCircuit.mOptions.mTemperature.mValue;
}

double KORVA_GetLufreq(void) {
    return gCircuit.mOptions.mLufreq;
}

int16_t KORVA_GetAcLogFlag(void) {
    return gSession.mLoaded ? gCircuit.mLogAxis[ANALYSIS_AC] : 0;
}

int16_t KORVA_GetOPMaximumIteration(int32_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOperatingPoint.mMaxIter);
}

int16_t KORVA_GetOPMonitoropFlag(int16_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOperatingPoint.mMonitorOp);
}

int16_t KORVA_GetOPSmallMonitoropFlag(int16_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOperatingPoint.mSmallWindow == 0 ? 1 : 0);
}

int16_t KORVA_GetTransientNoiseSpecified(int16_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mTransient.mNoiseSpecified);
}

int16_t KORVA_GetIntegrationMethod(int16_t *outSolver) {
    return apisettings_Read(outSolver, gCircuit.mTransient.mMethod);
}

int16_t KORVA_GetTransientItermax(int32_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOptions.mItermax);
}

int16_t KORVA_GetTransientIteracc(int32_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOptions.mIteracc);
}

int16_t KORVA_GetTransientRelaxFlag(int16_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mRelax.mEnabled);
}

int16_t KORVA_GetTransientToggleTestFlag(int16_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mToggleTest.mEnabled);
}

int16_t KORVA_GetViewspikesFlag(int16_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOptions.mViewSpikes);
}

// A disabled toggle test has no window to report and returns 1, the same code as a missing
// circuit; outResult is untouched in both cases.
int16_t KORVA_GetTransientToggleTestTimeWindow(double *outResult) {
    if (!gCircuit.mToggleTest.mEnabled)
        return 1;
    return apisettings_Read(outResult, gCircuit.mToggleTest.mWindow);
}

int16_t KORVA_GetDelayShrinkFactor(double *outResult) {
    return apisettings_Read(outResult, gCircuit.mOptions.mDelayShrink);
}

int16_t KORVA_GetMinTypMaxDelaySelector(int32_t *outResult) {
    return apisettings_Read(outResult, gCircuit.mOptions.mDelaySelect);
}

int16_t KORVA_GetAcFstart(double *outResult) {
    return apisettings_Read(outResult, gCircuit.mAc.mFstart);
}

int16_t KORVA_GetAcFstop(double *outResult) {
    return apisettings_Read(outResult, gCircuit.mAc.mFstop);
}

int16_t KORVA_GetAcNbpoints(double *outResult) {
    return apisettings_Read(outResult, gCircuit.mAc.mPoints);
}

int16_t KORVA_GetDCValueStart(double *outValue) {
    return apisettings_Read(outValue, gCircuit.mDc.mStart);
}

int16_t KORVA_GetDCValueStop(double *outValue) {
    return apisettings_Read(outValue, gCircuit.mDc.mStop);
}

int16_t KORVA_GetDCValueIncrement(double *outValue) {
    return apisettings_Read(outValue, gCircuit.mDc.mIncrement);
}

const char *KORVA_GetDCValueName(void) {
    return gSession.mLoaded ? gCircuit.mDc.mName : "";
}

// The pointer itself is passed, not its address: the new value goes into the tolerance it
// designates, and while it is null the store is refused with 1.
int16_t KORVA_SetTransientVoltageAccuracy(double inNewValue) {
    return apisettings_Store(gCircuit.mTransient.mVoltageAccuracy, inNewValue, 0.0);
}

int16_t KORVA_SetTransientCurrentAccuracy(double inNewValue) {
    return apisettings_Store(gCircuit.mTransient.mCurrentAccuracy, inNewValue, 0.0);
}

int16_t KORVA_SetTransientRelativeAccuracy(double inNewValue) {
    return apisettings_Store(&gCircuit.mTransient.mRelativeAccuracy, inNewValue, 0.0);
}

int16_t KORVA_SetTransientMinimumTimestep(double inNewValue) {
    return apisettings_Store(&gCircuit.mTransient.mHmin, inNewValue, 0.0);
}

int16_t KORVA_SetTransientMaximumTimestep(double inNewValue) {
    return apisettings_Store(&gCircuit.mTransient.mHmax, inNewValue, 0.0);
}

int16_t KORVA_SetTransientDuration(double inNewValue) {
    return apisettings_Store(&gCircuit.mTransient.mDuration, inNewValue, 0.0);
}

int16_t KORVA_SetTransientDisplayStep(double inNewValue) {
    return apisettings_Store(&gCircuit.mTransient.mDisplayStep, inNewValue, 0.0);
}

int16_t KORVA_SetTransientDisplayStart(double inNewValue) {
    return apisettings_Store(&gCircuit.mTransient.mDisplayStart, inNewValue, 0.0);
}

int16_t KORVA_SetAcFstart(double inNewValue) {
    return apisettings_Store(&gCircuit.mAc.mFstart, inNewValue, 0.0);
}

int16_t KORVA_SetAcFstop(double inNewValue) {
    return apisettings_Store(&gCircuit.mAc.mFstop, inNewValue, 0.0);
}

// The sweep needs at least one point, so the lowest value is 1.0 and not 0.0. The count is held as
// a double, so a fraction such as 1.5 is stored as given.
int16_t KORVA_SetAcNbpts(double inNewValue) {
    return apisettings_Store(&gCircuit.mAc.mPoints, inNewValue, 1.0);
}

// The range test relies on the method constants being consecutive from METHOD_TRAP to
// METHOD_BACKWARD_EULER. Result 1 means no circuit or an unknown method, 5 a conflict with
// relaxation; either way the present method stays.
int16_t KORVA_SetIntegrationMethod(int16_t inSolver) {
    if (!gSession.mLoaded || inSolver < METHOD_TRAP || inSolver > METHOD_BACKWARD_EULER)
        return 1;
    // Relaxation integrates with Gear only.
    if (gCircuit.mRelax.mEnabled && inSolver != METHOD_GEAR)
        return 5;
    gCircuit.mTransient.mMethod = inSolver;
    return 0;
}

// The assignment doubles as the result, so the host gets back the state just stored. The value is
// kept as given and not reduced to 0 or 1, and no circuit is required.
int16_t KORVA_SetTransientSuperposeFlag(int16_t inNewState) {
    return gSession.mSuperpose.mTransient = inNewState;
}

int16_t KORVA_SetTraceBreakFlag(int16_t inNewState) {
    return gCircuit.mTransient.mTraceBreak = inNewState;
}

int16_t KORVA_SetAcSuperposeFlag(int16_t inNewState) {
    return gSession.mSuperpose.mAc = inNewState;
}

int16_t KORVA_ToggleTransientSuperposeFlag(void) {
    return apisettings_Toggle(gSession.mSuperpose.mTransient);
}

int16_t KORVA_ToggleTransientTraceBreakFlag(void) {
    return apisettings_Toggle(gCircuit.mTransient.mTraceBreak);
}

int16_t KORVA_ToggleAcSuperposeFlag(void) {
    return apisettings_Toggle(gSession.mSuperpose.mAc);
}

// The small-signal directives set the axis of AC and noise together; so does a host.
void KORVA_SetAcLogFlag(int16_t inNewState) {
    if (!gSession.mLoaded)
        return;
    gCircuit.mLogAxis[ANALYSIS_AC] = inNewState;
    gCircuit.mLogAxis[ANALYSIS_NOISE] = inNewState;
}

// Going through the setter keeps the noise axis in step. If the two differed before, both end up
// with the opposite of the AC axis.
int16_t KORVA_ToggleAcLogFlag(void) {
    if (!gSession.mLoaded)
        return 0;
    KORVA_SetAcLogFlag(gCircuit.mLogAxis[ANALYSIS_AC] == 0 ? 1 : 0);
    return gCircuit.mLogAxis[ANALYSIS_AC];
}

// The full flag is derived: a non-zero state with rate 0 sets it, while state 1 with rate 10
// clears it. Each call thus overwrites what KORVA_SetFullExclusiveFlag stored, so that one has to
// be called afterwards to have effect.
void KORVA_SetExclusiveFlag(int16_t inResult, int16_t inRate) {
    if (!gSession.mLoaded)
        return;
    T_Options &options = gCircuit.mOptions;
    options.mExclusive = inResult;
    options.mExclusivePeriod = inRate;
    options.mFullExclusive = inResult != 0 && inRate == 0 ? 1 : 0;
}

void KORVA_SetFullExclusiveFlag(int16_t inNewState) {
    if (gSession.mLoaded)
        gCircuit.mOptions.mFullExclusive = inNewState;
}

// Results are 1 for no circuit, 2 for the display step and 3 for the display start, and the first
// failure wins. The negated comparisons refuse equality and values that are not numbers: a step of
// 1 ms in a duration of 1 ms gives 2.
int16_t KORVA_CheckTransientParameters(void) {
    if (!gSession.mLoaded)
        return 1;
    const T_TransientSettings &transient = gCircuit.mTransient;
    if (!(transient.mDisplayStep < transient.mDuration))
        return 2;
    if (!(transient.mDisplayStart < transient.mDuration))
        return 3;
    return 0;
}

// The start must lie strictly below the stop. Equal frequencies or a value that is not a number
// make the comparison false and give 4.
int16_t KORVA_CheckAcParameters(void) {
    if (!gSession.mLoaded)
        return 1;
    return gCircuit.mAc.mFstart < gCircuit.mAc.mFstop ? 0 : 4;
}

// The return value tells whether a circuit is loaded; whether a sweep exists is told through
// outIsSweepDefined.
int16_t KORVA_CheckSweepParameters(int16_t *outIsSweepDefined) {
    return apisettings_Read(outIsSweepDefined, gCircuit.mSweep.mDefined);
}

// Everything is checked before the first field is written, so a refused definition leaves the
// earlier sweep in force. KORVA_DefineListSweepParameters behaves differently.
int16_t KORVA_DefineLinOrLogSweepParameters(const char *inParameterToSweep, int32_t inLinNLog,
                                            double inStart, double inStop, double inStep) {
    int32_t index = apisettings_GlobalParam(inParameterToSweep);
    if (index < 0)
        return 1;
    // Any value other than 1 selects a logarithmic sweep.
    bool linear = inLinNLog == 1;
    // The runner makes one run per step: a sweep whose steps cannot be counted is refused.
    int64_t steps = linear ? sweep_CountSteps(inStop - inStart, fabs(inStep))
                           : sweep_CountSteps(log(inStop / inStart), log(inStep));
    if (steps < 0)
        return 1;
    T_SweepState &sweep = gCircuit.mSweep;
    sweep.mParamIndex = index;
    sweep.mKind = linear ? SWEEP_LINEAR : SWEEP_LOGARITHMIC;
    sweep.mStart = inStart;
    sweep.mStop = inStop;
    sweep.mStep = inStep;
    // A ratio of 10 gives 1 point per decade, and a ratio of 2 gives 1 / 0.301 = 3.32, rounded to
    // 3. A ratio of 100 gives 0.5, which may round to 0, so fmax holds the result at 1. Linear
    // sweeps store 0.
    sweep.mPointsPerDecade =
        linear ? 0 : static_cast<int32_t>(fmax(1.0, nearbyint(1.0 / log10(inStep))));
    sweep.mStepCount = static_cast<int32_t>(steps);
    sweep.mDefined = 1;
    return 0;
}

// An unknown parameter is refused before anything changes. After that, the list is parsed straight
// into the sweep record, and mDefined turns to 1 only when every word has been converted.
int16_t KORVA_DefineListSweepParameters(const char *inParameterToSweep, const char *inValueList) {
    int32_t index = apisettings_GlobalParam(inParameterToSweep);
    if (index < 0)
        return 1;
    T_SweepState &sweep = gCircuit.mSweep;
    sweep.mParamIndex = index;
    sweep.mKind = SWEEP_LIST;
    // The earlier sweep is overwritten from here on: a list that fails leaves none defined.
    sweep.mDefined = 0;
    std::vector<std::string> words;
    if (inValueList == nullptr || !text_SplitWords(inValueList, true, 1, words))
        return 1;
    // The sweep owns this buffer, which must come from malloc to be released here. The count goes
    // to 0 before the new allocation, so it does not claim values that are not there if a later
    // step fails.
    free(sweep.mListValues);
    sweep.mListCount = 0;
    // The extra element keeps the request above zero bytes: malloc(0) may return null, and an
    // empty list would then look like a failed allocation. Three words reserve four doubles.
    sweep.mListValues = static_cast<double *>(malloc((words.size() + 1) * sizeof(double)));
    if (sweep.mListValues == nullptr)
        return 1;
    for (const std::string &word : words) {
        char reason[KORVA_PATH_SIZE];
        double value = 0.0;
        // One word that is not a number refuses the whole list. The values converted so far stay
        // in the buffer, hidden by mDefined at 0, until the next list definition frees them.
        if (!KORVA_ExtractValue(nullptr, word.c_str(), &value, reason, sizeof reason))
            return 1;
        sweep.mListValues[sweep.mListCount++] = value;
    }
    // An empty list would make no run.
    if (sweep.mListCount == 0)
        return 1;
    // Steps lie between values, so there is one fewer: the list 1, 2, 5 has a count of 3 and 2
    // steps.
    sweep.mStepCount = sweep.mListCount - 1;
    sweep.mDefined = 1;
    return 0;
}

// The kind is the one output that must be given, because the others cannot be interpreted without
// it. For a list sweep, start, stop and step are not set by the definition and carry no meaning;
// the values come from KORVA_GetValueListSweepAt.
int16_t KORVA_GetSweepParameters(char *outParameterToSweep, int32_t *outIndex,
                                 int32_t *outLin0Log1List2, double *outStart, double *outStop,
                                 double *outStep) {
    const T_SweepState &sweep = gCircuit.mSweep;
    if (!gSession.mLoaded || !sweep.mDefined || outLin0Log1List2 == nullptr)
        return 1;
    if (outParameterToSweep != nullptr) {
        const char *name = sweep.mParamIndex < 0 ? "" : KORVA_GetDotParamName(sweep.mParamIndex);
        // The name buffer must hold KORVA_PATH_SIZE characters, since that is the limit handed to
        // snprintf. A negative index or a parameter without a name writes an empty string.
        snprintf(outParameterToSweep, KORVA_PATH_SIZE, "%s", name != nullptr ? name : "");
    }
    if (outIndex != nullptr)
        *outIndex = sweep.mParamIndex;
    *outLin0Log1List2 = sweep.mKind == SWEEP_LIST ? 2 : sweep.mKind == SWEEP_LOGARITHMIC ? 1 : 0;
    if (outStart != nullptr)
        *outStart = sweep.mStart;
    if (outStop != nullptr)
        *outStop = sweep.mStop;
    if (outStep != nullptr)
        *outStep = sweep.mStep;
    return 0;
}

int16_t KORVA_GetSweepListCount(int32_t *outCount) {
    if (!apisettings_ListDefined())
        return 1;
    if (outCount != nullptr)
        *outCount = gCircuit.mSweep.mListCount;
    return 0;
}

// Indices run from 0 to the count less one. The name output receives the value itself written as
// text, not the name of the swept parameter.
int16_t KORVA_GetValueListSweepAt(int32_t inIndex, char *outName, double *outValue) {
    if (!apisettings_ListDefined() || inIndex < 0 || inIndex >= gCircuit.mSweep.mListCount)
        return 1;
    double value = gCircuit.mSweep.mListValues[inIndex];
    if (outName != nullptr)
        KORVA_ConvertE3toK(value, outName, -1);
    if (outValue != nullptr)
        *outValue = value;
    return 0;
}

// Scans the node voltages in the solver's vtdc for the extremes and for any that reached a voltage
// clamp. All three outputs are required, and a refusal with 1 writes none of them.
int16_t KORVA_GetOPSaturationVoltage(int16_t *outSaturation, double *outMinExtremeValue,
                                     double *outMaxExtremeValue) {
    if (!gSession.mLoaded || gSolver.vtdc == nullptr || outSaturation == nullptr ||
        outMinExtremeValue == nullptr || outMaxExtremeValue == nullptr)
        return 1;
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    // The last index must exist both as a node and in the solver's vector, which ends at
    // mUnknownCount - 1. With 8 nodes and 12 unknowns it is 8; with 8 nodes and 6 unknowns it is
    // 5.
    int32_t last = gCircuit.mNodeCount < gSolver.mUnknownCount ? gCircuit.mNodeCount
                                                               : gSolver.mUnknownCount - 1;
    *outSaturation = 0;
    // The extremes start reversed so that the first voltage replaces both. If no node is scanned
    // they stay that way, and a host sees a minimum above the maximum.
    double lowest = DBL_MAX;
    double highest = -DBL_MAX;
    for (int32_t node = 1; node <= last; node++) {
        double voltage = gSolver.vtdc[node];
        // A voltage exactly at a clamp counts as saturated. The negated comparisons also flag a
        // voltage that is not a number.
        if (!(voltage < op.mVmax) || !(voltage > op.mVmin))
            *outSaturation = 1;
        // fmin and fmax pass over an operand that is not a number, so such a voltage sets the flag
        // above without spoiling the extremes.
        lowest = fmin(lowest, voltage);
        highest = fmax(highest, voltage);
    }
    *outMinExtremeValue = lowest;
    *outMaxExtremeValue = highest;
    return 0;
}
