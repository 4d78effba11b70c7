// The options of the kernel's command line as every room reads them; the shell's entries read
// the line into them (shell/cmdline.h).
#pragma once

#include <cstdint>

constexpr int kPathSize = 1024;

struct T_CommandLineOptions {
    int16_t mVersion;
    int16_t mHelp;
    int16_t mLogo;
    int16_t mLoad;
    int16_t mWait;
    int16_t mBatch;
    int16_t mSlave;
    int16_t mForce;
    int16_t mAc;             // a: small signal
    int16_t mDc;             // d: DC transfer
    int16_t mNoise;          // n
    int16_t mOperatingPoint; // o
    int16_t mPowerup;        // p
    int16_t mTransient;      // t
    int16_t mVerify;         // v
    int16_t mView;
    int16_t mSweep;         // s
    int16_t mMonteCarlo;    // m
    int16_t mCompileAnalog; // A: analog C module
    int16_t mCompileLogic;  // L: logic C module
    int16_t mVhdlBuiltins;
    int16_t mRegServer;
    int16_t mUnregServer;
    int16_t mEmbedding;
    int16_t mActiveXMode;
    char mFileName[kPathSize];    // full path of the last file word, empty when none
    char mProgramName[kPathSize]; // the full path of the kernel library once the line is read
};

extern T_CommandLineOptions gOptions;
