// The kernel's one circuit record: the analysis settings and the circuit database, the name
// tables, arrays and pools that one load fills and closing the circuit frees.
#pragma once

#include <cstdint>

#include "kernel/core/analysis_settings.h"
#include "kernel/core/model.h"
#include "kernel/core/nametable.h"
#include "kernel/core/params.h"
#include "kernel/core/sweep.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/plugin.h"
#include "korva/pools.h"

struct T_LogicSignal;

// The logic signals of the circuit; the logic engine fills and frees the table.
struct T_LogicSignalTable {
    T_LogicSignal **mSignals;
    int32_t mCount;
    int32_t mCapacity;
    T_BlockPool *mPool;
    T_HashTable *mNames; // case-sensitive; data: the signal index
};

struct T_WarningCounter {
    int32_t mCount;
    int32_t mLimit; // warnings of the class reach the report file while the count stays within it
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
    T_CalibrationSettings mCalibration;
    T_MonteCarloSettings mMonteCarlo;
    T_InterfaceSettings mInterface;
    int16_t mLogAxis[kAnalysisKinds]; // logarithmic x axis per ANALYSISTYPE
    int16_t mRefused[kAnalysisKinds]; // a directive setting up the analysis was refused
    uint32_t mRandomSeed;             // seed of the last load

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
    int32_t mNodeCount;           // highest node index handed out; ground is not counted
    int32_t mSubcktInstanceCount; // sub-circuit instances expanded by the load
    T_ParamTable mParams;
    T_SweepState mSweep;
    T_ModelStore mModels;

    T_BlockPool *mPolynomPool;
    T_BlockPool *mSpectrumNoisePool;
    int32_t mSpectrumNoiseCount;
    T_BlockPool *mWhiteNoisePool;
    int32_t mWhiteNoiseCount;
    int32_t mTransientNoiseIndexCount;
    T_BlockPool *mLogicDriverPool; // counted in gLogicCounters
    T_BlockPool *mProcessPool;

    double *mModuleWorkArray; // 100 doubles for the behavioural module run time
};

extern T_Circuit gCircuit;

// True while a device family tries trial copies of an instance: the kernel's creation services
// that plug-ins call (internal nets, companions, connections, matching entries) refuse, as a
// trial copy must leave the circuit as it was.
extern bool gDeviceTrial;

// Tests make the n-th allocation of circuit_CreateTables fail (0: none fails).
extern int32_t gCircuitFailingAllocation;

int16_t circuit_CreateTables();
void circuit_FreeTables();

// The rooms above core keep records of their own for each circuit. Each registers at start-up,
// the lowest room first, what creates its records (nullptr: nothing to create; it returns 0 when
// out of memory) and what frees them, whether created whole, in part or not at all.
// circuit_CreateTables creates them after the core's tables in the order registered;
// circuit_FreeTables frees them in the reverse order, before the core's own, since the records
// of a room point into those of the rooms below it.
using T_CircuitTablesCreate = int16_t (*)();
using T_CircuitTablesFree = void (*)();
void circuit_RegisterTables(T_CircuitTablesCreate inCreate, T_CircuitTablesFree inFree);
