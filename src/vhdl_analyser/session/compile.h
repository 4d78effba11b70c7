// Design files loaded into memory and analysed, and the vhdl/comp command.
#pragma once

#include <string>

// The feature switches and the listing flag that every analysing command sets from its options,
// restored when the command ends.
struct T_AnalysisSwitches {
    T_AnalysisSwitches();
    ~T_AnalysisSwitches();
    T_AnalysisSwitches(const T_AnalysisSwitches &) = delete;
    T_AnalysisSwitches &operator=(const T_AnalysisSwitches &) = delete;
    bool mVhdl93;
    bool mAms;
    bool mListing;
};

// Loads the file (trying the VHDL extensions) as the current source; false after a message.
bool session_OpenDesignFile(const std::string &inName);
bool session_UseSourceText(const std::string &inText);
void session_FileStartHook();
// Analyses the current source with the listing that -l asks for.
int session_CompileFile(const std::string &inSource);
// The vhdl/comp command under its table word.
void session_Compile(const char *inWord);
