// The command session: option values, the run of one command line, the console and the error
// exits that leave a run or a design file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Thrown to end the current run: session_Run then returns 0.
struct T_RunAbort {};
// Thrown to end the analysis of the design file: the parse driver catches it.
struct T_FileAbort {};

enum T_Language : int16_t {
    LANGUAGE_VHDL87 = 0,
    LANGUAGE_VHDL93 = 1,
    LANGUAGE_AMS = 2,
    LANGUAGE_OO = 5,
};

enum T_Severity : int16_t {
    SEVERITY_NOTE = 0,
    SEVERITY_WARNING = 1,
    SEVERITY_ERROR = 2,
    SEVERITY_FAILURE = 3,
};

// One set of option values: the session defaults, and the options of the running command.
struct T_Options {
    int16_t mLanguage = LANGUAGE_AMS;
    int16_t mExceptionRule = 0;
    int16_t mThreshold = SEVERITY_WARNING;
    std::string mWorkLibrary;
    bool mVerbose = false;
    bool mListing = false;
    bool mDirectives = false;
    bool mComments = false;
    int32_t mDifferences = 0;
    bool mSecondaryUnits = false;
    bool mSettingFile = false;
    bool mCompress = false;
    bool mMore = false;
    bool mStoredSource = true;
    bool mCopyMappings = false;
    int32_t mMessageLimit = 39;
    // Fields of one command only.
    int16_t mReverseKind = 4;
    bool mRemovePhysical = false;
    bool mNoAmsStamp = false;
    bool mAbsolutePaths = false;
    bool mKeepExisting = false;
    std::string mOutputName;
};

struct T_Session {
    T_Options mDefaults;
    T_Options mCommand;
    bool mStoreOriginalSource = true; // -g, one value per process
    std::string mProgramName;
    std::string mCommandWord;
    std::string mFirstArgument;
    std::string mSecondArgument;
    std::vector<std::string> mFurtherArguments;
    bool mOneShot = false;
    bool mConsole = false;
    bool mQuit = false;
    bool mFailed = false;
    int16_t mEmittingSeverity = 0;
    int mCommandFileDepth = 0;
};

extern T_Session gSession;

// The analyser's own release, shown in banners and stamped into libraries.
constexpr char kSessionMajor = '2';
constexpr char kSessionMinor = '6';
constexpr char kSessionRevision = '0';
constexpr const char *kSessionTitle = "VHDL/VHDL-AMS System";
constexpr const char *kSessionBuildDate = "Jun 29 2005";

extern const char *const kSessionSeverityWords[];

int session_Run(int inCount, const char *const *inWords);
[[noreturn]] void session_Abort(int inCode);
void session_CommandLoop(int inCount, const char *const *inWords);
// The options of the running command become session defaults: those that the options command
// keeps, or with inAll also those of a line that opens the console.
void session_AdoptOptions(bool inAll);
void session_ParseOptions(int inCount, const char *const *inWords, bool inInteractive);
void session_SplitWords(char *ioLine, std::vector<const char *> &outWords);
void session_SetProgramName(const char *inName);
void session_PrintBanner();
void session_PrintHelp();
void session_PrintOptions();
bool session_IsCompatibleVersion(const char inVersion[3]);
// Reads one line of standard input without its line end; false at the end of input.
bool session_ReadLine(std::string &outLine);
// Prints a prompt on the console, unbuffered.
void session_Prompt(const char *inText);

// Implemented with the commands.
void session_ExecuteCommand();
// Report callback of an opened library: enters every logical library name it maps.
void session_ReportLibraryName(const char *inName, const char *inSecond, const char *inKind);
// The unit tables and a symbol table set up for loading stored units of the open working
// library, with the entries of "WORK" and of every library name it can see.
void session_PrepareLoading();
// A command failed after saying why: one-shot runs end here.
void session_CommandFailed();
