// The kernel's one circuit record: the analysis settings and the circuit database, the name
// tables, arrays and pools that one load fills and closing the circuit frees.
#pragma once

#include <cstdint>

#include "kernel/core/nametable.h"
#include "kernel/core/params.h"
#include "kernel/core/sweep.h"
#include "kernel/logic/signal.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/plugin.h"
#include "korva/pools.h"

struct T_WarningCounter {
    int32_t mCount;
    int32_t mLimit; // warnings of the class reach the report file while the count stays within it
};

// SPICE dialects of mOptions.mFlavor.
enum T_SpiceFlavor : int32_t {
    FLAVOR_ELDO = 1,
    FLAVOR_HSPICE = 2,
    FLAVOR_PSPICE = 3,
    FLAVOR_KORVA = 4
};

// STANDIN: only the settings that formulas, nodes, parameters, the result exports and the
// transient read; the other fields and the other settings records arrive with the directive
// handlers and the settings reset.
struct T_Options {
    int32_t mFlavor;
    char mHierChar;         // joins instance paths and names
    int16_t mDigits;        // digits of numbers in reports and text exports (.DIGITS)
    int32_t mExportFormats; // result formats written after the analyses (kernel/results/export.h)
    int32_t mDatMode;       // resampling of the transient DAT and ICD tables
    int32_t mIcdMode;
    double mDatStep;
    double mIcdStep;
    T_ParamValue mCapamin;
    T_ParamValue mTemperature; // degrees Celsius
    double mInitialTime;
    double mFilt;
    int32_t mLufreq;
    int32_t mIteracc;
    int32_t mEasyIterLimit;
    int32_t mItermax;
    int16_t mCreateHisFile;
    int16_t mExclusive;
    int32_t mExclusivePeriod; // points between two pumped window messages in exclusive mode
    int16_t mFullExclusive;
    int16_t mInfo;
    int16_t mViewSpikes;
};

// The transient settings that the directives write, and the run state of the transient driver.
struct T_TransientSettings {
    double mDuration;
    double mDisplayStep;
    double mDisplayStart;
    int16_t mTraceBreak; // points landing on a break are displayed
    int16_t mEulerSteps; // backward-Euler steps to come: 3 after the start and after a break
    double mRunDuration; // the duration as it was when the run started
    // STANDIN: the settings of the directives, until the directive handlers and the settings
    // reset own them.
    double mNoiseStep;
    int16_t mNoiseSpecified;
    int16_t mOpFirst;
    double mHstart; // the current step
    double mHmin;
    double mHmax;
    double mBrakingFactor;
    double mAcceleratorFactor;
    double mHprime; // derivative coefficient: dx/dt = (x - vt_react) / h_prime
    int16_t mMethod; // T_IntegrationMethod
    int16_t mSync;   // 1 lockstep, 0 backtrack
    int16_t mLteControl;
    int16_t mRelativeCheck; // a converged iterate must also agree with the one before
    int16_t mMethodCurrents;
    int16_t mMethodVoltages;
    int16_t mMethodGlobal;
    int16_t mMethodScale; // the truncation-error tolerance adds a fixed scale
    double mCurrentScale;
    double mVoltageScale;
    double mMethodFactor;
    double mRelativeAccuracy;
    double *mVoltageAccuracy; // the values of the tolerances DEFAULT_VOLTAGE and DEFAULT_CURRENT
    double *mCurrentAccuracy;

    // Run state.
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

struct T_OperatingPointSettings {
    int16_t mStale;     // the stored operating point no longer matches the circuit
    int16_t mConverged; // the last attempt converged
    double mVmin;
    double mVmax;
};

struct T_PowerupSettings {
    double mDuration;
    double mRiseTime;
};

struct T_DcSettings {
    int16_t mContinuation;
    char mName[1024]; // swept device or TEMPERATURE, with its field
    double mStart;
    double mStop;
    double mIncrement;
    int32_t mPointIndex;
    int32_t mCount; // steps
    int16_t mLog;   // 0 LIN, 1 DEC
};

struct T_ToggleTestSettings {
    int16_t mEnabled;
    double mWindow;
};

// STANDIN: only the two name indexes of the model store; the model entries and the table of
// loaded plug-in libraries arrive with the model store.
struct T_ModelStore {
    T_HashTable *mKeyIndex;
    T_HashTable *mLibraryIndex; // paths of loaded plug-in libraries
};

struct T_Circuit {
    T_WarningCounter mWarnings[KORVA_WARNING_CLASS_COUNT];
    T_Options mOptions;
    T_TransientSettings mTransient;
    T_OperatingPointSettings mOperatingPoint;
    T_PowerupSettings mPowerup;
    T_DcSettings mDc;
    T_ToggleTestSettings mToggleTest;
    int16_t mLogAxis[10]; // logarithmic x axis per ANALYSISTYPE
    uint32_t mRandomSeed; // seed of the last load

    T_HashTable *mNetlistWords;
    T_HashTable *mNetlistCaseWords;
    T_HashTable *mDefinitionNames;
    T_HashTable *mInstancePaths;
    T_HashTable *mDeviceNames;
    T_LogicSignalTable mLogicSignals;
    T_HashTable *mVhdlPorts;
    T_HashTable *mAmsTerminals;
    T_HashTable *mAmsQuantities;
    T_HashTable *mAmsEquations;
    T_HashTable *mToleranceNames;
    T_HashTable *mFormulaNames;
    T_HashTable *mCataloguePaths;

    T_NameTable mAnalogNodes;
    int32_t mNodeCount; // highest node index handed out; ground is not counted
    T_ParamTable mParams;
    T_SweepState mSweep;
    T_ModelStore mModels;

    T_BlockPool *mPolynomPool;
    T_BlockPool *mSpectrumNoisePool;
    int32_t mSpectrumNoiseCount;
    T_BlockPool *mWhiteNoisePool;
    int32_t mWhiteNoiseCount;
    T_BlockPool *mLogicDriverPool; // counted in gLogicCounters
    T_BlockPool *mProcessPool;

    double *mModuleWorkArray; // 100 doubles for the behavioural module run time
};

extern T_Circuit gCircuit;

// Tests make the n-th allocation of circuit_CreateTables fail (0: none fails).
extern int32_t gCircuitFailingAllocation;

int16_t circuit_CreateTables();
void circuit_FreeTables();
void circuit_SetTemperature(double inKelvin);
