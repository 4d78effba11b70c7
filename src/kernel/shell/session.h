// The loaded circuit: its files, loading, closing and whether it still matches its files.
#pragma once

#include <cstdint>
#include <ctime>

#include "kernel/shell/cmdline.h"

// Superpose-results choices of the analyses that can draw over earlier results.
struct T_SuperposeSettings {
    int16_t mDc;
    int16_t mPowerup;
    int16_t mTransient;
    int16_t mAc;
    int16_t mNoise;
};

struct T_Session {
    int16_t mLoaded; // set before the loader runs, cleared by a close and by a failed load
    time_t mLoadTime;
    char mNetlist[kPathSize];
    int16_t mSeparatePattern; // a ".nsx" netlist keeps its directives in a ".pat" file
    char mPatternExtension[8];
    char mPattern[kPathSize];
    char mDependency[kPathSize];
    char mReport[kPathSize];
    char mOperatingPoint[kPathSize];
    char mLog[kPathSize];
    char mHdl[kPathSize]; // named by the loader for its HDL compilation
    int16_t mLogWritten;
    int32_t mCloseGeneration;
    T_SuperposeSettings mSuperpose;
};

extern T_Session gSession;

// Loads the netlist of the path (a relative one from the working directory); 1 when loaded.
int16_t session_LoadCircuit(const char *inPath);
int16_t session_CloseCircuit();
int16_t session_IsUpToDate();
int16_t session_DependenciesUnchanged();
int16_t dep_CheckUnchanged(const char *inDependencyFile, const char *inPath, time_t inTime);

// Forgets the circuit's file names.
void session_ClearNames();
