// The analysis and solver settings of the circuit record: what the directives of a netlist set
// and the settings reset gives back its defaults before every load.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// SPICE dialects of mOptions.mFlavor.
enum T_SpiceFlavor : int32_t {
    FLAVOR_ELDO = 1,
    FLAVOR_HSPICE = 2,
    FLAVOR_PSPICE = 3,
    FLAVOR_KORVA = 4
};

// Strategies of mOperatingPoint.mHeuristics, as indexes into the heuristics table.
enum T_HeuristicsIndex : int16_t {
    HEURISTICS_LOG = 0,
    HEURISTICS_NU_REDUCE = 1,
    HEURISTICS_LINEAR = 2,
    HEURISTICS_GAUSS = 3,
    HEURISTICS_DELTA_V = 4
};

// Values of mOperatingPoint.mBiasInfo.
enum T_BiasInfo : int16_t {
    BIASINFO_NONE = 0,
    BIASINFO_DEFAULT = 1,
    BIASINFO_SHORT = 2,
    BIASINFO_LONG = 3
};

constexpr int kSettingsTextSize = 1024;
constexpr int kAnalysisKinds = 10; // ANALYSISTYPE codes index the per-kind flags
constexpr int kMathMaxValues = 50;
constexpr int kStrengthLevels = 22; // Verilog strength levels HIZ, SM1... SUX
constexpr int kVhdlLogicValues = 4; // '0', '1', 'X', 'Z'

struct T_Options {
    int32_t mFlavor;
    char mHierChar;             // joins instance paths and names
    int16_t mDollarIdentifiers; // '$' may stand inside identifiers

    int32_t mSeed;
    int16_t mSwift; // the fast Newton tuning of the .OPTIONS keys SWIFT, FAST, DVLIN, TUNING
    double mDvlin;
    int32_t mExportFormats; // result formats written after the analyses (kernel/results/export.h)
    int32_t mDatMode;       // resampling of the transient DAT and ICD tables
    int32_t mIcdMode;
    double mDatStep;
    double mIcdStep;
    int16_t mCompare; // never reset: once set it stays for the process

    T_ParamValue mGmindc;
    T_ParamValue mGmin;
    T_ParamValue mGminjunc;
    T_ParamValue mGdsmos;
    T_ParamValue mGbdsmos;
    T_ParamValue mCapamin;
    T_ParamValue mImaxjunc;
    int16_t mGminjuncGiven;
    int16_t mGdsmosGiven; // also set by .IMAXJUNC
    int16_t mGbdsmosGiven;
    int16_t mGminUseMultiplicity;
    int16_t mGminInDeviceCurrent;
    double mPivmin;
    T_ParamValue mTemperature; // degrees Celsius
    T_ParamValue mNominalTemperature;

    int16_t mDelaySelect; // 0 MIN, 1 TYP, 2 MAX
    double mDelayShrink;
    double mInitialTime;
    double mVstart;
    double mTimeScale; // logic time unit in seconds
    double mFilt;
    double mDv;
    int16_t mDvGiven;
    double mBypass;
    double mVinMin;
    double mVinMax;
    int16_t mVinRangeGiven;
    int32_t mLufreq;
    int32_t mIteracc;
    int32_t mEasyIterLimit;
    int32_t mItermax;
    int16_t mDigits; // of numbers written to text results, 1 to 12

    int16_t mCreateHisFile;
    int16_t mLprintAll;         // every Verilog signal goes to the logic history (.LPRINTALL)
    int16_t mVhdlPrintAll;      // every VHDL signal goes to the VHDL dump (.VHDLPRINTALL)
    struct T_Archive *mArchive; // the open zip archive of the circuit's files (.ARCHIVE), or null
    int16_t mArchiveOpen;
    int16_t mArchiveCreated; // the load report goes into the archive after the load
    int16_t mExclusive;
    int32_t mExclusivePeriod; // points between two pumped window messages in exclusive mode
    int16_t mFullExclusive;
    int16_t mInfo;
    int16_t mViewSpikes;
    double mSnrLow;
    double mSnrHigh;
};

// The run tells times apart only by this much (2^-52 s): closer times are one time.
constexpr double kTransientTimeResolution = 2.220446049250313e-16;

struct T_TransientSettings {
    int16_t mDefined; // a .TRAN was read
    int16_t mHGiven;  // a .H was read
    double mDisplayStep;
    double mDuration;
    double mRunDuration; // the duration as it was when the run started
    double mDisplayStart;
    double mNoiseStep;
    int16_t mNoiseSpecified;
    int16_t mOpFirst;
    int16_t mTraceBreak;
    double mHstart;
    double mHmin;
    double mHmax;
    double mBrakingFactor;
    double mAcceleratorFactor;
    double mHprime;      // derivative coefficient the first load starts from
    int16_t mEulerSteps; // 3 on the first step after the start or after a break
    int16_t mMethod;     // T_IntegrationMethod
    int16_t mSync;       // 1 lockstep, 0 backtrack
    int16_t mLteControl;
    int16_t mMethodCurrents;
    int16_t mMethodVoltages;
    int16_t mMethodGlobal;
    double mCurrentScale;
    double mVoltageScale;
    double mMethodFactor;
    double mRelativeAccuracy;
    double *mVoltageAccuracy; // the values of the tolerances DEFAULT_VOLTAGE and DEFAULT_CURRENT
    double *mCurrentAccuracy;
    int16_t mMethodScale;   // the truncation-error tolerance adds a fixed scale (.METHOD SCALE)
    int16_t mRelativeCheck; // a converged iterate must also agree with the one before: the
                            // transient dialog's Relative box, kept across loads

