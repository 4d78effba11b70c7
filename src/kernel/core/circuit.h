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
// solver read; the other fields arrive with the directive handlers and the settings reset.
struct T_Options {
    int32_t mFlavor;
    char mHierChar;             // joins instance paths and names
    int16_t mDollarIdentifiers; // '$' may stand inside identifiers
    int16_t mDigits;            // digits of numbers in reports and text exports (.DIGITS)
    int32_t mExportFormats; // result formats written after the analyses (kernel/results/export.h)
    int32_t mDatMode;       // resampling of the transient DAT and ICD tables
    int32_t mIcdMode;
    double mDatStep;
    double mIcdStep;
    int16_t mSwift;
    double mDvlin;
    int16_t mCompare; // write the comparison report of all heuristics
    T_ParamValue mGmindc;
    T_ParamValue mGmin;
    T_ParamValue mGminjunc;
    T_ParamValue mGdsmos;
    T_ParamValue mGbdsmos;
    T_ParamValue mCapamin;
    T_ParamValue mImaxjunc;
    int16_t mGminjuncGiven;
    int16_t mGdsmosGiven;
    int16_t mGbdsmosGiven;
    int16_t mGminUseMultiplicity;
    int16_t mGminInDeviceCurrent;
    double mPivmin;
    T_ParamValue mTemperature; // degrees Celsius
    double mInitialTime;
    int16_t mExclusive;
};

// STANDIN: only what the viewer's run display, the result exports and the solver read of the
// transient settings; the directives and the settings reset own them.
struct T_TransientSettings {
    double mDuration;
    double mDisplayStep;
    double mDisplayStart;
    int16_t mTraceBreak; // points landing on a break are displayed
    int16_t mEulerSteps; // 3 on the first step after the start or after a break
    double mRunDuration; // the duration as it was when the run started
    double mHstart;
    double mHmin;
    double mHmax;
    int16_t mMethod; // T_IntegrationMethod
    int16_t mSync;   // 1 lockstep, 0 backtrack
    int16_t mLteControl;
    double mRelativeAccuracy;
    double *mVoltageAccuracy; // the values of the tolerances DEFAULT_VOLTAGE and DEFAULT_CURRENT
    double *mCurrentAccuracy;
};

// STANDIN: the settings records of the other analyses, as far as the operating point and the
// analysis front ends read them; the directives and the settings reset own them.
struct T_RelaxSettings {
    int16_t mEnabled;
};

struct T_OperatingPointSettings {
    int16_t mStale;      // the stored operating point no longer matches the circuit
    int16_t mHeuristics; // row of the heuristics table
    int16_t mTryAll;
    int16_t mUseLastOp;
    int16_t mUseBiasFile;
    int16_t mResetState;
    int16_t mMonitorOp;
    int16_t mBounded;
    int16_t mSmallWindow;
    int16_t mBiasInfo; // device listing level of the operating-point file
    int16_t mModelInfo;
    char mBiasFile[1024];
    int16_t mHelpGiven;
    const char *mHelpName;     // the stepped setting's .OPHELP word
    T_ParamValue *mHelpTarget; // the stepped setting
    double mHelpValues[3];     // start, stop, factor
    double mVmin;
    double mVmax;
    double mDeltaV;
    int32_t mMaxIter;
    int16_t mConverged; // the last attempt converged
};

struct T_PowerupSettings {
    double mDuration;
    double mRiseTime;
};

struct T_AcSettings {
    double mFstart;
    double mFstop;
    int16_t mOpFirst;
};

struct T_NoiseSettings {
    int16_t mOpFirst;
};

struct T_DcSettings {
    int16_t mContinuation;
    char mName[1024]; // swept device or TEMPERATURE, with its field
    double mStart;
    double mStop;
    int32_t mPointIndex;
};

struct T_MathSettings {
    double mStart;
    double mStop;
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
    T_RelaxSettings mRelax;
    T_OperatingPointSettings mOperatingPoint;
    T_PowerupSettings mPowerup;
    T_AcSettings mAc;
    T_NoiseSettings mNoise;
    T_DcSettings mDc;
    T_MathSettings mMath;
    T_ToggleTestSettings mToggleTest;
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
