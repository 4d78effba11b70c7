// The command line shared by every kernel entry, and the installation it names.
#pragma once

#include <cstdint>
#include <string>

#include "korva/shell.h"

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

// 1 when the line is usable; 0 after the reason has been printed on the console.
int16_t cmdline_Parse(const char *inCommandLine);
// 1 when the last parse stopped because it printed the version or the help it was asked for.
int16_t cmdline_Answered();

// The next word of the line from ioCursor: 1 with the word, 0 at the end of the line.
int16_t cmdline_NextToken(std::string &outWord, const char *&ioCursor);

// The line as received, for the banner.
const char *cmdline_GetText();
