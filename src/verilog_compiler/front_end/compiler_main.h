// The compiler program: reads its command line, analyses the design, has the code generator
// build one unit library per module, and turns the outcome into the exit code. The kernel
// starts it with its own argument vector and reads the two index files it leaves behind.
#pragma once

#include <string>
#include <vector>

#include "verilog_compiler/front_end/strings.h"

// The program options of one run; every other argument goes to the front end.
struct VERILOG_ProgramOptions {
    bool mNoLogo = false;
    std::string mOutputDir;
    std::string mCircuit;
    // Empty: the tool chain keeps its default.
    std::string mCompiler;
    V2K_InternedString mTimeScale;
    bool mCompile = false;
    bool mDebug = false;
    bool mOptimized = false;
    bool mVerbose = false;
    bool mAms = false;
    bool mIp = false;
    // "-E": the design files' tokens on standard output, nothing analysed or built.
    bool mPreprocess = false;
    // "-out <file>": the analysed design written back as Verilog; "-convert": as Verilog-95.
    std::string mOutFile;
    bool mConvert = false;
    std::vector<const char *> mFrontEnd;
};

// Takes the program options out of the arguments after the program name, ignoring case; an
// option that takes a value and stands last is dropped.
void VERILOG_ReadProgramOptions(int inCount, const char *const *inArguments,
                                VERILOG_ProgramOptions &outOptions);

// The service library's tool chain for the build: the installation's directories, mode 0, the
// verbose flag and the default tool chain.
void VERILOG_SetupToolChain(bool inVerbose);

// The whole run; the exit code: 0 when it worked, else 1.
int VERILOG_CompilerMain(int inCount, const char *const *inArguments);
