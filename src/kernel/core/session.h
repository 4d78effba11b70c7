// The loaded circuit's files as every room reads them; the shell's session loads and closes it.
#pragma once

#include <cstdint>
#include <ctime>

#include "korva/files.h"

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
    char mNetlist[KORVA_PATH_SIZE];
    int16_t mSeparatePattern; // a ".nsx" netlist keeps its directives in a ".pat" file
    char mPatternExtension[8];
    char mPattern[KORVA_PATH_SIZE];
    char mDependency[KORVA_PATH_SIZE];
    char mReport[KORVA_PATH_SIZE];
    char mOperatingPoint[KORVA_PATH_SIZE];
    char mLog[KORVA_PATH_SIZE];
    char mHdl[KORVA_PATH_SIZE]; // named by the loader for its HDL compilation
    int16_t mLogWritten;
    int32_t mCloseGeneration;
    T_SuperposeSettings mSuperpose;
};

extern T_Session gSession;

// Raised at the start of every load, so that the parts that keep state across loads can tell
// them apart.
extern int32_t gLoadCounter;

// The file exists and is not newer than the time.
bool dep_NotNewer(const char *inPath, time_t inTime);
// The file and every file the dependency file lists in its section, followed through their own
// sections, exist and are not newer than the time; 1 when so.
int16_t dep_CheckUnchanged(const char *inDependencyFile, const char *inPath, time_t inTime);
