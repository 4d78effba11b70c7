// The preprocessor's run state, shared by the main scanner and the macro engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <optional>
#include <string>
#include <vector>

enum T_PrepLanguage { PREP_SPICE, PREP_VERILOG, PREP_VHDL };

enum T_PrepState {
    MAIN_TEXT,
    MAIN_COMMENT,
    MAIN_STRING,
    MAIN_LANGUAGE,
    MAIN_INCLUDE,
    MAIN_IFDEF,
    MAIN_SKIPPED,
    MAIN_SKIPPED_IFDEF,
    MAIN_SKIPPED_STRING,
    MAIN_DEFINE_NAME,
    MAIN_DEFINE_AFTER_NAME,
    MAIN_DEFINE_PARAM,
    MAIN_DEFINE_PARAM_NEXT,
    MAIN_DEFINE_TEXT,
    MAIN_UNDEF,
    MAIN_CALL_OPEN,
    MAIN_CALL_ARGUMENTS,
};

struct T_PrepArgument {
    std::string mName;
    std::optional<std::string> mValue;
};

struct T_PrepMacro {
    std::string mName;
    std::vector<T_PrepArgument> mArguments;
    std::string mText;
};

// One source file being read, its whole text in memory.
struct T_PrepSource {
    std::string mName;     // as given, without quotes
    std::string mExpanded; // after path expansion, when that changed it
    std::string mPath;     // the absolute path that was read, as markers and dependencies name it
    std::string mFull;     // the same with every link resolved: one file, one text
    std::string mText;
    size_t mPos = 0;
    long mSavedLine = 1;
};

// The arguments of a macro call being read.
struct T_PrepCall {
    struct T_PrepMacro *mMacro = nullptr;
    int16_t mCount = 0;   // arguments bound so far
    int16_t mNesting = 0; // open parentheses inside the arguments
    std::string mArgument;
    bool mInString = false;
    bool mSeparatorRead = false;
};

struct T_PrepConditional {
    std::string mName;
    bool mDefined;
    T_PrepState mResume;
    bool mElseSeen = false;
};

struct T_PrepRun {
    FILE *mOutput = nullptr;
    T_PrepLanguage mLanguage = PREP_SPICE;
    bool mLineDirectives = false;
    bool mInsideModule = false;
    bool mMarkerPending = false;
    long mLine = 1;
    int mCommentDepth = 0;
    const char *mDependency = nullptr;
    bool mFailed = false;
    T_PrepState mState = MAIN_TEXT;
    std::list<T_PrepSource> mSources;             // the current file last
    std::vector<T_PrepConditional> mConditionals; // the innermost last
    std::list<T_PrepMacro> mMacros;               // the newest first
    T_PrepMacro *mCurrentMacro = nullptr;         // being defined or called
    std::string mCollected;                       // definition text
    T_PrepCall mCall;
};

extern T_PrepRun gPrep;

// Character classes.
bool prep_IsBlank(char inChar);
bool prep_IsIdentifierStart(char inChar);
bool prep_IsIdentifierChar(char inChar);
// Length of the identifier at the start of the text, 0 when none starts there.
size_t prep_IdentifierLength(const char *inText);

void prep_Write(const std::string &inText);
// A position marker in the current language. SPICE sections get one (a comment line) only
// where the source changes (inOrigin): entering or leaving an include, after a language switch.
void prep_WriteMarker(bool inOrigin = false);
// Ends a directive line that writes nothing: a marker, or in SPICE text the line feed itself.
void prep_EndDirectiveLine();

// Macros (the main scanner's side).
bool prep_IsReserved(const std::string &inWord);
T_PrepMacro *prep_FindMacro(const std::string &inName);
// One step of a macro state at the text's position.
void prep_StepMacroState(const std::string &inText, size_t &ioPos);
// A backquote and a name in active text.
void prep_UseMacro(const std::string &inName, const std::string &inMatched);
