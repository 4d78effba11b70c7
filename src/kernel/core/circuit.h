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

// STANDIN: only the settings that formulas, nodes, parameters and the result exports read; the
// other fields and the other settings records (mOperatingPoint...) arrive with the directive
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
    int16_t mDollar;          // '$' may appear inside identifiers
    int32_t mSeed;            // .OPTIONS SEED; 0: none
    double mTemperature;      // circuit temperature, degrees Celsius
    double mVstart;           // initial node voltage (.VSTART)
    double mInitialTime;      // .INITIALTIME
    double mPatternTimeScale; // factor of the clock times (.PATTIMESCALE)
    int16_t mLprintAll;       // every Verilog signal goes to the logic history (.LPRINTALL)
    int16_t mVhdlPrintAll;    // every VHDL signal goes to the VHDL dump (.VHDLPRINTALL)
    int16_t mCreateHisFile;   // the history text file is written after a transient
    struct T_Archive *mArchive; // the open zip archive of the circuit's files, or null
    int16_t mArchiveOpen;
    double mGmindc; // conductance of the forced DC paths of weak nodes
};

// STANDIN: only what the viewer's run display and the result exports read of the transient
// settings; the directives and the solver own the rest.
struct T_TransientSettings {
    double mDuration;
    double mDisplayStep;
    double mDisplayStart;
    int16_t mTraceBreak; // points landing on a break are displayed
    int16_t mEulerSteps; // 3 on the first step after the start or after a break
    double mRunDuration; // the duration as it was when the run started
    int16_t mHGiven;     // .H set the steps below
    double mHstart;
    double mHmin;
    double mHmax;
    int16_t mMethod; // integration method (T_IntegrationMethod)
};

// STANDIN: only the voltage clamps that the load sets; the operating-point directives and the
// analysis own the rest.
struct T_OperatingPointSettings {
    double mVmin;
    double mVmax;
    double mDeltaV; // largest node voltage change per Newton iteration
};

// STANDIN: only the switch of relaxation mode (.RELAX).
struct T_RelaxSettings {
    int16_t mEnabled;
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
    T_RelaxSettings mRelax;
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
    int32_t mSubcktInstanceCount; // sub-circuit instances expanded by the load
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