    // Run state of the transient driver.
    double mTime;           // analog time of the last solved point
    double mEndTime;        // the duration, or more after an extension
    double mFirstSavedTime; // results are displayed and history written from here on
    int32_t mEasySteps;     // easily converged steps since the step last grew
    double mStepSums[6];    // t(n) - t(n-k) for k = 1..6
    double mPreviousSteps[2];
    int32_t mDisplayPoints;
    int16_t mBdfOrder;
    int32_t mBdfOrderSteps; // accepted BDF steps since the order last changed
    int16_t mJumpCount;     // points jumped over in a row
    int32_t mLteMinCount;   // truncation-error proposals below Hmin in a row
    int16_t mLteMinQuiet;   // set after more than 10 of them
    double *mMinValues;     // per unknown, the extremes seen in the run
    double *mMaxValues;
};

struct T_RelaxSettings {
    int16_t mEnabled;
    int16_t mUnd;
    double mLatency;
    double mNumDiffDv;
    double mIcw;
    int32_t mMaxRelax;
};

struct T_OperatingPointSettings {
    int16_t mStale;      // the stored operating point no longer matches the circuit
    int16_t mOutdated;   // the circuit's temperature changed since the last operating point
    int16_t mHeuristics; // T_HeuristicsIndex
    int16_t mTryAll;
    int16_t mUseLastOp;
    int16_t mUseBiasFile;
    int16_t mResetState;
    int16_t mMonitorOp;
    int16_t mBounded;
    int16_t mSmallWindow;
    int16_t mBiasInfo; // T_BiasInfo
    int16_t mModelInfo;
    char mBiasFile[kSettingsTextSize];
    int16_t mHelpGiven;
    const char *mHelpName;     // the stepped setting's .OPHELP word
    T_ParamValue *mHelpTarget; // the stepped setting
    double mHelpValues[3];
    double mVmin;
    double mVmax;
    double mDeltaV;
    int32_t mMaxIter;
    int16_t mConverged;   // the last attempt converged
    int16_t mStateLoaded; // the last attempt started from an operating-point file
};

struct T_PowerupSettings {
    double mDuration;
    double mRiseTime;
};

struct T_AcSettings {
    double mPoints;
    double mFstart;
    double mFstop;
    int16_t mOpFirst;
    int16_t mSensitivities;
};

struct T_NoiseSettings {
    int16_t mOpFirst;
    int32_t mOutPlus; // node indexes of the output
    int32_t mOutMinus;
    int32_t mInputKind; // T_DeviceKind and family index of the input source
    int32_t mInputIndex;
    int32_t mPoints;
    double mFmin; // -1: not given
    double mFmax;
};

struct T_DcSettings {
    int16_t mContinuation;
    char mName[kSettingsTextSize]; // swept device or TEMPERATURE, with its field
    double mStart;
    double mStop;
    double mIncrement;
    int32_t mPointIndex;
    int32_t mCount; // steps
    int16_t mLog;   // 0 LIN, 1 DEC
};

// Modes of mMath.mMode.
enum T_MathMode : int16_t { MATH_LIST = 0, MATH_LINEAR = 1, MATH_DECADE = 2 };

struct T_MathSettings {
    const char *mName; // interned parameter name
    int16_t mMode;     // T_MathMode
    double mValues[kMathMaxValues];
    int32_t mCount;
    double mStart;
    double mStop;
    double mStep; // magnitude of a linear step, ratio of a decade sweep
    int16_t mDefined;
};

struct T_ToggleTestSettings {
    int16_t mEnabled;
    double mWindow;
};

struct T_CalibrationSettings {
    int16_t mRequested;
    int32_t mAnalysis;             // ANALYSISTYPE
    char mFile[kSettingsTextSize]; // reference result
    double mTolerance;
    int16_t mAuto;
    char mResultFile[kSettingsTextSize]; // derived from the circuit: ".tmf" and ".calib"
    char mReportFile[kSettingsTextSize];
};

// A parameter named by .MONTECARLO.
struct T_McParameter {
    int16_t mGroup;        // the number of its directive: one draw moves a group together
    int32_t mParamIndex;   // in the .PARAM table
    double mNominal;       // its value when the directive was read
    double mCurrent;       // the value drawn for the running run
    double mTolerance;     // relative
    int32_t mDistribution; // 0 uniform, 1 gaussian
};

struct T_MonteCarloSettings {
    int32_t mRuns;
    int16_t mBins;
    int16_t mStats;
    int16_t mSave;
    int32_t mImbalanceType; // RunMode 2, 3 or 4; 0 when none was asked for
    int16_t mImbalanceSave;
    int16_t mGroupCount;
    T_McParameter *mParams; // from malloc, grows by 10
    int32_t mParamCount;
    int32_t mParamCapacity;
};

// Output stages, levels, thresholds and delays of the default interface models. The VHDL
// tables are indexed by value slot: 'Z', '1', '0', 'X'.
struct T_InterfaceSettings {
    double mVerilogRtoLow[kStrengthLevels];
    double mVerilogRtoHigh[kStrengthLevels];
    double mVhdlRtoLow[kVhdlLogicValues];
    double mVhdlRtoHigh[kVhdlLogicValues];
    double mHighCapa;
    double mHighLevel;
    double mLowCapa;
    double mLowLevel;
    double mRiseDual;
    double mUnknownLow;
    double mUnknownHigh;
};
